// The sleep manager: the exception map under "SleepM" and the check for tasks that ran.

#include "drivers/power/sleep_manager.h"

#include "base/DBGUTL/debug.h"
#include "base/panic.h"
#include "base/platform.h"

namespace {

// More than the system ever creates.
constexpr UNSIGNED kMaxTasks = 70;
constexpr size_t kRunningTasksReserve = 20;

// Tasks that run on their own schedule and must not keep the phone awake: the check itself,
// the touch pad's scan and the watchdog.
constexpr Tasks kExceptionTasks[] = {T_SLEEP, T_TOUCHKEY, T_WDT};

}  // namespace

CSleepManager* CSleepManager::_instance = nullptr;

CSleepManager* CSleepManager::getInstance() {
  if (_instance == nullptr) _instance = new CSleepManager();
  return _instance;
}

CSleepManager::CSleepManager() {
  const STATUS status =
      NU_Create_Semaphore(&m_FlowCtrl, const_cast<CHAR*>("SleepM"), 1, NU_FIFO);
  ASSERT(status == NU_SUCCESS);
  runningTasks.reserve(kRunningTasksReserve);
}

void CSleepManager::Lock() {
  const STATUS status = NU_Obtain_Semaphore(&m_FlowCtrl, NU_SUSPEND);
  ASSERT(status == NU_SUCCESS);
}

void CSleepManager::Unlock() {
  const STATUS status = NU_Release_Semaphore(&m_FlowCtrl);
  ASSERT(status == NU_SUCCESS);
}

// ---- Exceptions ----

void CSleepManager::registerException(std::string name, bool on) {
  Lock();
  if (sleepException.count(name) != 0) {
    DBG_LINE(KCOMMON, "The name is registered already. %s", name.c_str());
    ASSERT(FALSE);
  } else {
    sleepException[name] = on;
  }
  Unlock();
}

void CSleepManager::setExceptionState(std::string name, bool on) {
  Lock();
  auto it = sleepException.find(name);
  if (it == sleepException.end()) {
    DBG_LINE(KCOMMON, "Unregistered name : %s", name.c_str());
    ASSERT(FALSE);
  } else {
    it->second = on;
  }
  Unlock();
}

void SleepsetExceptionState(char* name, UINT8 on) {
  CSleepManager::getInstance()->setExceptionState(name, on != 0);
}

BOOL CSleepManager::isException() {
  Lock();
  bool any = false;
  for (const auto& [name, on] : sleepException) any = any || on;
  Unlock();
  return any ? TRUE : FALSE;
}

// ---- Running tasks ----

BOOL CSleepManager::isExceptionTask(NU_TASK* task) {
  for (Tasks t : kExceptionTasks) {
    if (task != nullptr && task == GetSysInfoPtr(t)->pTask) return TRUE;
  }
  return FALSE;
}

// Each task control block keeps its scheduling count as of the previous check in the system's
// first reserved word, so a task counts as running when it got the processor at least once
// since then; the first check after start-up finds every task that has run. Preemption stays
// off while the counts are read, so that no task runs half-way through.
BOOL CSleepManager::IsAnyRunningTask() {
  runningTasks.clear();
  NU_SUPERVISOR_MODE();
  NU_Change_Preemption(NU_NO_PREEMPT);
  NU_TASK* tasks[kMaxTasks];
  const UNSIGNED count = NU_Task_Pointers(tasks, kMaxTasks);
  for (UNSIGNED i = 0; i < count; ++i) {
    NU_TASK* task = tasks[i];
    CHAR name[NU_MAX_NAME + 1];
    DATA_ELEMENT status;
    UNSIGNED scheduled, time_slice, stack_size, minimum_stack;
    OPTION priority, preempt;
    VOID* stack_base;
    if (NU_Task_Information(task, name, &status, &scheduled, &priority, &preempt, &time_slice,
                            &stack_base, &stack_size, &minimum_stack) != NU_SUCCESS) {
      continue;
    }
    if (scheduled != task->tc_system_reserved_1 && !isExceptionTask(task)) {
      runningTasks.push_back(task);
    }
    task->tc_system_reserved_1 = scheduled;
  }
  NU_Change_Preemption(NU_PREEMPT);
  NU_USER_MODE();
  return runningTasks.empty() ? FALSE : TRUE;
}

// ---- Reports ----

void CSleepManager::printRunningTask() {
  if (!DBG_ON(KERROR)) return;
  for (NU_TASK* task : runningTasks) sprintln("%s is on running state.", task->tc_name);
}

void CSleepManager::printExceptionState() {
  if (!DBG_ON(KCOMMON)) return;
  for (const auto& [name, on] : sleepException) {
    sprintln("Exception name : %s, on :  %d", name.c_str(), on ? 1 : 0);
  }
}

void CSleepManager::printExceptionOn() {
  if (!DBG_ON(KCOMMON)) return;
  for (const auto& [name, on] : sleepException) {
    if (on) sprintln("Sleep exception name : %s, on :  %d", name.c_str(), 1);
  }
}
