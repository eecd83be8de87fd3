// STAND-IN, replaced by the window-system work (graphics start-up, the UI lock, the stand-in
// focused window, and the task, command-procedure, subscription and timer
// bases that windows and system tasks are built on). Delete grafix.h and grafix.cpp when it
// merges.

#pragma once

#include <vector>

#include "base/critical_section.h"
#include "base/smart_ptr.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"
#include "Apps/Common/inc/grafix_system.h"

class CGrafixInitT {
 public:
  static void InitializeEventGrp();  // the window system's event group "EV_GRAFIX"
  static void Initialize();          // the graphics toolkit and the window system's services
};

// The event group "EV_GRAFIX": one running bit per application besides these two.
extern NU_EVENT_GROUP evGrafixDefaultEvent;
inline constexpr UNSIGNED EV_GRAFIX_STARTED = 0x1;  // the toolkit is up; never cleared
inline constexpr UNSIGNED EV_GRAFIX_GUI_EVENT = 0x4;  // an input event was stored
inline constexpr UNSIGNED EV_LAUNCH_COMPLETE = 0x2;  // an application's window is up

// ---- The UI lock ----

// "UILOCK": recursive, 60000-tick deadlock time-out. Everything that touches windows holds it.
extern SmartPtr<CCriticalSectionEx> TheUILock;
void InitUILock();

class MGrafixProc {
 public:
  static void ObtainUILock();
  static void ReleaseUILock();
};

// ---- Input events ----

// Event types (eventType).
enum : UINT8 {
  keyDown = 0x08,
  keyUp = 0x10,
  tkeyClick = 0x80,
  tkeySweep = 0x81,
  tkeySweepNHold = 0x82,
  tkeySweepNPress = 0x84,
  tkeyDoubleSweep = 0x88,
  tkeySweepRelease = 0x90,
  tkeyActiveLock = 0x91,  // the modem side's lock key; the button holds its value
  avrcKeyPressed = 0xC0,  // the Bluetooth headset's remote-control key
};

// The modem side's keys, as eventButtons of a click.
enum : INT16 {
  EKEYCP1 = 21,
  EKEYCP2 = 22,
  EKEYCP3 = 23,
  EKEYCP7 = 27,
  EKEYCP0 = 30,
  EKEYCPSTAR = 31,
  EKEYCPPOUND = 32,
  EKEYCPSIDEUP = 33,
  EKEYCPSIDEDOWN = 34,
  EKEYCP0LONG = 37,
  EKEYCPPOUNDLONG = 38,
  EKEYCPRelease = 39,
  EKEYCPHALLSENSINGOFF = 40,
  EKEYCPHALLSENSINGON = 41,
  EKEYEAROK = 50,  // the ear-jack remote's keys
  EKEYEARLEFT = 51,
  EKEYEARRIGHT = 52,
};

// ---- Windows ----

namespace pending {
// A stand-in application window: a toolkit window (made by SetCurrentWindow) that keeps what
// it is sent and says so on the debug port.
struct StandInWindow {
  struct Received {
    rsEvent event;
    INT command;
    UNSIGNED tick;
    bool underUILock;  // the sending task held the UI lock
  };
  const char* name;
  std::vector<Received> received;
  TK_WINDOW window = nullptr;
};
}  // namespace pending

// ---- Task, command procedure, modem-link subscription, timers ----

// A kernel task owned by an object: its stack and control block come from the page pool and
// stay locked; the task runs the object's TaskEntry.
class CTask {
 public:
  CTask() = default;
  virtual ~CTask();
  CTask(const CTask&) = delete;
  CTask& operator=(const CTask&) = delete;

  // The stack size must be a multiple of 4096 above 4096. Returns the kernel's status.
  STATUS CreateTask(const char* name, UNSIGNED argc, VOID* argv, UNSIGNED stackSize,
                    OPTION priority, UNSIGNED timeSlice, OPTION preempt, OPTION autoStart);
  // Waits for the task to finish, then frees it.
  void DeleteTask();
  virtual void TaskEntry(UNSIGNED argc, VOID* argv);

  NU_TASK* m_pTask = nullptr;
  VOID* m_pStack = nullptr;
  UNSIGNED m_argc = 0;
  VOID* m_argv = nullptr;

 private:
  void FreeTaskMemory();
};

// A command queue of five-word PublishMessage records and its procedure.
class MCommandProcA {
 public:
  virtual ~MCommandProcA() = default;
  STATUS CreateCommandProc(NU_QUEUE* queue, const char* name);
  // Waits for one message and hands it to CommandProc; false when the queue failed.
  virtual BOOL ReceiveCommandProc();
  virtual void CommandProc(UINT32 main, UINT32 sub, VOID* data, UINT32 size);

  NU_QUEUE* m_pCmdQueue = nullptr;
};

// A window with controls and a command procedure. The stand-in has only the procedure.
class CControlGrafixWnd : public MCommandProcA {
 public:
  explicit CControlGrafixWnd(BOOL autoAttachIndicator) : m_bAutoAttach(autoAttachIndicator) {}
  BOOL m_bAutoAttach;
};

class SEAgent;

// A window's client of the modem link: the command queue registered with the router.
class MSEAgent {
 public:
  MSEAgent() = default;
  ~MSEAgent();
  MSEAgent(const MSEAgent&) = delete;
  MSEAgent& operator=(const MSEAgent&) = delete;

  void ActivateSea(INT appId, MCommandProcA* proc);
  void Subscribe(UINT32 main, UINT8 sub);

  SEAgent* m_pAgent = nullptr;
  INT m_AppId = -1;
};

class CTimerContainer;

// A timer whose expiry runs on a container's task, under the UI lock.
class CAsyncTimer {
 public:
  // Null: the main container "MainTContainer".
  explicit CAsyncTimer(CTimerContainer* container = nullptr);
  virtual ~CAsyncTimer();
  CAsyncTimer(const CAsyncTimer&) = delete;
  CAsyncTimer& operator=(const CAsyncTimer&) = delete;

  // enable: NU_ENABLE_TIMER (5) or NU_DISABLE_TIMER (4). Each returns the kernel's status.
  STATUS CreateTimer(const char* name, UNSIGNED initial, UNSIGNED reschedule, OPTION enable);
  STATUS StartTimer();
  STATUS ResetTimer(UNSIGNED initial, UNSIGNED reschedule, OPTION enable);
  STATUS DeleteTimer();
  virtual void TimerExpirationRoutineA(UINT32 timerBit);

  CTimerContainer* m_pContainer;
  NU_TIMER m_Timer{};
  UINT32 m_Bit = 0;
  bool m_bCreated = false;
  // Enabled and not stopped since: an expiry the container has not run yet is dropped once
  // the owner stops or re-arms the timer.
  bool m_bActive = false;
};

// The task that runs its timers' expiries, one at a time.
class CTimerContainer : public CTask {
 public:
  STATUS Create(const char* name);
  void TaskEntry(UNSIGNED argc, VOID* argv) override;
  UINT32 Attach(CAsyncTimer* timer);  // the timer's bit, or 0 when the container is full
  void Detach(UINT32 bit);

  NU_EVENT_GROUP m_Expired{};
  CAsyncTimer* m_Timers[32] = {};
};

// "MainTContainer", made by the main menu; null until then.
extern CTimerContainer* TheMainTContainer;

namespace pending {
// Every event the ring took, oldest first (the ring itself empties as the GUI task reads it).
std::vector<rsEvent>& stored_events();
// Makes a stand-in window the focused one, creating its toolkit window (null: no focus).
void SetCurrentWindow(StandInWindow* window);
// A new board: an empty ring and history, every type passing, no window, no main container.
void ForgetGrafix();
// Makes "MainTContainer", as the main menu does.
void CreateMainTimerContainer();
}  // namespace pending
