// STAND-IN, replaced by the application manager and main menu work. Delete appmgr.h and
// appmgr.cpp when it merges.

#pragma once

#include <vector>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/grafix_wnd.h"
#include "Apps/Common/inc/control_grafix_wnd.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The memory card's state, from the card-watch task (CMD_TFLASH_EVENT).
#include "Apps/Common/inc/AppMsgType.h"

namespace pending {
// The manager's queue for tests that read what is sent to it without the manager's task.
void CreateAppComQueue();

// A stand-in application window: a window object that keeps what it is sent and says so on
// the debug port.
// An application's window carries the indicator bar; the main menu's does not.
class StandInWindow : public CControlGrafixWnd {
 public:
  struct Received {
    rsEvent event;
    INT command;
    UNSIGNED tick;
    bool underUILock;  // the sending task held the UI lock
  };
  explicit StandInWindow(const char* name, AppId app = EAppNone)
      : CControlGrafixWnd(app != EAppNone), name_(name), app_(app) {}
  ~StandInWindow() override;
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;

  const char* name_;
  // The application the window belongs to; the main menu's is EAppNone.
  AppId app_;
  std::vector<Received> received;
};

// An application's window closes its application on the back key: the right touch point or
// the modem side's star key, the keys of the soft key "Back".
bool IsBackKey(const rsEvent& event);

// Makes a stand-in window the focused one, creating its window when it has none on the desk
// (null: no focus).
void SetCurrentWindow(StandInWindow* window);
// Ends every application (the manager's end-all): the stand-in counts and logs.
void EndAllApplications();
int& applications_ended();
// Starts an application; the stand-in records it and, when launches_complete() is set (the
// default), starts its stand-in, whose window is up at once (EV_LAUNCH_COMPLETE); cleared, the
// application never comes up.
void StartApplication(AppId app);
std::vector<AppId>& started_applications();
bool& launches_complete();
// Hands an application the message the manager is handling; the stand-in records it. The
// documents application gets it, with its payload, on its own queue.
void ForwardToApplication(AppId app, UINT32 main, UINT8 sub, const UINT8* data = nullptr, UINT32 size = 0);
std::vector<AppId>& forwarded_to();
}  // namespace pending
