// Timers. The kernel runs a timer's expiry routine in its own timer context, where no window
// may be touched and nothing may wait. CTimer wraps a kernel timer and registers it in the
// system's timer registry; CAsyncTimer turns the expiry into an event bit of a timer container,
// whose task runs the owner's TimerExpirationRoutineA under the UI lock, one expiry at a time,
// in slot order and 5 ticks apart. A timer bound to a command procedure instead calls its
// owner's routine in the timer context, which only posts ECMD_MAIN_TIMER_EVENT to its queue.

#pragma once

#include "UIFramework/inc/node_manager.h"
#include "UIFramework/inc/task.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

class CTimer {
 public:
  CTimer() = default;
  virtual ~CTimer();
  CTimer(const CTimer&) = delete;
  CTimer& operator=(const CTimer&) = delete;

  virtual STATUS StopTimer();
  virtual INT32 GetTimerID(BOOL bNew);
  // In the kernel's timer context.
  virtual void TimerExpirationRoutine(UNSIGNED aId) = 0;

  // aEnable: NU_ENABLE_TIMER or NU_DISABLE_TIMER; times in ticks, a reschedule time of 0 makes
  // a one-shot timer. A second creation is refused with 0. Returns the kernel's status.
  STATUS CreateTimer(const char* aName, UNSIGNED aInitialTime, UNSIGNED aRescheduleTime,
                     OPTION aEnable);
  STATUS ResetTimer(UNSIGNED aInitialTime, UNSIGNED aRescheduleTime, OPTION aEnable);
  STATUS StartTimer();
  STATUS ControlTimer(OPTION aEnable);
  // 0 for a timer never created; otherwise the registry's answer.
  INT32 DeleteTimer();

  NU_TIMER mTimer{};
  INT32 mTID = 0;

  static INT32 TIMER_ID_SEED;
};

// The kernel's expiry routine of every CTimer.
class MTimerProc {
 public:
  static VOID TimerExpirationRoutine(UNSIGNED aId);
};

// Every created timer of the system, by id. Tasks change it; the kernel's timer context
// searches it, so every use is guarded (CRegistryGuard).
extern CNodeManager gTimerManager;

class CAsyncTimerContainer;
class MCommandProcA;

class CAsyncTimer : public CTimer {
 public:
  // Null: the main container, "MainTContainer".
  explicit CAsyncTimer(CAsyncTimerContainer* aTContainer);
  explicit CAsyncTimer(MCommandProcA* aAsyncCmd);
  ~CAsyncTimer() override;

  STATUS StopTimer() override;
  INT32 GetTimerID(BOOL bNew) override;
  void TimerExpirationRoutine(UNSIGNED aID) override;
  // The owner's expiry: for a container timer the event bit of its slot, under the UI lock in
  // the container's task; for a command-bound timer its id, in the kernel's timer context.
  virtual void TimerExpirationRoutineA(UNSIGNED aTimerBit) = 0;
  // Timer events that come back through the owner's command queue.
  virtual void TimerEventHandler(UNSIGNED aSubCmd);

  STATUS CreateTimer(const char* aName, UNSIGNED aInitialTime, UNSIGNED aRescheduleTime,
                     OPTION aEnable);
  STATUS StartTimer();
  STATUS ResetTimer(UNSIGNED aInitialTime, UNSIGNED aRescheduleTime, OPTION aEnable);
  INT32 DeleteTimer();
  BOOL IsActive() const { return mActive; }
  BOOL SetTContainer(CAsyncTimerContainer* aTContainer);

  static CAsyncTimer* GetTimerInstance(INT32 tID);

  CAsyncTimerContainer* mTContainer = nullptr;
  INT32 mAsyncTID = -1;
  MCommandProcA* mAsyncCmd = nullptr;
  volatile BOOL mActive = FALSE;
};

inline constexpr INT32 kTimerContainerSlots = 32;

class CAsyncTimerContainer : public CTask {
 public:
  CAsyncTimerContainer() = default;
  ~CAsyncTimerContainer() override;

  // A container with its event group and task, both named aApp.
  static CAsyncTimerContainer* CreateContainer(const char* aApp);
  // Ends the container's task and deletes it with the event group (system end only).
  void DeleteContainer();

  void TaskEntry(UNSIGNED argc, VOID* argv) override;

  // The timer's slot; a 33rd timer is a caller's error (-1).
  INT32 AddTimer(CAsyncTimer* aTimer);
  void DeleteTimer(INT32 aSlot);
  CAsyncTimer* GetTimerInstance(INT32 aSlot);
  NU_EVENT_GROUP* GetEventGroup() { return &mTEvent; }
  void ControlTimer(INT32, OPTION) {}

  INT32 mTIndex = 0;
  NU_EVENT_GROUP mTEvent{};
  CNodeManager mTManager;

  // Cleared by applications while they close: expiries are then consumed and lost.
  static volatile BOOL mEnableTimerEvent;

 private:
  void CreateContainer2nd(const char* aApp);
  void Deliver(UNSIGNED bits);
};

// "AppTContainer" and "AppTConSub", made at the window system's start; "MainTContainer", made
// by the main menu (the container of timers created without one). Null until then.
extern CAsyncTimerContainer* theTContainer;
extern CAsyncTimerContainer* theTContSub;
extern CAsyncTimerContainer* mMainTContainer;
