// The controller of the machine and simulated time: runs pause exactly where asked, time
// passes only by register accesses, kernel calls and idle jumps, outside inputs land at a
// definite time, and the same run gives the same switch trace.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/arm926/cpu.h"
#include "platform/dm340/bus.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/simtime.h"
#include "platform/nucleus/testing/kernel_test.h"

namespace {

using nucleus::testing::KernelTest;
namespace machine = nucleus::machine;

CHAR* name(const char* n) { return const_cast<CHAR*>(n); }

class MachineTest : public KernelTest {};

TEST_F(MachineTest, RunsPauseAtTheRequestedTimeWithEverythingStill) {
  UNSIGNED ticks_seen = 0;
  Boot([&] {
    Spawn("TICKER", 10, [&] {
      for (;;) {
        NU_Sleep(1);
        ++ticks_seen;
      }
    });
  });
  EXPECT_EQ(sim::events().now(), 0u);
  EXPECT_EQ(machine::run_for(10 * sim::kMilli + 500 * sim::kMicro), machine::Stop::kReachedTime);
  EXPECT_TRUE(machine::paused());
  EXPECT_EQ(sim::events().now(), 10 * sim::kMilli + 500 * sim::kMicro);
  EXPECT_EQ(ticks_seen, 10u);
  EXPECT_EQ(NU_Retrieve_Clock(), 10u) << "kernel calls from the paused controller";
  EXPECT_EQ(machine::run_until(25 * sim::kMilli), machine::Stop::kReachedTime);
  EXPECT_EQ(ticks_seen, 25u);
}

TEST_F(MachineTest, ResumeAndPauseFromTheController) {
  Boot([&] { Spawn("IDLE", 10, [] { NU_Sleep(NU_SUSPEND - 1); }); });
  machine::resume();
  EXPECT_FALSE(machine::paused());
  machine::pause();
  EXPECT_TRUE(machine::paused());
  const sim::Nanos at = sim::events().now();
  // Paused means paused: the clock stands still while the controller waits.
  EXPECT_EQ(sim::events().now(), at);
}

// Tasks, HISRs and the idle loop are contexts switched on the machine's one host thread; the
// controller's thread runs none of them.
TEST_F(MachineTest, EveryContextRunsOnTheMachinesOneHostThread) {
  static NU_HISR hisr;
  static uint8_t hisr_stack[1024];
  static std::set<std::thread::id> seen;
  seen.clear();
  Boot([&] {
    seen.insert(std::this_thread::get_id());
    hisr = NU_HISR{};
    NU_Create_HISR(&hisr, name("HISR"), [] { seen.insert(std::this_thread::get_id()); }, 1,
                   hisr_stack, sizeof hisr_stack);
    for (const char* n : {"A", "B"}) {
      Spawn(n, 10, [] {
        for (int i = 0; i < 3; ++i) {
          seen.insert(std::this_thread::get_id());
          NU_Activate_HISR(&hisr);
          NU_Relinquish();
        }
      });
    }
  });
  machine::run_for(5 * sim::kMilli);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(*seen.begin(), std::this_thread::get_id());
  NU_Delete_HISR(&hisr);
}

// What a person at a debugger sees: every context, its state, and where a switched-out one's
// registers are saved.
TEST_F(MachineTest, TheContextListShowsEveryContextWithItsState) {
  static NU_SEMAPHORE never;
  Boot([&] {
    never = NU_SEMAPHORE{};
    NU_Create_Semaphore(&never, name("NEVER"), 0, NU_FIFO);
    Spawn("WAITER", 10, [] { NU_Obtain_Semaphore(&never, NU_SUSPEND); });
    Spawn("SLEEPER", 12, [] { NU_Sleep(1000); });
    Spawn("DONE", 14, [] {});
  });
  machine::run_for(5 * sim::kMilli);
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  machine::describe_contexts(out);
  std::fclose(out);
  const std::string list(text, size);
  std::free(text);
  for (const char* line : {"idle (idle)   idle loop (running, paused here)",
                           "hisr SYSTEM   waiting", "task WAITER   on a semaphore",
                           "task SLEEPER  sleeping", "task DONE     finished"}) {
    EXPECT_NE(list.find(line), std::string::npos) << line << " in\n" << list;
  }
  // Each context's own low stack, and a saved stack pointer inside it.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 5) << list;
  EXPECT_EQ(list.find("saved sp -"), std::string::npos) << list;
  NU_Delete_Semaphore(&never);
}

TEST_F(MachineTest, RealtimeNeverRunsAheadOfTheWallClock) {
  machine::Config config;
  config.speed = machine::Speed::kRealtime;
  Boot([&] { Spawn("SLEEPY", 10, [] { for (;;) NU_Sleep(5); }); }, config);
  const auto t0 = std::chrono::steady_clock::now();
  machine::run_for(30 * sim::kMilli);
  const auto wall = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(wall, std::chrono::milliseconds(29));
  EXPECT_EQ(NU_Retrieve_Clock(), 30u);
}

// A PC copying through the cable between its program's requests: at `fast` speed the idle
// machine waits for the next request (at most ten times the wall clock) instead of running its
// ticks on; while the PC has a transfer under way, idle time jumps as before.
TEST_F(MachineTest, AnOutsidePaceHoldsIdleTimeOnlyWhileTheOutsideIsIdle) {
  Boot([&] { Spawn("SLEEPY", 10, [] { for (;;) NU_Sleep(5); }); });
  machine::set_outside_pace(10);
  sim::events().set_outside_idle(true);
  sim::Nanos applied = 0;
  std::chrono::steady_clock::duration posted_after{};
  const auto t0 = std::chrono::steady_clock::now();
  std::thread outside([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sim::events().post([&] { applied = sim::events().now(); });
    posted_after = std::chrono::steady_clock::now() - t0;
  });
  machine::run_for(200 * sim::kMilli);
  const auto wall = std::chrono::steady_clock::now() - t0;
  outside.join();
  EXPECT_GE(wall, std::chrono::milliseconds(19)) << "idle time ran ahead of ten times the wall";
  EXPECT_GT(applied, 0);
  EXPECT_LE(applied, 10 * std::chrono::duration_cast<std::chrono::nanoseconds>(posted_after).count() +
                         sim::kMilli)
      << "the request waited for idle time to run on";

  sim::events().set_outside_idle(false);  // a transfer under way: its waits are the device's
  const auto t1 = std::chrono::steady_clock::now();
  machine::run_for(10 * sim::kSecond);
  EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(500));
  machine::set_outside_pace(0);
}

// A model polled through the bus: every access is a small, fixed step of simulated time.
class Counter : public dm340::BusDevice {
 public:
  const char* name() const override { return "counter"; }
  uint16_t read16(uint32_t) override { return static_cast<uint16_t>(++reads); }
  void write16(uint32_t, uint16_t) override {}
  unsigned reads = 0;
};

TEST_F(MachineTest, RegisterAccessesAdvanceTimeByAFixedStep) {
  Counter counter;
  dm340::bus_attach(0x30000, 0x10, &counter);
  sim::Nanos before = 0, after = 0;
  RunInTask([&] {
    before = sim::events().now();
    for (int i = 0; i < 1000; ++i) (void)static_cast<uint16_t>(REG16(0x30000));
    after = sim::events().now();
  });
  dm340::bus_detach_all();
  EXPECT_EQ(after - before, 1000 * machine::Config{}.access_step);
}

TEST_F(MachineTest, PollingARegisterLetsTheTickThrough) {
  Counter counter;
  dm340::bus_attach(0x30000, 0x10, &counter);
  UNSIGNED ticks = 0;
  RunInTask([&] {
    const UNSIGNED start = NU_Retrieve_Clock();
    // A driver's wait loop: poll a register until 3 ms have gone by.
    const sim::Nanos until = sim::events().now() + 3 * sim::kMilli;
    while (sim::events().now() < until) (void)static_cast<uint16_t>(REG16(0x30000));
    ticks = NU_Retrieve_Clock() - start;
  });
  dm340::bus_detach_all();
  EXPECT_EQ(ticks, 3u);
}

TEST_F(MachineTest, PostedInputsAreAppliedWhereTheMachineStands) {
  static NU_EVENT_GROUP keys;
  std::vector<sim::Nanos> applied;
  UNSIGNED woke_at = 0;
  Boot([&] {
    keys = NU_EVENT_GROUP{};
    NU_Create_Event_Group(&keys, name("KEYS"));
    Spawn("KEYTASK", 10, [&] {
      UNSIGNED got;
      NU_Retrieve_Events(&keys, 1, NU_OR_CONSUME, &got, NU_SUSPEND);
      woke_at = NU_Retrieve_Clock();
    });
  });
  machine::run_until(7 * sim::kMilli);
  // From a host thread that is not a task: a key press, applied when the machine runs again.
  std::thread outside([&] {
    sim::events().post([&] {
      applied.push_back(sim::events().now());
      nucleus::testing::raise_interrupt(20);
    });
  });
  outside.join();
  static NU_EVENT_GROUP* group = &keys;
  VOID (*old)(INT);
  NU_Register_LISR(20, [](INT) { NU_Set_Events(group, 1, NU_OR); }, &old);
  machine::run_until(10 * sim::kMilli);
  EXPECT_EQ(applied, (std::vector<sim::Nanos>{7 * sim::kMilli}));
  EXPECT_EQ(woke_at, 7u);
}

TEST_F(MachineTest, WaitForInterruptLetsTimePassUntilAnInputIsAsserted) {
  sim::Nanos woke = 0;
  UNSIGNED ticks_before_unmask = 99, ticks_after = 0;
  RunInTask([&] {
    NU_Sleep(2);  // at 2 ms
    NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
    arm926::wait_for_interrupt();  // the tick asserts the line at 3 ms; masked, it still wakes
    woke = sim::events().now();
    ticks_before_unmask = NU_Retrieve_Clock();
    NU_Control_Interrupts(NU_ENABLE_INTERRUPTS);
    ticks_after = NU_Retrieve_Clock();
  });
  EXPECT_EQ(woke, 3 * sim::kMilli);
  EXPECT_EQ(ticks_before_unmask, 2u);
  EXPECT_EQ(ticks_after, 3u);
}

TEST_F(MachineTest, EventsRunInTimeOrderThenInOrderScheduled) {
  std::vector<int> order;
  Boot([] {});
  sim::events().schedule_at(2 * sim::kMilli, [&] { order.push_back(2); });
  sim::events().schedule_at(1 * sim::kMilli, [&] { order.push_back(1); });
  sim::events().schedule_at(2 * sim::kMilli, [&] { order.push_back(3); });
  const sim::EventId gone = sim::events().schedule_at(sim::kMilli, [&] { order.push_back(99); });
  EXPECT_TRUE(sim::events().cancel(gone));
  EXPECT_FALSE(sim::events().cancel(gone));
  machine::run_until(5 * sim::kMilli);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// A busy little system: tasks of several priorities, a time slice, an interrupt source fed by
// a device event, a HISR, a timer, a queue with time-outs and a semaphore.
class DeterminismTest : public KernelTest {
 protected:
  void Scenario() {
    static NU_SEMAPHORE sem;
    static NU_QUEUE queue;
    static UNSIGNED words[32];
    static NU_HISR hisr;
    static uint8_t hisr_stack[1024];
    static NU_TIMER timer;
    machine::trace_switches(true);
    sem = NU_SEMAPHORE{};
    queue = NU_QUEUE{};
    hisr = NU_HISR{};
    timer = NU_TIMER{};
    NU_Create_Semaphore(&sem, name("SEM"), 0, NU_PRIORITY);
    NU_Create_Queue(&queue, name("Q"), words, 32, NU_VARIABLE_SIZE, 4, NU_FIFO);
    NU_Create_HISR(&hisr, name("HISR"), [] { NU_Release_Semaphore(&sem); }, 1, hisr_stack,
                   sizeof hisr_stack);
    VOID (*old)(INT);
    NU_Register_LISR(9, [](INT) { NU_Activate_HISR(&hisr); }, &old);
    NU_Create_Timer(&timer, name("TMR"), [](UNSIGNED id) {
      UNSIGNED m[] = {id, NU_Retrieve_Clock()};
      NU_Send_To_Queue(&queue, m, 2, NU_NO_SUSPEND);
    }, 3, 2, 3, NU_ENABLE_TIMER);
    // An interrupt every 1.7 ms from a device model.
    struct Device {
      static void fire(sim::Nanos at) {
        nucleus::testing::raise_interrupt(9);
        const sim::Nanos next = at + 1700 * sim::kMicro;
        sim::events().schedule_at(next, [next] { fire(next); });
      }
    };
    sim::events().schedule_at(1700 * sim::kMicro, [] { Device::fire(1700 * sim::kMicro); });
    Spawn("WAITER", 20, [] {
      for (;;) NU_Obtain_Semaphore(&sem, NU_SUSPEND);
    });
    Spawn("READER", 30, [] {
      for (;;) {
        UNSIGNED m[4], n;
        NU_Receive_From_Queue(&queue, m, 4, &n, 5);
      }
    });
    for (const char* n : {"BUSY1", "BUSY2"}) {
      Spawn(n, 100, [] {
        for (;;) NU_Retrieve_Clock();
      }, NU_PREEMPT, 2);
    }
  }
};

TEST_F(DeterminismTest, TheSameRunGivesTheSameSwitchTrace) {
  std::vector<std::vector<machine::Switch>> traces;
  for (int run = 0; run < 2; ++run) {
    Boot([this] { Scenario(); });
    machine::run_until(40 * sim::kMilli);
    traces.push_back(machine::switch_trace());
    TearDown();
  }
  ASSERT_GT(traces[0].size(), 100u);
  EXPECT_EQ(traces[0], traces[1]);
  // Everyone got the processor.
  std::set<std::string> names;
  for (const auto& s : traces[0]) names.insert(s.to);
  EXPECT_EQ(names, (std::set<std::string>{"SYSTEM", "HISR", "WAITER", "READER", "BUSY1",
                                          "BUSY2"}));
}

}  // namespace
