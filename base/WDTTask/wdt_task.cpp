// The software watchdog and its task. The task wakes every 500 ticks from its timer, checks the
// watched tasks, and every second wakes also takes the scheduling sample of every task.

#include "WDTTask/wdt_task.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "base/panic.h"
#include "base/platform.h"
#include "base/system_label.h"
#include "base/task_entries.h"

namespace {

// Assertions and reports of this file name the path and lines the fault reports have always
// named.
constexpr const char* kSource = "WDTTask\\src\\WDTTask";
constexpr int kLineTimer = 59;
constexpr int kLineEvents = 62;
constexpr int kLineWake = 150;
constexpr int kLineTimeout = 233;

constexpr UNSIGNED kCheckPeriod = 500;  // ticks; the sample is taken every second check
constexpr UNSIGNED EV_WDT_CHECK = 0x1;
constexpr UNSIGNED kMaxTasks = 256;
constexpr size_t kShownName = 20;

NU_TIMER g_WdtTimer;  // "WDTIMR"

NU_EVENT_GROUP* WdtEvents() { return &GetSysInfoPtr(T_WDT)->evGrp; }

// Ticks from a stamp to now, read on the 32-bit clock so that a stamp taken shortly before the
// clock wraps still ages. A stamp of this tick, or of a later one (the clock was set back),
// has no age.
bool Overdue(UINT32 stamp, UINT32 now) {
  const INT32 age = static_cast<INT32>(now - stamp);
  return age > static_cast<INT32>(CWatchDog::TIMEOUT);
}

// Each task's schedules in the last second, for the task dumps: the count at the previous
// sample is kept in the control block beside the result. Control blocks are read-only to user
// code, and no task may run half-way through the walk.
void SetScheduledTick() {
  NU_SUPERVISOR_MODE();
  NU_Change_Preemption(NU_NO_PREEMPT);
  NU_TASK* tasks[kMaxTasks];
  const UNSIGNED n = NU_Task_Pointers(tasks, kMaxTasks);
  for (UNSIGNED i = 0; i < n; ++i) {
    NU_TASK* task = tasks[i];
    task->tc_system_reserved_3 = task->tc_scheduled - task->tc_system_reserved_2;
    task->tc_system_reserved_2 = task->tc_scheduled;
  }
  NU_Change_Preemption(NU_PREEMPT);
  NU_USER_MODE();
}

}  // namespace

CWatchDog* TheWatchDogPtr = nullptr;
UINT8 bEnable = FALSE;

// ---- The watchdog ----

void CWatchDog::Init() { m_pCS = new CCriticalSection("WDT", 0); }

void CWatchDog::Login(const char* file, UINT32 line) {
  NU_TASK* self = NU_Current_Task_Pointer();
  SmartLock<CCriticalSection> lock(*m_pCS);
  for (const WDC& w : m_lWDC) {
    if (w.m_Task == self) return;
  }
  m_lWDC.push_back(WDC{self, NU_Retrieve_Clock(), file != nullptr ? file : "", line});
}

void CWatchDog::Update(const char* file, UINT32 line) {
  NU_TASK* self = NU_Current_Task_Pointer();
  SmartLock<CCriticalSection> lock(*m_pCS);
  for (WDC& w : m_lWDC) {
    if (w.m_Task != self) continue;
    w.m_Tick = NU_Retrieve_Clock();
    w.m_FName = file != nullptr ? file : "";
    w.m_Line = line;
    return;
  }
}

void CWatchDog::Logout() {
  NU_TASK* self = NU_Current_Task_Pointer();
  SmartLock<CCriticalSection> lock(*m_pCS);
  m_lWDC.remove_if([self](const WDC& w) { return w.m_Task == self; });
}

void CWatchDog::Enable() {
  SmartLock<CCriticalSection> lock(*m_pCS);
  const UINT32 now = NU_Retrieve_Clock();
  for (WDC& w : m_lWDC) w.m_Tick = now;
  m_bEnable = true;
}

void CWatchDog::Disable() {
  SmartLock<CCriticalSection> lock(*m_pCS);
  m_bEnable = false;
}

// The lock is given back before the panic: the panic prints every task's labels and dumps,
// and the task it names may be waiting for this lock.
void CWatchDog::TestDog() {
  SmartLock<CCriticalSection> lock(*m_pCS);
  if (!m_bEnable) return;
  const UINT32 now = NU_Retrieve_Clock();
  for (const WDC& w : m_lWDC) {
    if (!Overdue(w.m_Tick, now)) continue;
    char name[kShownName + 1] = {};
    if (IsDeletedTask(w.m_Task)) {
      std::strcpy(name, "DELETED");
    } else {
      std::strncpy(name, w.m_Task->tc_name, NU_MAX_NAME);
    }
    DBG_LINE(KERROR, "[WDT] Timeout error:: Task<%s>  Last updated position<%s : %d>", name,
             w.m_FName.c_str(), static_cast<int>(w.m_Line));
    lock.Unlock();
    AssertCStub(kSource, kLineTimeout);
    return;
  }
}

bool CWatchDog::IsDeletedTask(NU_TASK* task) {
  const OPTION old = NU_Change_Preemption(NU_NO_PREEMPT);
  NU_TASK* tasks[kMaxTasks];
  const UNSIGNED n = TCF_Task_Pointers(tasks, kMaxTasks);
  bool found = false;
  for (UNSIGNED i = 0; i < n && !found; ++i) found = tasks[i] == task;
  NU_Change_Preemption(old);
  return !found;
}

// ---- Entry points of the watched tasks ----

void __WDT_Login(const char* file, UINT32 line) {
  if (bEnable) TheWatchDogPtr->Login(file, line);
}

void __WDT_Update(const char* file, UINT32 line) {
  if (bEnable) TheWatchDogPtr->Update(file, line);
}

void __WDT_Logout() {
  if (bEnable) TheWatchDogPtr->Logout();
}

void __WDT_Enable() {
  if (bEnable) TheWatchDogPtr->Enable();
}

void __WDT_Disable() {
  if (bEnable) TheWatchDogPtr->Disable();
}

// ---- The task ----

VOID WDT_TimerCB(UNSIGNED) {
  if (NU_Set_Events(WdtEvents(), EV_WDT_CHECK, NU_OR) != NU_SUCCESS) {
    ReportCStub(kSource, kLineWake, 0);
  }
}

VOID WDT_Task(UNSIGNED, VOID*) {
  PushLabel("WDT_Task");
  CWatchDog* dog = new CWatchDog;
  TheWatchDogPtr = dog;
  dog->Init();
  bEnable = TRUE;

  std::memset(&g_WdtTimer, 0, sizeof g_WdtTimer);
  if (NU_Create_Timer(&g_WdtTimer, const_cast<CHAR*>("WDTIMR"), WDT_TimerCB, 0, kCheckPeriod, 0,
                      NU_ENABLE_TIMER) != NU_SUCCESS) {
    AssertCStub(kSource, kLineTimer);
  }

  UINT32 expiries = 0;
  for (;;) {
    UNSIGNED got = 0;
    if (NU_Retrieve_Events(WdtEvents(), EV_WDT_CHECK, NU_OR_CONSUME, &got, NU_SUSPEND) !=
        NU_SUCCESS) {
      AssertCStub(kSource, kLineEvents);
      continue;
    }
    dog->TestDog();
    // Re-armed from here rather than repeating, so that checks never pile up behind a long
    // check or a busy system.
    NU_Control_Timer(&g_WdtTimer, NU_DISABLE_TIMER);
    NU_Reset_Timer(&g_WdtTimer, WDT_TimerCB, kCheckPeriod, 0, NU_ENABLE_TIMER);
    if (++expiries % 2 == 0) SetScheduledTick();
  }
}
