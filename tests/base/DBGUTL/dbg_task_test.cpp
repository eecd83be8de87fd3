// The kernel object dumps as a developer reads them: one line per task, semaphore, event group
// and queue, checked against objects the test made in known states, in the message history
// (the panic's record) or on the debug UART (the serial shell's task list).

#include "base/DBGUTL/dbg_task.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/base/board_fixture.h"

namespace {

using boot_test::BoardTest;

CHAR* Name(const char* n) { return const_cast<CHAR*>(n); }

bool Has(const std::vector<std::string>& texts, const std::string& want) {
  for (const std::string& t : texts) {
    if (t == want) return true;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += t;
  return all;
}

// The objects of one scene, each in a state the dumps must show. Tasks above the test task's
// priority run at once until they wait, so each has been scheduled exactly once.
struct Scene {
  NU_SEMAPHORE fifo_sema{}, prio_sema{};
  NU_EVENT_GROUP events{};
  NU_QUEUE fixed{}, waited{};
  UNSIGNED fixed_buffer[8] = {};
  UNSIGNED waited_buffer[16] = {};
  NU_TASK* lcdc = nullptr;
};

class KernelDumpTest : public BoardTest {
 public:
  using BoardTest::Spawn;  // for the scene's tasks

 protected:
  // Runs `body` as a task with the message history, the system pool and the debug port open,
  // and lets the UART finish.
  void Dump(std::function<void()> body) {
    RunBoardTask(&BoardTest::OpenDebugPort, [body] {
      body();
      NU_Sleep(200);
    });
  }

  Scene scene;  // kernel objects outlive the machine, which forgets them at its teardown
};

void Build(KernelDumpTest* t, Scene& s) {
  ASSERT_EQ(NU_Create_Semaphore(&s.fifo_sema, Name("FSEM"), 3, NU_FIFO), NU_SUCCESS);
  ASSERT_EQ(NU_Create_Semaphore(&s.prio_sema, Name("PSEM"), 0, NU_PRIORITY), NU_SUCCESS);
  ASSERT_EQ(NU_Create_Event_Group(&s.events, Name("EVG")), NU_SUCCESS);
  ASSERT_EQ(NU_Set_Events(&s.events, 0x5, NU_OR), NU_SUCCESS);
  ASSERT_EQ(NU_Create_Queue(&s.fixed, Name("QFIX"), s.fixed_buffer, 8, NU_FIXED_SIZE, 2,
                            NU_PRIORITY), NU_SUCCESS);
  UNSIGNED message[2] = {1, 2};
  ASSERT_EQ(NU_Send_To_Queue(&s.fixed, message, 2, NU_NO_SUSPEND), NU_SUCCESS);
  ASSERT_EQ(NU_Create_Queue(&s.waited, Name("QWQ"), s.waited_buffer, 16, NU_VARIABLE_SIZE, 4,
                            NU_FIFO), NU_SUCCESS);

  t->Spawn("READY", 50, [] {});
  s.lcdc = t->Spawn("T_LCDC", 100, [] {}, NU_PREEMPT, 0, NU_NO_START);
  t->Spawn("SLEEPER", 5, [] { NU_Sleep(1000000); });
  t->Spawn("SEMWAIT", 5, [&s] { NU_Obtain_Semaphore(&s.prio_sema, NU_SUSPEND); });
  t->Spawn("EVWAIT", 5, [&s] {
    UNSIGNED got;
    NU_Retrieve_Events(&s.events, 0x10, NU_OR, &got, NU_SUSPEND);
  });
  t->Spawn("QWAIT", 5, [&s] {
    UNSIGNED got[4], size;
    NU_Receive_From_Queue(&s.waited, got, 4, &size, NU_SUSPEND);
  });
  t->Spawn("DONE", 5, [] {});
  NU_Terminate_Task(t->Spawn("KILLED", 50, [] {}, NU_PREEMPT, 0, NU_NO_START));
}


TEST_F(KernelDumpTest, TaskLinesShowNameStatusPriorityAndSchedules) {
  gDebugMask |= KTASKINFO;
  Dump([&] {
    Build(this, scene);
    // The watchdog's per-second sample, as it leaves it in the control block.
    scene.lcdc->tc_system_reserved_3 = 42;
    SaveTaskInfo();
  });
  const std::vector<std::string> texts = boot_test::HistoryTexts();
  EXPECT_TRUE(Has(texts, "[Task Information]\r\n"));
  EXPECT_TRUE(Has(texts,
                  "------------------------------------------------------------------------\r\n"
                  "| Task Name |  Task Status          | Priority | Scheduled ticks | STPS "
                  "(Scheduled ticks per second)\r\n"
                  "------------------------------------------------------------------------\r\n"));
  for (const char* line : {
           "[READY     ] [              NU_READY][      50][         0][         0]\r\n",
           "[T_LCDC    ] [       NU_PURE_SUSPEND][     100][         0][        42]\r\n",
           "[SLEEPER   ] [      NU_SLEEP_SUSPEND][       5][         1][         0]\r\n",
           "[SEMWAIT   ] [  NU_SEMAPHORE_SUSPEND][       5][         1][         0]\r\n",
           "[EVWAIT    ] [      NU_EVENT_SUSPEND][       5][         1][         0]\r\n",
           "[QWAIT     ] [      NU_QUEUE_SUSPEND][       5][         1][         0]\r\n",
           "[DONE      ] [           NU_FINISHED][       5][         1][         0]\r\n",
           "[KILLED    ] [         NU_TERMINATED][      50][         0][         0]\r\n",
       }) {
    EXPECT_TRUE(Has(texts, line)) << line;
  }
  // The kernel reports the caller as ready; the dump says it runs.
  bool running = false;
  for (const std::string& t : texts) {
    running = running || t.rfind("[TEST      ] [            NU_RUNNING][      10][", 0) == 0;
  }
  EXPECT_TRUE(running);
  EXPECT_EQ(Uart0Text(), "") << "the saved form stays off the UART";
}

TEST_F(KernelDumpTest, SemaphoreEventAndQueueLinesWithTheirFirstWaiters) {
  Dump([&] {
    Build(this, scene);
    SaveSemaInfo();
    SaveEventInfo();
    SaveQueueInfo();
  });
  const std::vector<std::string> texts = boot_test::HistoryTexts();
  const std::string all = Joined(texts);
  const std::string rule51(51, '-'), rule102(102, '-');
  EXPECT_NE(all.find("\r\n[Semaphore Information]\r\n" + rule51 +
                     "\r\n Name\t\tCurCnt\tSuspendType\tWaiting\tFirst\r\n" + rule51 + "\r\n"),
            std::string::npos);
  EXPECT_NE(all.find("\r\n[Event Group Information]\r\n" + rule51 +
                     "\r\n Name\t\tFlag\t\tWaiting\tFirst\r\n" + rule51 + "\r\n"),
            std::string::npos);
  EXPECT_NE(all.find("\r\n[Queue Information]\r\n" + rule102 +
                     "\r\n Name\t\tStart\t\tQSize\tAvail\tMsgs\tType\tMSize\tSType\tWait\tFirst"
                     "\r\n" + rule102 + "\r\n"),
            std::string::npos);

  char fixed[128], waited[128];
  std::snprintf(fixed, sizeof fixed, "QFIX    \t0x%.8X\t8\t6\t1\t7\t2\t11\t0\tNONE\r\n",
                static_cast<unsigned>(PTR_TO_U32(scene.fixed_buffer)));
  std::snprintf(waited, sizeof waited, "QWQ     \t0x%.8X\t16\t16\t0\t13\t4\t6\t1\tQWAIT\r\n",
                static_cast<unsigned>(PTR_TO_U32(scene.waited_buffer)));
  for (const std::string& line : {
           std::string("FSEM    \t3\tFIFO    \t0\tNONE\r\n"),
           std::string("PSEM    \t0\tPRIORITY\t1\tSEMWAIT\r\n"),
           std::string("EVG     \t0x00000005\t1\tEVWAIT\r\n"),
           std::string(fixed),
           std::string(waited),
       }) {
    EXPECT_TRUE(Has(texts, line)) << line;
  }
}

TEST_F(KernelDumpTest, TheOsInformationListsTasksSemaphoresEventsAndQueuesInThatOrder) {
  Dump([&] {
    Build(this, scene);
    DBG_SaveOsInformation();
  });
  const std::string all = Joined(boot_test::HistoryTexts());
  const size_t tasks = all.find("[Task Information]");
  const size_t semas = all.find("[Semaphore Information]");
  const size_t events = all.find("[Event Group Information]");
  const size_t queues = all.find("[Queue Information]");
  ASSERT_NE(queues, std::string::npos);
  EXPECT_LT(tasks, semas);
  EXPECT_LT(semas, events);
  EXPECT_LT(events, queues);
  EXPECT_EQ(all.find("| Task Name |"), std::string::npos) << "the table head needs KTASKINFO";
}

// The serial shell's form: the same lines on the UART, only under the shell's own bit.
TEST_F(KernelDumpTest, ThePrintedTaskListGoesToTheUartUnderTheShellsBit) {
  Dump([&] {
    Build(this, scene);
    PrintTaskInfo();
  });
  EXPECT_NE(Uart0Text().find("[Task Information]\r\n"), std::string::npos);
  EXPECT_NE(Uart0Text().find("| Task Name |"), std::string::npos);
  EXPECT_NE(Uart0Text().find(
                "[T_LCDC    ] [       NU_PURE_SUSPEND][     100][         0][         0]\r\n"),
            std::string::npos);
  EXPECT_FALSE(Has(boot_test::HistoryTexts(), "[Task Information]\r\n"));

  StartFresh();
  gDebugMask = KERROR;
  Dump([&] { PrintTaskInfo(); });
  EXPECT_EQ(Uart0Text(), "");
}

TEST_F(KernelDumpTest, ATaskTheKernelCannotReadIsReportedInItsPlace) {
  Dump([] {
    NU_TASK never_created{};
    print_task_info(&never_created, FALSE);
    print_task_info(&never_created, TRUE);
  });
  const std::string line = "NU_Task_Information() doesn't return NU_SUCCESS. 0xffffffe7\r\n";
  EXPECT_TRUE(Has(boot_test::HistoryTexts(), line));
  EXPECT_EQ(Uart0Text(), line);
}

TEST_F(KernelDumpTest, TheTaskInfoSwitchSaysThereIsNoReporterAndChangesNothing) {
  gDebugMask |= KTASKINFO;
  Dump([] {
    DBG_TaskInfo_ON();
    DBG_TaskInfo_OFF();
  });
  EXPECT_EQ(Joined(boot_test::HistoryTexts()),
            "ON TaskInfo start\r\n"
            "Not create TaskInfo task. but call DBG_TaskInfo_ON()\r\n"
            "OFF TaskInfo start\r\n"
            "Not create TaskInfo task. but call DBG_TaskInfo_OFF()\r\n");
}

TEST_F(KernelDumpTest, AStatusCodeBeyondTheTableIsAnAssertion) {
  const char* disarmed = nullptr;
  Dump([&] {
    EXPECT_STREQ(getTaskStatusString(NU_DRIVER_SUSPEND), "NU_DRIVER_SUSPEND");
    EXPECT_STREQ(getTaskStatusString(NU_RUNNING), "NU_RUNNING");
    disarmed = getTaskStatusString(14);  // as inside a panic: the assertion stands aside
    ThePanic.m_PanicMode = FALSE;
    getTaskStatusString(14);
    ADD_FAILURE() << "an unknown status went by";
  });
  EXPECT_STREQ(disarmed, "???");
  EXPECT_TRUE(boot_test::Halted());
  EXPECT_TRUE(Has(boot_test::HistoryTexts(),
                  "ASSERT Error( File:DBGUTL\\src\\Dbg_Task, Line:80)\r\n"));
}

}  // namespace
