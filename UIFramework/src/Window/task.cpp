// Tasks owned by objects and the task factory.

#include "UIFramework/inc/task.h"

#include <cstring>

#include "base/DBGUTL/debug.h"
#include "base/memory_pool.h"
#include "base/panic.h"
#include "base/smart_memory.h"
#include "base/system_label.h"

CTaskFactory* theTaskFactory = nullptr;

namespace {

constexpr UNSIGNED kPage = 4096;
constexpr UNSIGNED kFinishCheckTicks = 10;
constexpr int kFinishChecks = 1000;

constexpr UNSIGNED kFactoryStack = 0x4000;
constexpr OPTION kFactoryPriority = 150;
constexpr UNSIGNED kFactoryTimeSlice = 10;

DATA_ELEMENT StatusOf(NU_TASK* task) {
  CHAR name[NU_MAX_NAME + 1];
  DATA_ELEMENT status = 0;
  UNSIGNED scheduled = 0, timeSlice = 0, stackSize = 0, minimumStack = 0;
  OPTION priority = 0, preempt = 0;
  VOID* stackBase = nullptr;
  NU_Task_Information(task, name, &status, &scheduled, &priority, &preempt, &timeSlice, &stackBase,
                      &stackSize, &minimumStack);
  return status;
}

}  // namespace

// ---- CTask ----

CTask::~CTask() { DeleteTask(); }

void CTask::TaskEntry(UNSIGNED, VOID*) {}

VOID MTaskProc::TaskEntry(UNSIGNED argc, VOID* argv) {
  static_cast<CTask*>(argv)->TaskEntry(argc, argv);
}

STATUS CTask::CreateTask(const char* aName, UNSIGNED argc, VOID* argv, UNSIGNED aStackSize,
                         OPTION aPriority, UNSIGNED aTimeSlice, OPTION aPreempt,
                         OPTION aAutoStart) {
  ASSERT(aStackSize > kPage && aStackSize % kPage == 0);
  TaskEntryFunc entry = mTaskEntry != nullptr ? mTaskEntry : MTaskProc::TaskEntry;
  DBG_LINE(KGRAFIX, "[TASK] Task object creation, task name[%s]", aName);

  mStackAddress = VirtualAlloc(aStackSize);
  mpTask = static_cast<NU_TASK*>(VirtualAlloc(sizeof(NU_TASK)));
  std::memset(mpTask, 0, sizeof(NU_TASK));
  VirtualProtect(mpTask, A_READ);
  VirtualLock(mpTask);
  VirtualLock(mStackAddress);

  if (argv == nullptr) {
    argc = 0;
    argv = this;
  }
  const STATUS status =
      NU_Create_Task(mpTask, const_cast<CHAR*>(aName), entry, argc, argv, mStackAddress, aStackSize,
                     aPriority, aTimeSlice, aPreempt, aAutoStart);
  if (status != NU_SUCCESS) {
    DBG_LINE(KGRAFIX, "[TASK] Task object creation fail[%d]", status);
    // Nothing of a task the kernel refused stays behind.
    DeleteTask();
    return status;
  }
  DBG_LINE(KGRAFIX, "[TASK] Task object creation [%s, %#x]", aName, PTR_TO_U32(mpTask));
  return status;
}

STATUS CTask::DeleteTask() {
  NU_TASK* self = NU_Current_Task_Pointer();
  const UNSIGNED oldSlice = self != nullptr ? NU_Change_Time_Slice(self, 0) : 0;
  STATUS status = NU_SUCCESS;
  if (mStackAddress != nullptr) {
    if (mpTask != nullptr && mpTask->tc_id == TC_TASK_ID) {
      DBG_LINE(KGRAFIX, "[TASK] TASK object deletion start...");
      for (int checks = 0;; ++checks) {
        const DATA_ELEMENT state = StatusOf(mpTask);
        if (state == NU_FINISHED || state == NU_TERMINATED) break;
        if (checks == kFinishChecks) ASSERT(FALSE);  // reported once; the wait goes on
        NU_Sleep(kFinishCheckTicks);
      }
      CheckTaskLabel(mpTask);
      status = NU_Terminate_Task(mpTask);
      ASSERT(status == NU_SUCCESS);
      status = NU_Delete_Task(mpTask);
      DBG_LINE(KGRAFIX, "[TASK] TASK object deletion end");
    }
    VirtualUnlock(mStackAddress);
    VirtualFree(mStackAddress);
    mStackAddress = nullptr;
  }
  if (self != nullptr) NU_Change_Time_Slice(self, oldSlice);
  if (mpTask != nullptr) {
    VirtualUnlock(mpTask);
    VirtualFree(mpTask);
    mpTask = nullptr;
  }
  mSuspended = 0;
  return status;
}

// The loops of the factory and the timer containers never end by themselves: the task is
// ended here, so that the deletion does not wait for it.
STATUS CTask::EndLoopTask() {
  if (mpTask != nullptr && mpTask != NU_Current_Task_Pointer() && mpTask->tc_id == TC_TASK_ID) {
    const STATUS status = NU_Terminate_Task(mpTask);
    ASSERT(status == NU_SUCCESS);
  }
  return DeleteTask();
}

STATUS CTask::SuspendTask() {
  ++mSuspended;
  return NU_Suspend_Task(mpTask);
}

STATUS CTask::ResumeTask() {
  if (mSuspended <= 0) return -1;
  --mSuspended;
  return NU_Resume_Task(mpTask);
}

STATUS CTask::TerminateTask() { return NU_Terminate_Task(mpTask); }

STATUS CTask::ResetTask(UNSIGNED argc, VOID* argv) { return NU_Reset_Task(mpTask, argc, argv); }

// ---- CTaskFactory ----

CTaskFactory::CTaskFactory() {
  std::memset(&mTEvent, 0, sizeof mTEvent);
  STATUS status = NU_Create_Event_Group(&mTEvent, const_cast<CHAR*>("TaskFactory"));
  ASSERT(status == NU_SUCCESS);
  status = CTask::CreateTask("TaskFactory", 0, nullptr, kFactoryStack, kFactoryPriority,
                             kFactoryTimeSlice, NU_PREEMPT, NU_START);
  ASSERT(status == NU_SUCCESS);
}

CTaskFactory::~CTaskFactory() { DeleteFactory(); }

INT32 CTaskFactory::CreateTask(const char* aName, TaskEntryFunc aEntry, UNSIGNED aStackSize,
                               OPTION aPriority, UNSIGNED aTimeSlice, OPTION aPreempt,
                               OPTION aAutoStart) {
  auto* task = new CTask();
  task->SetTaskEntry(aEntry);
  const INT32 id = GetTaskID(TRUE);
  // Registered before the kernel may run it: the task may look itself up at once.
  {
    CRegistryGuard guard;
    mTManager.AddNode(new CNode(id, task));
  }
  const STATUS status = task->CreateTask(aName, static_cast<UNSIGNED>(id), task, aStackSize,
                                         aPriority, aTimeSlice, aPreempt, aAutoStart);
  if (status != NU_SUCCESS) {
    // The id goes back: the counter when it came from it, the registry either way.
    {
      CRegistryGuard guard;
      mTManager.DeleteNode(id);
    }
    if (mTIndex == id) --mTIndex;
    delete task;
    return status;
  }
  DBG_LINE(KGRAFIX, "[Task Factory] Task object added with tID(%d)", id);
  return id;
}

INT32 CTaskFactory::GetTaskID(BOOL bNew) {
  if (!bNew) return mTIndex;
  ++mTIndex;
  if (mTIndex < kTaskFactoryIds) return mTIndex;
  for (INT32 id = 0; id < kTaskFactoryIds; ++id) {
    if (GetTaskInstance(id) == nullptr) return id;
  }
  DBG_LINE(KERROR, "TASK ID was overflowed by MAX(%d) Index. Garbage collection might be needed.",
           kTaskFactoryIds);
  ASSERT(FALSE);
  return -1;
}

void CTaskFactory::DeleteTask(INT32 tID) {
  if (tID < 0 || tID >= kTaskFactoryIds) return;
  NU_Set_Events(&mTEvent, 1u << tID, NU_OR);
}

CTask* CTaskFactory::GetTaskInstance(INT32 tID) { return GuardedInstance<CTask>(mTManager, tID); }

void CTaskFactory::TaskEntry(UNSIGNED, VOID*) {
  for (;;) {
    UNSIGNED bits = 0;
    if (NU_Retrieve_Events(&mTEvent, 0xFFFFFFFF, NU_OR_CONSUME, &bits, NU_SUSPEND) != NU_SUCCESS) {
      continue;
    }
    DeleteFinished(bits);
  }
}

// Lower ids first; a bit without a task is a caller's error and ends this round.
void CTaskFactory::DeleteFinished(UNSIGNED bits) {
  for (INT32 id = 0; id < kTaskFactoryIds && (bits >> id) != 0; ++id) {
    if ((bits & (1u << id)) == 0) continue;
    CTask* task = GetTaskInstance(id);
    if (task == nullptr) {
      DBG_LINE(KGRAFIX, "[Task Factory] Task Instance was not found with ID(%d)", id);
      ASSERT(FALSE);
      return;
    }
    task->DeleteTask();
    delete task;
    {
      CRegistryGuard guard;
      mTManager.DeleteNode(id);
    }
    DBG_LINE(KGRAFIX, "[Task Factory] Task object deleted with ID(%d)", id);
  }
}

void CTaskFactory::DeleteFactory() {
  EndLoopTask();
  if (mTEvent.ev_id != 0) NU_Delete_Event_Group(&mTEvent);
  std::memset(&mTEvent, 0, sizeof mTEvent);
}
