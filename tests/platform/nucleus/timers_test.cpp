// Application timers: first expiry and period in ticks, enabling and disabling, the rules for
// reset and delete, and what expiration routines may do in the timer HISR.

#include <vector>

#include <gtest/gtest.h>

#include "platform/nucleus/nucleus.h"
#include "platform/nucleus/testing/kernel_test.h"

namespace {

using nucleus::testing::KernelTest;

CHAR* name(const char* n) { return const_cast<CHAR*>(n); }

std::vector<UNSIGNED> g_fired;  // the tick of every expiry
UNSIGNED g_last_id;
VOID note_expiry(UNSIGNED id) {
  g_fired.push_back(NU_Retrieve_Clock());
  g_last_id = id;
}

class TimerTest : public KernelTest {
 protected:
  void SetUp() override {
    g_fired.clear();
    g_last_id = 0;
  }
  NU_TIMER timer{};
};

TEST_F(TimerTest, ExpiriesLandOnTheirTicks) {
  struct Case {
    const char* name;
    UNSIGNED initial, reschedule;
    std::vector<UNSIGNED> fired;  // within the first 20 ticks after creation at tick 0
  };
  const Case cases[] = {
      {"one shot", 5, 0, {5}},
      {"periodic", 3, 4, {3, 7, 11, 15, 19}},
      {"every tick", 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_fired.clear();
    RunInTask([&] {
      ASSERT_EQ(NU_Retrieve_Clock(), 0u);
      ASSERT_EQ(NU_Create_Timer(&timer, name("TMR"), &note_expiry, 77, c.initial, c.reschedule,
                                NU_ENABLE_TIMER), NU_SUCCESS);
      NU_Sleep(20);
      OPTION enabled;
      UNSIGNED expirations;
      NU_Timer_Information(&timer, nullptr, &enabled, &expirations, nullptr, nullptr, nullptr);
      EXPECT_EQ(expirations, c.fired.size());
      // A one-shot timer disables itself when it expires.
      EXPECT_EQ(enabled, c.reschedule ? NU_ENABLE_TIMER : NU_DISABLE_TIMER);
    });
    EXPECT_EQ(g_fired, c.fired);
    EXPECT_EQ(g_last_id, 77u);
    TearDown();
  }
}

TEST_F(TimerTest, ADisabledTimerWaitsForControl) {
  RunInTask([&] {
    NU_Create_Timer(&timer, name("TMR"), &note_expiry, 1, 4, 0, NU_DISABLE_TIMER);
    NU_Sleep(10);
    EXPECT_TRUE(g_fired.empty());
    EXPECT_EQ(NU_Control_Timer(&timer, NU_ENABLE_TIMER), NU_SUCCESS);  // at tick 10
    UNSIGNED remaining = 0;
    NU_Get_Remaining_Time(&timer, &remaining);
    EXPECT_EQ(remaining, 4u);
    NU_Sleep(10);
    EXPECT_EQ(g_fired, (std::vector<UNSIGNED>{14}));
  });
}

TEST_F(TimerTest, ResetAndDeleteNeedADisabledTimer) {
  RunInTask([&] {
    NU_Create_Timer(&timer, name("TMR"), &note_expiry, 1, 4, 4, NU_ENABLE_TIMER);
    EXPECT_EQ(NU_Reset_Timer(&timer, &note_expiry, 2, 0, NU_ENABLE_TIMER), NU_NOT_DISABLED);
    EXPECT_EQ(NU_Delete_Timer(&timer), NU_NOT_DISABLED);
    NU_Sleep(5);  // fires at 4
    EXPECT_EQ(NU_Control_Timer(&timer, NU_DISABLE_TIMER), NU_SUCCESS);
    EXPECT_EQ(NU_Reset_Timer(&timer, &note_expiry, 2, 0, NU_ENABLE_TIMER), NU_SUCCESS);  // at 5
    NU_Sleep(5);
    EXPECT_EQ(g_fired, (std::vector<UNSIGNED>{4, 7}));
    UNSIGNED expirations = 99;
    NU_Timer_Information(&timer, nullptr, nullptr, &expirations, nullptr, nullptr, nullptr);
    EXPECT_EQ(expirations, 1u) << "a reset starts the count again";
    EXPECT_EQ(NU_Delete_Timer(&timer), NU_SUCCESS);
    EXPECT_EQ(timer.tm_id, 0u);
    EXPECT_EQ(NU_Control_Timer(&timer, NU_ENABLE_TIMER), NU_INVALID_TIMER);
  });
}

TEST_F(TimerTest, ArgumentsAreChecked) {
  RunInTask([&] {
    EXPECT_EQ(NU_Create_Timer(&timer, name("T"), nullptr, 1, 4, 0, NU_ENABLE_TIMER),
              NU_INVALID_FUNCTION);
    EXPECT_EQ(NU_Create_Timer(&timer, name("T"), &note_expiry, 1, 0, 0, NU_ENABLE_TIMER),
              NU_INVALID_OPERATION);
    EXPECT_EQ(NU_Create_Timer(&timer, name("T"), &note_expiry, 1, 4, 0, 3), NU_INVALID_ENABLE);
    // Before creation the record reads "never created" to the firmware: expiration id 0.
    EXPECT_EQ(timer.tm_expiration_id, 0u);
  });
}

// The sleep-check shape: an expiry routine stops its own timer and wakes a task; the task
// re-arms the timer with a reset.
NU_TIMER g_check;
NU_EVENT_GROUP g_events;
VOID check_expired(UNSIGNED) {
  EXPECT_EQ(NU_Control_Timer(&g_check, NU_DISABLE_TIMER), NU_SUCCESS);
  EXPECT_EQ(NU_Set_Events(&g_events, 0x1, NU_OR), NU_SUCCESS);
  UNSIGNED got;
  EXPECT_EQ(NU_Retrieve_Events(&g_events, 0x80, NU_OR, &got, NU_SUSPEND), NU_INVALID_SUSPEND);
}

TEST_F(TimerTest, ExpiryRoutinesMayUseNonSuspendingServices) {
  std::vector<UNSIGNED> woke;
  RunInTask([&] {
    g_check = NU_TIMER{};
    g_events = NU_EVENT_GROUP{};
    NU_Create_Event_Group(&g_events, name("SLEEP"));
    NU_Create_Timer(&g_check, name("CHECK"), &check_expired, 5, 50, 0, NU_ENABLE_TIMER);
    for (int i = 0; i < 3; ++i) {
      UNSIGNED got;
      ASSERT_EQ(NU_Retrieve_Events(&g_events, 0x1, NU_OR_CONSUME, &got, NU_SUSPEND), NU_SUCCESS);
      woke.push_back(NU_Retrieve_Clock());
      ASSERT_EQ(NU_Reset_Timer(&g_check, &check_expired, 50, 0, NU_ENABLE_TIMER), NU_SUCCESS);
    }
  });
  EXPECT_EQ(woke, (std::vector<UNSIGNED>{50, 100, 150}));
}

TEST_F(TimerTest, PointersAndCounts) {
  RunInTask([&] {
    NU_TIMER a{}, b{};
    NU_Create_Timer(&a, name("A"), &note_expiry, 1, 4, 0, NU_DISABLE_TIMER);
    NU_Create_Timer(&b, name("B"), &note_expiry, 2, 4, 0, NU_DISABLE_TIMER);
    EXPECT_EQ(NU_Established_Timers(), 2u);
    NU_TIMER* list[1] = {};
    EXPECT_EQ(NU_Timer_Pointers(list, 1), 1u);
    EXPECT_EQ(list[0], &a);
    NU_Delete_Timer(&a);
    NU_Delete_Timer(&b);
    EXPECT_EQ(NU_Established_Timers(), 0u);
  });
}

}  // namespace
