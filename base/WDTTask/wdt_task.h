// The software watchdog: a task logs in for a stretch of work during which it must report its
// progress at least once a minute; one that stays silent longer stops the phone with the last
// source position it reported. The watchdog task "T_WDT" also samples, every second, how often
// each task was scheduled, for the task dumps.
//
// Start-up does not create "T_WDT"; until it runs, every entry point below does nothing.

#pragma once

#include <list>
#include <string>

#include "base/critical_section.h"
#include "base/smart_ptr.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// One watched task and where it last said it was.
struct WDC {
  NU_TASK* m_Task;
  UINT32 m_Tick;  // kernel clock of the last report
  std::string m_FName;
  UINT32 m_Line;
};

class CWatchDog {
 public:
  static constexpr UINT32 TIMEOUT = 60000;  // ticks of silence a watched task may have

  void Init();  // the lock "WDT"; every other call needs it

  // For the calling task.
  void Login(const char* file, UINT32 line);
  void Update(const char* file, UINT32 line);
  void Logout();

  void Enable();   // time spent disabled never counts: every entry is stamped afresh
  void Disable();

  void TestDog();  // the watchdog task's check: a silent task stops the phone
  bool IsDeletedTask(NU_TASK* task);

  std::list<WDC> m_lWDC;  // at most one per task, in login order
  bool m_bEnable = true;
  SmartPtr<CCriticalSection> m_pCS;
};

extern CWatchDog* TheWatchDogPtr;
extern UINT8 bEnable;  // TRUE once the watchdog task has made TheWatchDogPtr

void __WDT_Login(const char* file, UINT32 line);
void __WDT_Update(const char* file, UINT32 line);
void __WDT_Logout();
void __WDT_Enable();
void __WDT_Disable();

// The expiry routine of the watchdog's timer "WDTIMR": wakes the watchdog task.
VOID WDT_TimerCB(UNSIGNED id);
