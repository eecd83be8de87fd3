// Scheduling: strict priorities, FIFO within a priority, the non-preemptible initial task,
// time slices, HISRs above tasks, and where sleeps land.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/nucleus/nucleus.h"
#include "platform/nucleus/testing/kernel_test.h"

namespace {

using nucleus::testing::KernelTest;
using Log = std::vector<std::string>;

class SchedulingTest : public KernelTest {
 protected:
  Log log;
};

TEST_F(SchedulingTest, ReadyTasksRunByPriorityThenInArrivalOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, OPTION>> tasks;  // in creation order
    Log order;
  };
  const Case cases[] = {
      {"distinct priorities", {{"P50", 50}, {"P10", 10}, {"P30", 30}}, {"P10", "P30", "P50"}},
      {"equal priorities keep creation order", {{"A", 20}, {"B", 20}, {"C", 20}}, {"A", "B", "C"}},
      {"mixed", {{"A20", 20}, {"B5", 5}, {"C20", 20}, {"D5", 5}, {"E255", 255}},
       {"B5", "D5", "A20", "C20", "E255"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    RunInTask([&] {
      // Nothing may run while the test task creates them all.
      NU_Change_Preemption(NU_NO_PREEMPT);
      for (const auto& [name, priority] : c.tasks) {
        const std::string n = name;
        Spawn(name, priority, [this, n] { log.push_back(n); });
      }
      log.push_back("created");
      NU_Change_Preemption(NU_PREEMPT);  // the test task has the lowest priority of all here
      NU_Sleep(1);
    }, 255);
    Log expected = {"created"};
    expected.insert(expected.end(), c.order.begin(), c.order.end());
    EXPECT_EQ(log, expected);
    TearDown();
  }
}

TEST_F(SchedulingTest, AHigherPriorityTaskMadeReadyPreemptsAtOnce) {
  RunInTask([&] {
    NU_TASK* high = Spawn("HIGH", 5, [&] { log.push_back("high"); }, NU_PREEMPT, 0, NU_NO_START);
    log.push_back("before resume");
    NU_Resume_Task(high);
    log.push_back("after resume");
  }, 50);
  EXPECT_EQ(log, (Log{"before resume", "high", "after resume"}));
}

// The start-up shape: a priority-0 non-preemptible initial task creates and starts tasks of
// higher urgency than anything else, and none of them runs until it first suspends.
TEST_F(SchedulingTest, NonPreemptibleInitialTaskRunsToItsFirstSuspension) {
  Boot([&] {
    Spawn("T_INIT", 0, [&] {
      Spawn("ENGINE", 5, [&] { log.push_back("engine"); });
      Spawn("ROUTER", 0, [&] { log.push_back("router"); });
      log.push_back("init created both");
      NU_Relinquish();  // gives way to the other priority-0 task only
      log.push_back("init after relinquish");
      NU_Sleep(200);
      log.push_back("init after sleep");
      nucleus::machine::request_stop();
    }, NU_NO_PREEMPT, 10);
  });
  EXPECT_EQ(nucleus::machine::run_until(sim::kSecond), nucleus::machine::Stop::kStopRequested);
  // Relinquish lets the other priority-0 task have its turn, but not the priority-5 one.
  EXPECT_EQ(log, (Log{"init created both", "router", "init after relinquish", "engine",
                      "init after sleep"}));
}

TEST_F(SchedulingTest, NonPreemptibleTaskKeepsTheProcessorUntilItAllowsPreemption) {
  RunInTask([&] {
    NU_Change_Preemption(NU_NO_PREEMPT);
    Spawn("HIGH", 1, [&] { log.push_back("high"); });
    log.push_back("still running");
    EXPECT_EQ(NU_Change_Preemption(NU_PREEMPT), NU_NO_PREEMPT);
    log.push_back("after preempt on");
  }, 100);
  EXPECT_EQ(log, (Log{"still running", "high", "after preempt on"}));
}

// Two busy tasks of equal priority take turns every `slice` ticks; each notes the tick at
// which it finds itself running after the other.
TEST_F(SchedulingTest, TimeSlicesAlternateEqualPriorityTasks) {
  struct Case {
    const char* name;
    UNSIGNED slice;
    OPTION preempt;
    std::vector<std::pair<char, UNSIGNED>> turns;  // (task, tick at which it got the processor)
  };
  // Tasks start at tick 1 and stop at tick 20.
  const Case cases[] = {
      {"slice of 3", 3, NU_PREEMPT,
       {{'A', 1}, {'B', 4}, {'A', 7}, {'B', 10}, {'A', 13}, {'B', 16}, {'A', 19}}},
      {"slice of 5", 5, NU_PREEMPT, {{'A', 1}, {'B', 6}, {'A', 11}, {'B', 16}}},
      {"no slicing without preemption", 3, NU_NO_PREEMPT, {{'A', 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<char, UNSIGNED>> turns;
    char last = 0;
    RunInTask([&] {
      NU_Sleep(1);  // start on a tick boundary
      for (char name : {'A', 'B'}) {
        const char label[2] = {name, 0};
        Spawn(label, 50, [&, name] {
          // Busy until tick 20; every clock read is a preemption point and a small time step.
          for (UNSIGNED now; (now = NU_Retrieve_Clock()) < 20;) {
            if (last != name) turns.emplace_back(name, now);
            last = name;
          }
        }, c.preempt, c.slice);
      }
      NU_Sleep(40);
    }, 10);
    EXPECT_EQ(turns, c.turns);
    TearDown();
  }
}

TEST_F(SchedulingTest, HisrRunsBeforeAnyTaskAndByItsPriority) {
  static Log* g_log;
  g_log = &log;
  static NU_HISR h0, h2;
  static NU_TASK* urgent;
  static uint8_t stack0[1024], stack2[1024];
  RunInTask([&] {
    urgent = Spawn("URGENT", 1, [&] { log.push_back("urgent task"); }, NU_PREEMPT, 0, NU_NO_START);
    ASSERT_EQ(NU_Create_HISR(&h2, const_cast<CHAR*>("H2"), [] { g_log->push_back("hisr 2"); }, 2,
                             stack2, sizeof stack2), NU_SUCCESS);
    ASSERT_EQ(NU_Create_HISR(&h0, const_cast<CHAR*>("H0"), [] { g_log->push_back("hisr 0"); }, 0,
                             stack0, sizeof stack0), NU_SUCCESS);
    VOID (*old)(INT) = nullptr;
    ASSERT_EQ(NU_Register_LISR(7, [](INT) {
      g_log->push_back("lisr");
      NU_Resume_Task(urgent);   // a task of priority 1 made ready first...
      NU_Activate_HISR(&h2);    // ...then two HISRs, the lower priority first
      NU_Activate_HISR(&h0);
      g_log->push_back("lisr end");
    }, &old), NU_SUCCESS);
    nucleus::testing::raise_interrupt(7);
    NU_Relinquish();  // a preemption point: the interrupt is taken here
    log.push_back("test task");
  }, 50);
  EXPECT_EQ(log, (Log{"lisr", "lisr end", "hisr 0", "hisr 2", "urgent task", "test task"}));
}

TEST_F(SchedulingTest, HisrActivatedTwiceRunsTwice) {
  static int runs;
  runs = 0;
  static NU_HISR h;
  static uint8_t stack[1024];
  RunInTask([&] {
    ASSERT_EQ(NU_Create_HISR(&h, const_cast<CHAR*>("TWICE"), [] { ++runs; }, 1, stack,
                             sizeof stack), NU_SUCCESS);
    NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);  // keep it from running between the two
    VOID (*old)(INT);
    NU_Register_LISR(3, [](INT) {
      NU_Activate_HISR(&h);
      NU_Activate_HISR(&h);
    }, &old);
    nucleus::testing::raise_interrupt(3);
    NU_Control_Interrupts(NU_ENABLE_INTERRUPTS);
    EXPECT_EQ(runs, 2);
    UNSIGNED scheduled = 0;
    NU_HISR_Information(&h, nullptr, &scheduled, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(scheduled, 2u);
  });
}

TEST_F(SchedulingTest, SleepsEndOnTheExactTick) {
  const UNSIGNED lengths[] = {1, 2, 7, 1000};
  for (UNSIGNED n : lengths) {
    SCOPED_TRACE(n);
    UNSIGNED before = 0, woke = 0;
    RunInTask([&] {
      before = NU_Retrieve_Clock();
      NU_Sleep(n);
      woke = NU_Retrieve_Clock();
    });
    EXPECT_EQ(woke, before + n);
    TearDown();
  }
}

TEST_F(SchedulingTest, ASleeperPreemptsABusyLowerTaskOnItsTick) {
  UNSIGNED woke = 0, seen_by_busy = 0;
  RunInTask([&] {
    Spawn("BUSY", 200, [&] {
      while (NU_Retrieve_Clock() < 50) seen_by_busy = NU_Retrieve_Clock();
    });
    const UNSIGNED start = NU_Retrieve_Clock();
    NU_Sleep(7);
    woke = NU_Retrieve_Clock() - start;
    EXPECT_EQ(seen_by_busy - start, 6u) << "the busy task saw the tick before the sleeper ran";
    NU_Sleep(60);
  }, 10);
  EXPECT_EQ(woke, 7u);
}

TEST_F(SchedulingTest, ChangingPriorityReordersTheReadyTasks) {
  RunInTask([&] {
    NU_Change_Preemption(NU_NO_PREEMPT);
    Spawn("A", 20, [&] { log.push_back("A"); });
    NU_TASK* b = Spawn("B", 30, [&] { log.push_back("B"); });
    EXPECT_EQ(NU_Change_Priority(b, 10), 30);
    NU_Change_Preemption(NU_PREEMPT);
    NU_Sleep(1);
  }, 100);
  EXPECT_EQ(log, (Log{"B", "A"}));
}

}  // namespace
