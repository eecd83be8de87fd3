// Timers: ids from the class-wide counter, container expiries delivered in slot order 5 ticks
// apart under the UI lock, a stop that withdraws an expiry not yet delivered, and slots reused.

#include "UIFramework/inc/async_timer.h"

#include <memory>
#include <vector>

#include "tests/Apps/Common/Window/window_board.h"

namespace {

using window_test::WindowBoard;

struct Delivery {
  UNSIGNED bit;
  UNSIGNED tick;
  bool underUILock;
};
std::vector<Delivery> deliveries;

class Timer : public CAsyncTimer {
 public:
  explicit Timer(CAsyncTimerContainer* c) : CAsyncTimer(c) {}
  void TimerExpirationRoutineA(UNSIGNED bit) override {
    deliveries.push_back(
        {bit, NU_Retrieve_Clock(), TheUILock->m_pCurTask == NU_Current_Task_Pointer()});
  }
};

class CommandTimer : public CAsyncTimer {
 public:
  explicit CommandTimer(MCommandProcA* owner) : CAsyncTimer(owner) {}
  void TimerExpirationRoutineA(UNSIGNED) override {}
};

class TimerTest : public WindowBoard {
 protected:
  void StartInTask() override {
    WindowBoard::StartInTask();
    deliveries.clear();
    container_ = CAsyncTimerContainer::CreateContainer("TCont");
  }
  CAsyncTimerContainer* container_ = nullptr;
};

TEST_F(TimerTest, IdsComeFromTheSlotAndTheClassWideCounter) {
  Run([&] {
    MCommandProcA owner;
    Timer first(container_), second(container_);
    CommandTimer bound(&owner);
    struct Case {
      const char* name;
      CAsyncTimer* timer;
      INT32 id;
    };
    const Case kCases[] = {
        {"the system's first timer: slot 0 + 32 x 33", &first, 1056},
        {"slot 1 + 32 x 34", &second, 1089},
        {"a command-bound timer takes the counter itself", &bound, 35},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(c.timer->CreateTimer("T", 100, 0, NU_DISABLE_TIMER), NU_SUCCESS);
      EXPECT_EQ(c.timer->mTID, c.id);
      EXPECT_EQ(CAsyncTimer::GetTimerInstance(c.id), c.timer);
    }
    EXPECT_EQ(first.CreateTimer("T", 100, 0, NU_DISABLE_TIMER), NU_SUCCESS);
    EXPECT_TRUE(HistoryHas("[TIMER] Timer object already created."));
    EXPECT_EQ(first.mTID, 1056) << "a second creation changes nothing";

    EXPECT_EQ(first.DeleteTimer(), 0);
    EXPECT_EQ(CAsyncTimer::GetTimerInstance(1056), nullptr);
    EXPECT_EQ(first.mTID, 0);
  });
}

// A waiting container takes the first expiry of a tick at once; expiries that come while it
// delivers wait for its next round and are then delivered in slot order.
TEST_F(TimerTest, ExpiriesAreDeliveredInSlotOrderFiveTicksApartUnderTheUILock) {
  Run([&] {
    Timer a(container_), b(container_), c(container_), first(container_);
    for (Timer* t : {&a, &b, &c, &first}) t->CreateTimer("T", 50, 0, NU_DISABLE_TIMER);
    const UNSIGNED start = NU_Retrieve_Clock();
    first.ResetTimer(10, 0, NU_ENABLE_TIMER);  // slot 3: the container is busy until +25
    // Armed last slot first: all three expire at the same tick, while the container delivers.
    for (Timer* t : {&c, &b, &a}) t->ResetTimer(20, 0, NU_ENABLE_TIMER);
    NU_Sleep(80);
    ASSERT_EQ(deliveries.size(), 4u);
    EXPECT_EQ(deliveries[0].bit, 1u << 3);
    EXPECT_EQ(deliveries[0].tick, start + 10 + 3 * 5) << "slots 0 to 2 were examined first";
    for (size_t i = 1; i < deliveries.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(deliveries[i].bit, 1u << (i - 1));
      EXPECT_EQ(deliveries[i].tick, deliveries[1].tick + 5 * (i - 1));
    }
    for (const Delivery& d : deliveries) EXPECT_TRUE(d.underUILock);
  });
}

TEST_F(TimerTest, AStopWithdrawsAnExpiryNotYetDelivered) {
  Run([&] {
    Timer a(container_), b(container_);
    a.CreateTimer("A", 50, 0, NU_DISABLE_TIMER);
    b.CreateTimer("B", 50, 0, NU_DISABLE_TIMER);

    // Fired by the kernel, not yet delivered: this task runs first at that tick and stops it.
    a.ResetTimer(10, 0, NU_ENABLE_TIMER);
    NU_Sleep(10);
    a.StopTimer();
    NU_Sleep(30);
    EXPECT_TRUE(deliveries.empty());
    EXPECT_TRUE(
        HistoryHas("[TIMER] Async Timer Expiration, Timer Instance was not found with ID(1)"));

    // While the container waits for the UI lock.
    a.ResetTimer(10, 0, NU_ENABLE_TIMER);
    MGrafixProc::ObtainUILock();
    NU_Sleep(15);
    a.StopTimer();
    MGrafixProc::ReleaseUILock();
    NU_Sleep(30);
    EXPECT_TRUE(deliveries.empty());

    // A timer re-armed disabled stays quiet; started, it is delivered.
    b.ResetTimer(10, 0, NU_DISABLE_TIMER);
    EXPECT_FALSE(b.IsActive());
    NU_Sleep(30);
    EXPECT_TRUE(deliveries.empty());
    b.StartTimer();
    NU_Sleep(30);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].bit, 2u);
  });
}

TEST_F(TimerTest, AFreedSlotIsReusedOnceTheFirst32AreTaken) {
  Run([&] {
    std::vector<std::unique_ptr<Timer>> timers;
    for (int i = 0; i < kTimerContainerSlots; ++i) {
      timers.push_back(std::make_unique<Timer>(container_));
      timers.back()->CreateTimer("T", 100, 0, NU_DISABLE_TIMER);
      EXPECT_EQ(timers.back()->mAsyncTID, i);
    }
    timers[3]->DeleteTimer();
    Timer again(container_);
    again.CreateTimer("T", 100, 0, NU_DISABLE_TIMER);
    EXPECT_EQ(again.mAsyncTID, 3);
    EXPECT_EQ(again.mTID % kTimerContainerSlots, 3);
  });
}

TEST_F(TimerTest, WithTimerEventsDisabledExpiriesAreLostNotDelayed) {
  Run([&] {
    Timer a(container_);
    CAsyncTimerContainer::mEnableTimerEvent = FALSE;
    a.CreateTimer("A", 10, 0, NU_ENABLE_TIMER);
    NU_Sleep(20);
    CAsyncTimerContainer::mEnableTimerEvent = TRUE;
    NU_Sleep(20);
    EXPECT_TRUE(deliveries.empty());
    EXPECT_TRUE(HistoryHas("[TIMER] Async Timer event was disabled by app."));
  });
}

}  // namespace
