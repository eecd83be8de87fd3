// A stand-in application window for the tests of the manager, the dispatcher and the
// applications' neighbours: a window object that keeps what it is sent.

#pragma once

#include <vector>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "base/app_notices.h"
#include "Apps/Common/inc/app_interface.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

namespace standin {
// The manager's queue for tests that read what is sent to it without the manager's task:
// five-word records, kept until a test takes them.
void CreateAppComQueue();
// A queue that keeps what is sent to it (until it is full), for tests to take. Its storage
// comes from "SYS_MEM".
void CreateRecordingQueue(NU_QUEUE* queue, const char* name, UNSIGNED words, UNSIGNED message_words);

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
// Cleared, a stand-in application's start never comes up (its window never shows); set by
// default.
bool& launches_complete();
}  // namespace standin
