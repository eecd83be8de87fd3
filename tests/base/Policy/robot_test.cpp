// The self-test robot in its policy task: whatever it finds changed since it took its copies
// (an exception vector, a first-level MMU entry, the sleep code in internal RAM, its heap
// canary), a task whose stack pointer left its stack, or a soft error report, stops the phone
// with its line and its own assertion; a phone where nothing changed runs on.

#include "base/Policy/robot.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/memory_pool.h"
#include "base/smart_memory.h"
#include "platform/arm926/iram.h"
#include "tests/base/board_fixture.h"

namespace {

using boot_test::BoardTest;

bool HistoryHas(const std::string& want) {
  for (const std::string& t : boot_test::HistoryTexts()) {
    if (t == want) return true;
  }
  return false;
}

class RobotTest : public BoardTest {
 public:
  using BoardTest::Spawn;  // for the tasks of the cases

 protected:
  // The platform base as start-up leaves it, with the panic service armed and "T_POLICY"
  // running; `body` runs once the robot has taken its copies, and the robot then gets a
  // thousand ticks (five runs) to find what the body did.
  void RunRobot(std::function<void()> body) {
    RunBoardTask(
        [] {
          boot_test::OpenHistory();
          SystemMemory_Init();
          TheGCEngine.Create();
          testsupport::PagedMemoryUp();  // the protection map, and the task's stack
          ThePlatform.Create();
          TheSystemLabel.Init();
          ThePlatform.CreateTask(T_POLICY, 1);
        },
        [body] {
          ThePanic.m_PanicMode = FALSE;
          NU_Sleep(1);  // the robot, at the lowest priority, runs only now
          ASSERT_NE(TheRobotPtr, nullptr);
          body();
          NU_Sleep(1000);
        });
  }
};

std::string Hex(const char* fmt, UINT32 a, UINT32 b, UINT32 c) {
  char line[160];
  std::snprintf(line, sizeof line, fmt, a, b, c);
  return line;
}

TEST_F(RobotTest, WhatChangedStopsThePhoneWithItsLine) {
  struct Case {
    const char* name;
    // Does the harm; answers the lines the robot prints about it.
    std::function<std::vector<std::string>(RobotTest*)> harm;
    int line;  // of the robot's assertion
  };
  const Case cases[] = {
      {"an exception vector",
       [](RobotTest*) -> std::vector<std::string> {
         static_cast<UINT8*>(IRAM_PTR(5))[0] ^= 0xFF;
         return {"[ROBOT] ERROR :: Arm vertor table collapsed(0x5)\r\n"};
       },
       92},
      {"a first-level MMU entry",
       [](RobotTest*) -> std::vector<std::string> {
         U32_TO_PTR(UINT32*, KTT_Level_1)[0x123] ^= 0x10;
         return {"[ROBOT] ERROR :: MMU L1 table collapsed(offset:0x48C)\r\n"};
       },
       160},
      {"the sleep code in internal RAM",
       [](RobotTest*) -> std::vector<std::string> {
         static_cast<UINT8*>(IRAM_PTR(0x50))[0] ^= 0xFF;
         return {"[ROBOT] ERROR :: Sleep-code collapsed(0x50)\r\n"};
       },
       176},
      {"the heap canary",
       [](RobotTest*) -> std::vector<std::string> {
         while (TheRobotPtr->m_Heap == nullptr) NU_Sleep(1);  // between two canaries
         TheRobotPtr->m_Heap[3] = 0;
         return {"[ROBOT] ERROR :: Heap collapsed \r\n"};
       },
       133},
      {"a stack pointer at its stack's first byte",
       [](RobotTest* t) -> std::vector<std::string> {
         NU_TASK* victim = t->Spawn("VICTIM", 50, [] {}, NU_PREEMPT, 0, NU_NO_START);
         victim->tc_stack_pointer = victim->tc_stack_start;
         const UINT32 start = PTR_TO_U32(victim->tc_stack_start);
         return {Hex("[ROBOT] ERROR :: Invalid Stack Pointer [Start:%X End:%X Ptr:%X] \r\n",
                     start, start + victim->tc_stack_size, start),
                 "[ROBOT] Task : VICTIM\r\n"};
       },
       210},
      {"a stack pointer past its stack",
       [](RobotTest* t) -> std::vector<std::string> {
         NU_TASK* victim = t->Spawn("VICTIM", 50, [] {}, NU_PREEMPT, 0, NU_NO_START);
         const UINT32 start = PTR_TO_U32(victim->tc_stack_start);
         const UINT32 beyond = start + victim->tc_stack_size + 4;
         victim->tc_stack_pointer = U32_TO_PTR(VOID*, beyond);
         return {Hex("[ROBOT] ERROR :: Invalid Stack Pointer [Start:%X End:%X Ptr:%X] \r\n",
                     start, start + victim->tc_stack_size, beyond),
                 "[ROBOT] Task : VICTIM\r\n"};
       },
       210},
      {"two soft error reports: the first is named",
       [](RobotTest*) -> std::vector<std::string> {
         ReportCStub("first.cpp", 12, -24);
         ReportCStub("second.cpp", 34, 5);
         return {"[ROBOT] ERROR :: Delayed panic  [FName:first.cpp Line:12 ecode:-24] \r\n"};
       },
       229},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    std::vector<std::string> lines;
    RunRobot([&] {
      lines = c.harm(this);
      NU_Sleep(1000);
      ADD_FAILURE() << "the robot let it pass";
    });
    EXPECT_TRUE(boot_test::Halted());
    for (const std::string& line : lines) EXPECT_TRUE(HistoryHas(line)) << line;
    EXPECT_TRUE(HistoryHas("ASSERT Error( File:Policy\\src\\robot, Line:" +
                           std::to_string(c.line) + ")\r\n"));
  }
}

TEST_F(RobotTest, APhoneWhereNothingChangedRunsOn) {
  struct Case {
    const char* name;
    std::function<void(RobotTest*)> setup;
  };
  const Case cases[] = {
      {"nothing at all", [](RobotTest*) {}},
      {"a task whose stack the media buffer area holds", [](RobotTest* t) {
         NU_TASK* task = t->Spawn("MEDIA", 50, [] {}, NU_PREEMPT, 0, NU_NO_START);
         task->tc_stack_pointer = U32_TO_PTR(VOID*, 0x38FFFFF);
       }},
      {"a task with a full stack", [](RobotTest* t) {
         NU_TASK* task = t->Spawn("FULL", 50, [] {}, NU_PREEMPT, 0, NU_NO_START);
         task->tc_stack_pointer = static_cast<UINT8*>(task->tc_stack_start) + 4;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    RunRobot([&] { c.setup(this); });
    EXPECT_FALSE(boot_test::Halted());
  }
}

}  // namespace
