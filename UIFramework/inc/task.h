// Kernel tasks owned by objects, and the task factory that gives the applications' tasks their
// ids 0 to 31 and deletes them, in a task of its own, once they have finished.
//
// A task's stack and control block live in locked pages of the paged window, so a task never
// takes a page fault on its own stack.

#pragma once

#include "UIFramework/inc/node_manager.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

typedef VOID (*TaskEntryFunc)(UNSIGNED argc, VOID* argv);

class CTask {
 public:
  CTask() = default;
  virtual ~CTask();
  CTask(const CTask&) = delete;
  CTask& operator=(const CTask&) = delete;

  virtual void TaskEntry(UNSIGNED argc, VOID* argv);

  // The stack must be a multiple of 4096 bytes above 4096. A null argv gives the task this
  // object (and argc 0). Returns the kernel's status; on a refusal nothing stays allocated.
  STATUS CreateTask(const char* aName, UNSIGNED argc, VOID* argv, UNSIGNED aStackSize,
                    OPTION aPriority, UNSIGNED aTimeSlice, OPTION aPreempt, OPTION aAutoStart);
  void SetTaskEntry(TaskEntryFunc aEntry) { mTaskEntry = aEntry; }
  // Waits for the task to finish by itself, then frees it. 0 when there was no task.
  STATUS DeleteTask();
  STATUS SuspendTask();
  // -1 without an earlier SuspendTask.
  STATUS ResumeTask();
  STATUS TerminateTask();
  STATUS ResetTask(UNSIGNED argc, VOID* argv);

  NU_TASK* GetTask() const { return mpTask; }

 protected:
  // Ends a task whose loop never returns, then deletes it.
  STATUS EndLoopTask();

 public:
  TaskEntryFunc mTaskEntry = nullptr;
  NU_TASK* mpTask = nullptr;
  INT32 mSuspended = 0;
  VOID* mStackAddress = nullptr;
};

// The kernel entry of tasks whose object gives no entry function: argv is the object.
class MTaskProc {
 public:
  static VOID TaskEntry(UNSIGNED argc, VOID* argv);
};

inline constexpr INT32 kTaskFactoryIds = 32;

class CTaskFactory : public CTask {
 public:
  // Creates the event group and the task "TaskFactory".
  CTaskFactory();
  ~CTaskFactory() override;

  void TaskEntry(UNSIGNED argc, VOID* argv) override;

  // The new task's id (its argc), or the kernel's refusal (negative) with nothing kept.
  INT32 CreateTask(const char* aName, TaskEntryFunc aEntry, UNSIGNED aStackSize, OPTION aPriority,
                   UNSIGNED aTimeSlice, OPTION aPreempt, OPTION aAutoStart);
  INT32 GetTaskID(BOOL bNew);
  // Marks the task for deletion and returns at once; the factory's task deletes it once it
  // has finished. A task may ask for its own deletion and then return.
  void DeleteTask(INT32 tID);
  CTask* GetTaskInstance(INT32 tID);
  // Ends the factory's task and deletes it with its event group (system end only).
  void DeleteFactory();

  INT32 mTIndex = -1;
  CNodeManager mTManager;
  NU_EVENT_GROUP mTEvent{};

 private:
  void DeleteFinished(UNSIGNED bits);
};

extern CTaskFactory* theTaskFactory;
