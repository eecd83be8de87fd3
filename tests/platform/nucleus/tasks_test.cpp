// Task life cycle and the control-block fields the firmware reads: names, status codes,
// scheduling counts, suspension and resumption, termination, reset and deletion.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "platform/nucleus/testing/kernel_test.h"

namespace {

using nucleus::testing::KernelTest;
using Log = std::vector<std::string>;

CHAR* name(const char* n) { return const_cast<CHAR*>(n); }

class TaskTest : public KernelTest {
 protected:
  Log log;
};

TEST_F(TaskTest, NamesAreCutToEightCharacters) {
  struct Case {
    const char* given;
    const char* kept;
  };
  const Case cases[] = {
      {"T_LCDC", "T_LCDC"},
      {"T_SRL_KEY_SRV", "T_SRL_KE"},
      {"T_MSG_ROU", "T_MSG_RO"},
      {"", ""},
  };
  RunInTask([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.given);
      NU_TASK* t = Spawn(c.given, 50, [] {}, NU_PREEMPT, 0, NU_NO_START);
      EXPECT_EQ(std::string(t->tc_name), c.kept) << "the name field reads as a C string";
      CHAR out[NU_MAX_NAME + 1] = {};
      NU_Task_Information(t, out, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr);
      EXPECT_EQ(std::string(out), c.kept);
    }
  });
}

TEST_F(TaskTest, StatusFollowsTheLifeCycle) {
  static NU_SEMAPHORE sem;
  NU_TASK* worker = nullptr;
  std::vector<int> seen;
  RunInTask([&] {
    sem = NU_SEMAPHORE{};
    NU_Create_Semaphore(&sem, name("SEM"), 0, NU_FIFO);
    worker = Spawn("WORKER", 20, [&] {
      NU_Obtain_Semaphore(&sem, NU_SUSPEND);
      NU_Sleep(5);
    }, NU_PREEMPT, 0, NU_NO_START);
    seen.push_back(worker->tc_status);      // created, not started
    NU_Resume_Task(worker);
    NU_Sleep(1);
    seen.push_back(worker->tc_status);      // waiting on the semaphore
    NU_Release_Semaphore(&sem);
    NU_Sleep(1);
    seen.push_back(worker->tc_status);      // sleeping
    NU_Sleep(10);
    seen.push_back(worker->tc_status);      // its entry returned
    EXPECT_EQ(NU_Terminate_Task(worker), NU_SUCCESS);
    seen.push_back(worker->tc_status);
    DATA_ELEMENT status = 99;
    NU_Task_Information(worker, nullptr, &status, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr);
    EXPECT_EQ(status, NU_TERMINATED);
  }, 10);
  EXPECT_EQ(seen, (std::vector<int>{NU_PURE_SUSPEND, NU_SEMAPHORE_SUSPEND, NU_SLEEP_SUSPEND,
                                    NU_FINISHED, NU_TERMINATED}));
}

TEST_F(TaskTest, TerminatingAWaiterTakesItOffTheWaitList) {
  RunInTask([&] {
    static NU_SEMAPHORE sem;
    sem = NU_SEMAPHORE{};
    NU_Create_Semaphore(&sem, name("SEM"), 0, NU_FIFO);
    bool returned = false;
    NU_TASK* w = Spawn("W", 5, [&] {
      NU_Obtain_Semaphore(&sem, NU_SUSPEND);
      returned = true;
    });
    EXPECT_EQ(sem.sm_tasks_waiting, 1u);
    EXPECT_EQ(NU_Terminate_Task(w), NU_SUCCESS);
    EXPECT_EQ(sem.sm_tasks_waiting, 0u);
    NU_Release_Semaphore(&sem);
    NU_Sleep(2);
    EXPECT_FALSE(returned);
    EXPECT_EQ(sem.sm_semaphore_count, 1u) << "the release found no waiter";
  }, 10);
}

TEST_F(TaskTest, ResetStartsATaskAfreshWithNewArguments) {
  static std::vector<UNSIGNED> argcs;
  static NU_TASK task;
  static uint8_t stack[2048];
  argcs.clear();
  RunInTask([&] {
    task = NU_TASK{};
    ASSERT_EQ(NU_Create_Task(&task, name("RESET"), [](UNSIGNED argc, VOID*) {
      argcs.push_back(argc);
      NU_Suspend_Task(NU_Current_Task_Pointer());  // parked mid-way; never returns by itself
      argcs.push_back(1000);
    }, 1, nullptr, stack, sizeof stack, 20, 0, NU_PREEMPT, NU_START), NU_SUCCESS);
    NU_Sleep(1);
    EXPECT_EQ(task.tc_status, NU_PURE_SUSPEND);
    EXPECT_EQ(NU_Reset_Task(&task, 2, nullptr), NU_NOT_TERMINATED);
    EXPECT_EQ(NU_Delete_Task(&task), NU_INVALID_DELETE);
    NU_Terminate_Task(&task);
    EXPECT_EQ(NU_Reset_Task(&task, 2, nullptr), NU_SUCCESS);
    EXPECT_EQ(task.tc_status, NU_PURE_SUSPEND) << "a reset task waits to be resumed";
    NU_Resume_Task(&task);
    NU_Sleep(1);
    NU_Terminate_Task(&task);
    EXPECT_EQ(NU_Delete_Task(&task), NU_SUCCESS);
    EXPECT_EQ(task.tc_id, 0u);
    EXPECT_EQ(NU_Resume_Task(&task), NU_INVALID_TASK);
  }, 10);
  EXPECT_EQ(argcs, (std::vector<UNSIGNED>{1, 2}));
}

// A reset, a deletion or the machine's end leaves a task's stack as the processor would: the
// frames on it never run again, not even their destructors.
int g_unwound = 0;
struct Witness {
  ~Witness() { ++g_unwound; }
};

TEST_F(TaskTest, AnAbandonedStackIsNeverUnwound) {
  g_unwound = 0;
  NU_TASK* kept = nullptr;
  RunInTask([&] {
    NU_TASK* reset = Spawn("RESET", 20, [] {
      Witness w;
      NU_Suspend_Task(NU_Current_Task_Pointer());
    });
    NU_TASK* deleted = Spawn("DELETED", 20, [] {
      Witness w;
      NU_Sleep(NU_SUSPEND - 1);
    });
    kept = Spawn("KEPT", 20, [] {
      Witness w;
      NU_Sleep(NU_SUSPEND - 1);
    });
    NU_Sleep(1);
    NU_Terminate_Task(reset);
    EXPECT_EQ(NU_Reset_Task(reset, 0, reset->tc_argv), NU_SUCCESS);
    NU_Terminate_Task(deleted);
    EXPECT_EQ(NU_Delete_Task(deleted), NU_SUCCESS);
  }, 10);
  EXPECT_EQ(kept->tc_status, NU_SLEEP_SUSPEND);
  nucleus::machine::shutdown();
  EXPECT_EQ(g_unwound, 0);
}

// Code that checks control blocks (the self tests) reads where a task's stack pointer stands:
// within its stack, at the 8-byte aligned top where a task starts, and back there after a reset.
TEST_F(TaskTest, TheStackPointerStandsAtTheTopOfTheTasksStack) {
  static NU_TASK task;
  alignas(8) static uint8_t stack[1030];
  RunInTask([&] {
    task = NU_TASK{};
    ASSERT_EQ(NU_Create_Task(&task, name("SP"), [](UNSIGNED, VOID*) {}, 0, nullptr, stack,
                             sizeof stack, 20, 0, NU_PREEMPT, NU_NO_START), NU_SUCCESS);
    EXPECT_EQ(task.tc_stack_pointer, stack + 1024);
    task.tc_stack_pointer = stack;  // as a stack overrun would leave it
    NU_Terminate_Task(&task);
    EXPECT_EQ(NU_Reset_Task(&task, 0, nullptr), NU_SUCCESS);
    EXPECT_EQ(task.tc_stack_pointer, stack + 1024);
    NU_Terminate_Task(&task);
    EXPECT_EQ(NU_Delete_Task(&task), NU_SUCCESS);
  }, 10);
}

TEST_F(TaskTest, AFinishedTaskCanBeResetAndRunAgain) {
  int runs = 0;
  RunInTask([&] {
    NU_TASK* t = Spawn("ONCE", 5, [&] { ++runs; });
    EXPECT_EQ(t->tc_status, NU_FINISHED);
    EXPECT_EQ(NU_Reset_Task(t, 0, t->tc_argv), NU_SUCCESS);
    EXPECT_EQ(NU_Resume_Task(t), NU_SUCCESS);
    EXPECT_EQ(runs, 2);
  }, 10);
}

TEST_F(TaskTest, SuspendingAWaitingTaskTakesEffectWhenItsWaitEnds) {
  RunInTask([&] {
    bool after = false;
    NU_TASK* t = Spawn("SLEEPER", 5, [&] {
      NU_Sleep(3);
      after = true;
    });
    EXPECT_EQ(NU_Suspend_Task(t), NU_SUCCESS);
    EXPECT_EQ(t->tc_status, NU_SLEEP_SUSPEND);
    NU_Sleep(5);
    EXPECT_EQ(t->tc_status, NU_PURE_SUSPEND);
    EXPECT_FALSE(after);
    EXPECT_EQ(NU_Resume_Task(t), NU_SUCCESS);
    EXPECT_TRUE(after);
    EXPECT_EQ(NU_Resume_Task(t), NU_INVALID_RESUME) << "a finished task is not suspended";
  }, 10);
}

TEST_F(TaskTest, ScheduledCountsAndTheReservedWords) {
  RunInTask([&] {
    NU_TASK* t = Spawn("COUNT", 5, [] {
      for (int i = 0; i < 3; ++i) NU_Sleep(1);
    });
    NU_Sleep(10);
    // Given the processor at its start and after each of its three sleeps.
    EXPECT_EQ(t->tc_scheduled, 4u);
    // The words reserved for the application and the system are the firmware's to write.
    t->tc_app_reserved_1 = 5;
    t->tc_system_reserved_2 = t->tc_scheduled;
    EXPECT_EQ(NU_Current_Task_Pointer()->tc_name_end, 0);
    EXPECT_EQ(t->tc_app_reserved_1, 5u);
  }, 10);
}

TEST_F(TaskTest, PointerListInCreationOrderAndArgumentsChecked) {
  RunInTask([&] {
    Spawn("B", 50, [] {}, NU_PREEMPT, 0, NU_NO_START);
    Spawn("C", 50, [] {}, NU_PREEMPT, 0, NU_NO_START);
    EXPECT_EQ(NU_Established_Tasks(), 3u);
    NU_TASK* list[8] = {};
    ASSERT_EQ(NU_Task_Pointers(list, 8), 3u);
    EXPECT_STREQ(list[0]->tc_name, "TEST");
    EXPECT_STREQ(list[1]->tc_name, "B");
    EXPECT_STREQ(list[2]->tc_name, "C");
    EXPECT_EQ(TCF_Task_Pointers(list, 2), 2u);

    NU_TASK t{};
    uint8_t stack[1024];
    auto entry = [](UNSIGNED, VOID*) {};
    EXPECT_EQ(NU_Create_Task(&t, name("X"), nullptr, 0, nullptr, stack, 1024, 1, 0, NU_PREEMPT,
                             NU_START), NU_INVALID_ENTRY);
    EXPECT_EQ(NU_Create_Task(&t, name("X"), entry, 0, nullptr, nullptr, 1024, 1, 0, NU_PREEMPT,
                             NU_START), NU_INVALID_MEMORY);
    EXPECT_EQ(NU_Create_Task(&t, name("X"), entry, 0, nullptr, stack, 100, 1, 0, NU_PREEMPT,
                             NU_START), NU_INVALID_SIZE);
    EXPECT_EQ(NU_Create_Task(&t, name("X"), entry, 0, nullptr, stack, 1024, 1, 0, 77, NU_START),
              NU_INVALID_PREEMPT);
    EXPECT_EQ(NU_Create_Task(&t, name("X"), entry, 0, nullptr, stack, 1024, 1, 0, NU_PREEMPT, 77),
              NU_INVALID_START);
    EXPECT_EQ(NU_Create_Task(list[1], name("X"), entry, 0, nullptr, stack, 1024, 1, 0, NU_PREEMPT,
                             NU_START), NU_INVALID_TASK) << "a live task's block";
  }, 100);
}

TEST_F(TaskTest, TimeSliceChangeReturnsTheOld) {
  RunInTask([&] {
    NU_TASK* me = NU_Current_Task_Pointer();
    EXPECT_EQ(NU_Change_Time_Slice(me, 20), 0u);
    EXPECT_EQ(NU_Change_Time_Slice(me, 0), 20u);
    EXPECT_GT(NU_Check_Stack(), 4096u);
  });
}

}  // namespace
