// Tasks and the task factory: ids 0 to 31 once, then the lowest free; a task the kernel
// refuses leaves nothing behind; finished tasks are deleted by the factory, lower ids first.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "UIFramework/inc/task.h"
#include "base/memory_pool.h"
#include "tests/Apps/Common/Window/window_board.h"

namespace {

using window_test::WindowBoard;

// Task i waits for bit i of "Go", asks for its own deletion when told to, and ends.
NU_EVENT_GROUP go;
bool selfDelete = true;

VOID Waiter(UNSIGNED argc, VOID*) {
  UNSIGNED bits = 0;
  NU_Retrieve_Events(&go, 1u << argc, NU_AND_CONSUME, &bits, NU_SUSPEND);
  if (selfDelete) theTaskFactory->DeleteTask(static_cast<INT32>(argc));
}

UINT32 UsedPages() {
  UINT32 pages = 0;
  for (const MemStruct& m : VirtualMemoryPool.m_lMp) pages += m.Used ? m.CntPage : 0;
  return pages;
}

class TaskFactoryTest : public WindowBoard {
 protected:
  void StartInTask() override {
    WindowBoard::StartInTask();
    std::memset(&go, 0, sizeof go);
    NU_Create_Event_Group(&go, const_cast<CHAR*>("Go"));
    selfDelete = true;
    theTaskFactory = new CTaskFactory();
  }
  static INT32 Create() {
    return theTaskFactory->CreateTask("App", Waiter, 0x2000, 100, 10, NU_PREEMPT, NU_START);
  }
};

TEST_F(TaskFactoryTest, IdsRunFromZeroTo31ThenTheLowestFreeIsTaken) {
  Run([&] {
    for (INT32 expected = 0; expected < kTaskFactoryIds; ++expected) {
      EXPECT_EQ(Create(), expected);
    }
    // Tasks 3 and 7 end. The factory is kept busy deleting task 5, which has not ended yet,
    // while deletion is asked for 7 and then 3: both bits come in one wake-up.
    selfDelete = false;
    NU_Set_Events(&go, (1u << 7) | (1u << 3), NU_OR);
    NU_Sleep(5);
    theTaskFactory->DeleteTask(5);
    NU_Sleep(5);
    theTaskFactory->DeleteTask(7);
    theTaskFactory->DeleteTask(3);
    NU_Set_Events(&go, 1u << 5, NU_OR);
    NU_Sleep(50);
    const std::vector<std::string> lines = HistoryLines();
    const auto at = [&](int id) {
      const std::string line =
          "[Task Factory] Task object deleted with ID(" + std::to_string(id) + ")";
      return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_LT(at(5), at(3));
    EXPECT_LT(at(3), at(7)) << "two bits of one wake-up: the lower id first";
    EXPECT_LT(at(7), static_cast<long>(lines.size()));
    for (INT32 id : {3, 5, 7}) EXPECT_EQ(theTaskFactory->GetTaskInstance(id), nullptr);
    EXPECT_NE(theTaskFactory->GetTaskInstance(4), nullptr);

    EXPECT_EQ(Create(), 3);
    EXPECT_EQ(Create(), 5);
    selfDelete = true;
    NU_Set_Events(&go, 0xFFFFFFFF, NU_OR);
    NU_Sleep(100);
    for (INT32 id = 0; id < kTaskFactoryIds; ++id) {
      EXPECT_EQ(theTaskFactory->GetTaskInstance(id), nullptr) << id;
    }
  });
}

TEST_F(TaskFactoryTest, ATaskTheKernelRefusesReturnsTheRefusalAndKeepsNothing) {
  Run([&] {
    EXPECT_EQ(Create(), 0);
    const UINT32 pages = UsedPages();
    // A preemption option the kernel does not know.
    const INT32 refused = theTaskFactory->CreateTask("Bad", Waiter, 0x2000, 100, 10, 77, NU_START);
    EXPECT_LT(refused, 0);
    EXPECT_EQ(UsedPages(), pages) << "stack and control block given back";
    EXPECT_EQ(theTaskFactory->GetTaskInstance(1), nullptr);
    EXPECT_EQ(Create(), 1) << "the refused task's id is handed out again";
    NU_Set_Events(&go, 0x3, NU_OR);
    NU_Sleep(50);
  });
}

TEST_F(TaskFactoryTest, ATaskNeverCreatedHasNothingToDeleteOrResume) {
  Run([&] {
    CTask task;
    EXPECT_EQ(task.ResumeTask(), -1);
    EXPECT_EQ(task.DeleteTask(), 0);
  });
}

}  // namespace
