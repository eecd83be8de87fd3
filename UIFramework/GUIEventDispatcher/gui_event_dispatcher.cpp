// The GUI event dispatcher.
//
// Keys are filtered here rather than in each window: under the key lock only what may wake or
// unlock the phone passes (sweeps, the headset's remote keys, the alarm's keys, the modem
// side's hall-sensor notices), and during a video call no click reaches the UI at all, because
// the modem side owns the call's keys.

#include "UIFramework/GUIEventDispatcher/gui_event_dispatcher.h"

#include <cstring>

#include "base/DBGUTL/debug.h"
#include "base/superpage.h"
#include "base/app_notices.h"
#include "UIFramework/GUIEventDispatcher/dispatcher_hooks.h"
#include "UIFramework/inc/control_grafix_wnd.h"

namespace {

constexpr UNSIGNED kParsingTaskCreated = 0x1;  // bit of "ParsingInit"

constexpr UNSIGNED kStackSize = 16384;
constexpr OPTION kPriority = 120;
constexpr UNSIGNED kTimeSlice = 10;

constexpr UNSIGNED kAfterEventTicks = 5;
// A burst of clicks reaches the windows at most five a second.
constexpr UNSIGNED kAfterClickTicks = 200;

// Types that always go through, with the line each one logs.
struct Passing {
  UINT8 type;
  const char* line;
};
constexpr Passing kPassing[] = {
    {keyDown, nullptr},
    {keyUp, nullptr},
    {tkeySweep, "[GUIEVENTDISPATCHER]:[KEY SWEEP]"},
    {tkeySweepNHold, "[GUIEVENTDISPATCHER]:[SWEEPNHOLD]"},
    {tkeySweepNPress, "[GUIEVENTDISPATCHER]:[SWEEPNPRESS]"},
    {tkeyDoubleSweep, "[GUIEVENTDISPATCHER]:[DoubleSweep]"},
    {tkeySweepRelease, "[GUIEVENTDISPATCHER]:[SWEEPNRELEASE]"},
    {avrcKeyPressed, "[GUIEVENTDISPATCHER]:[AVRCP]"},
};

void Log(const char* line) {
  if (line != nullptr && DBG_ON(KCOMMON)) sprintln("%s", line);
}

// The self-camera preview belongs to the modem side's video call set-up: its keys pass the
// key lock like an unlocked phone's.
bool LockLetsThrough(UINT8 lock) {
  return lock == 0 || (lock == 1 && TheSuperPage.Camera.isSelfCameraPreviewState);
}

bool ClickPasses(const rsEvent& event) {
  const UINT8 lock = GUIEventDispatcher_Hooks().keyLockStatus();
  const INT key = event.eventButtons;
  DBG_LINE(KCOMMON, "[GUIEVENTDISPATCHER]:[KEY CLICK:%d],  Lock(%d)", key, lock);
  if (TheSuperPage.Camera.isVTCallState) {
    Log("[GUIEVENTDISPATCHER] Key event is ignored !! [VTState]");
    return false;
  }
  if (LockLetsThrough(lock)) return true;
  if (lock == 1 && gAlarmstatus == 1) {
    DBG_LINE(KCOMMON, "[GUIEVENTDISPATCHER] Alarm Key event is passd !! Key(%d)", key);
    return true;
  }
  if (key == EKEYCPHALLSENSINGOFF || key == EKEYCPHALLSENSINGON) {
    DBG_LINE(KCOMMON, "[GUIEVENTDISPATCHER] CP HallSensing event!! Key(%d)", key);
    return true;
  }
  return false;
}

UINT8 NoKeyLock() { return 0; }
AppId NoApp() { return EAppNone; }
void NoLcdRequest(UINT32) {}

GuiDispatcherHooks gHooks = {NoKeyLock, NoApp, NoLcdRequest};

}  // namespace

// A hook left null keeps what it had.
void GUIEventDispatcher_InstallHooks(const GuiDispatcherHooks& hooks) {
  if (hooks.keyLockStatus != nullptr) gHooks.keyLockStatus = hooks.keyLockStatus;
  if (hooks.currentApp != nullptr) gHooks.currentApp = hooks.currentApp;
  if (hooks.requestLcdStatus != nullptr) gHooks.requestLcdStatus = hooks.requestLcdStatus;
}

const GuiDispatcherHooks& GUIEventDispatcher_Hooks() { return gHooks; }

NU_EVENT_GROUP gParsingInitComplete;

void InitializeParsingEvent() {
  NU_Set_Events(&gParsingInitComplete, kParsingTaskCreated, NU_OR);
}

void CGUIEventDispatcherMain::StartGUIDispatcher() {
  auto* dispatcher = new CGUIEventDispatcherMain();
  dispatcher->Initialize2nd();
}

void CGUIEventDispatcherMain::Initialize2nd() {
  CreateTask("GUIEventTask", 0, nullptr, kStackSize, kPriority, kTimeSlice, NU_PREEMPT,
             NU_START);
}

CGUIEventDispatcherMain::~CGUIEventDispatcherMain() {
  NU_Delete_Event_Group(&gParsingInitComplete);
}

void CGUIEventDispatcherMain::InitializeEventDispatcher() {
  std::memset(&gParsingInitComplete, 0, sizeof gParsingInitComplete);
  const STATUS status =
      NU_Create_Event_Group(&gParsingInitComplete, const_cast<CHAR*>("ParsingInit"));
  if (status != NU_SUCCESS) ERC_System_Error(status);
}

void CGUIEventDispatcherMain::TaskEntry(UNSIGNED, VOID*) {
  UNSIGNED events = 0;
  const STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, EV_GRAFIX_STARTED, NU_AND,
                                           &events, NU_SUSPEND);
  if (status != NU_SUCCESS) ERC_System_Error(status);
  InitializeEventDispatcher();
  for (;;) {
    NU_Retrieve_Events(&evGrafixDefaultEvent, EV_GRAFIX_GUI_EVENT, NU_OR_CONSUME, &events,
                       NU_SUSPEND);
    // Everything stored since the last wake-up is handled now, oldest first.
    rsEvent event;
    while (TK_Get_Next_Event(0, &event)) {
      Dispatch(&event);
      NU_Sleep(kAfterEventTicks);
    }
  }
}

void CGUIEventDispatcherMain::Dispatch(rsEvent* event) {
  if (event->eventType == tkeyClick) {
    if (ClickPasses(*event)) SendMessage(event, 0);
    NU_Sleep(kAfterClickTicks);
    return;
  }
  for (const Passing& p : kPassing) {
    if (p.type == event->eventType) {
      Log(p.line);
      SendMessage(event, 0);
      return;
    }
  }
  // Long presses, releases, the OK key and the rest: nothing of them passes the key lock.
  Log("[GUIEVENTDISPATCHER]:[DEFAULT CASE IN!]");
  if (LockLetsThrough(GUIEventDispatcher_Hooks().keyLockStatus())) SendMessage(event, 0);
}

INT CGUIEventDispatcherMain::SendMessage(rsEvent* event, INT command) {
  MGrafixProc::ObtainUILock();
  TK_WINDOW window = TK_Current_Window();
  if (window != nullptr) {
    TK_Send_Message(window, event, command);
  } else {
    DBG_LINE(KGRAFIX, "\tKey send operation failed!!");
  }
  MGrafixProc::ReleaseUILock();
  return 0;
}
