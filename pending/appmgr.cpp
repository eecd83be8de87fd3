// STAND-IN, replaced by the application manager and main menu work. Delete this file when it
// merges.

#include "pending/appmgr.h"


#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/EBook/inc/EbookWnd.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "base/SysCtrl/screen_manager.h"

#include <cstdio>

#include "MsgRouter/inc/msgrouter.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/MusicPlayer/AppUI/inc/MusicPlayerMain.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"
#include "pending/standin_apps.h"

#include "base/DBGUTL/debug.h"
#include "base/key.h"
#include "base/panic.h"
#include "base/task_entries.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/video/tvout.h"
#include "Apps/Common/inc/async_timer.h"
#include "Apps/Common/inc/key_events.h"
#include "pending/pending.h"
#include "pending/standin_apps.h"

namespace {
bool OnDesk(TK_WINDOW window) {
  for (WIND_LIST* i = DeskTop.wStart; i != nullptr; i = i->next) {
    if (i->data == window) return true;
  }
  return false;
}
}  // namespace

// A board that was thrown away took the window with it.
pending::StandInWindow::~StandInWindow() {
  if (!OnDesk(mWindow)) mWindow = nullptr;
}

INT32 pending::StandInWindow::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  NU_TASK* self = NU_Current_Task_Pointer();
  const CCriticalSectionEx* ui = TheUILock.GetPtr();
  const bool locked = ui != nullptr && self != nullptr && ui->m_pCurTask == self;
  received.push_back({*pEvent, aCommand, NU_Retrieve_Clock(), locked});
  char line[96];
  std::snprintf(line, sizeof line, "TK_Send_Message %s: type 0x%02X buttons %d", name_,
                pEvent->eventType, pEvent->eventButtons);
  PendingLog(line);
  // The application asks the manager to end it, as a closing application does: the manager
  // runs the exit and the main menu comes back.
  if (app_ != EAppNone && IsBackKey(*pEvent) && theAppMsgTask != nullptr &&
      theAppMsgTask->GetAppQueue() != nullptr) {
    const UINT8 app = static_cast<UINT8>(app_);
    theAppMsgTask->SetCommand(CMD_APP_EVENT, SUB_CMD_APP_END, &app, 1, CMODE_NO_SUSPEND);
  }
  if (app_ != EAppNone && pEvent->eventType == tkeyClick) {
    if (pEvent->eventButtons == EKEYCENTER) StandInOpenSettings(app_, app_);
    if (pEvent->eventButtons == EKEYCAMERA && app_ == EAppCamera) StandInOpenSettings(app_, EAppCamcorder);
  }
  return 0;
}

bool pending::IsBackKey(const rsEvent& event) {
  return event.eventType == tkeyClick &&
         (event.eventButtons == EKEYRIGHT || event.eventButtons == EKEYCPSTAR);
}

void pending::SetCurrentWindow(StandInWindow* window) {
  if (window == nullptr) {
    TK_Set_Focus(nullptr);
    return;
  }
  if (window->mWindow == nullptr || !OnDesk(window->mWindow)) {
    window->mWindow = nullptr;
    window->CreateWindow(nullptr, APPLICATION, nullptr, 0, 0, kScreenWidth, kScreenHeight, 0, 0);
  }
  WIND_Order_Windows(window->mWindow);
  TK_Set_Focus(window->mWindow);
}


int& pending::applications_ended() {
  static int ended = 0;
  return ended;
}

void pending::EndAllApplications() {
  PendingLog("EndAllApplications");
  ++applications_ended();
  if (theAppMsgTask != nullptr) theAppMsgTask->HandleCPCmdAppEnd();
}

std::vector<AppId>& pending::started_applications() {
  static std::vector<AppId> started;
  return started;
}
bool& pending::launches_complete() {
  static bool complete = true;
  return complete;
}
void pending::StartApplication(AppId app) {
  PendingLog("StartApplication");
  started_applications().push_back(app);
  if (!launches_complete()) return;
  // The manager takes the screen from the animated main menu and stops its engine.
  if (gMainMenuWnd != nullptr && gMainMenuWnd->GetAppQueue() != nullptr &&
      TheScreenManager.GetOwner() == SCREEN_TAT) {
    TheScreenManager.SetOwner(SCREEN_GRAFIX);
    const UINT32 unused = 0;
    gMainMenuWnd->SetCommand(ECMD_MAIN_MAINMENU_UIEVNET, ECMD_MAINMENU_TAT_STOP, &unused,
                             sizeof unused, CMODE_SUSPEND);
  }
  // One already running is up: its window takes the request.
  if (AppRunning(app)) {
    NU_Set_Events(&evGrafixDefaultEvent, EV_LAUNCH_COMPLETE, NU_OR);
  } else if (app == EAppEbookViewer) {
    CEbookWnd::AppInit_Ebook(TRUE);
  } else if (app == EAppCamera) {
    gCameraAppEntry(TRUE, FALSE);
  } else if (app == EAppVideoPlayer) {
    gVideoAppEntry(EAppStartWithDefault);
  } else if (app == EAppMusicPlayer) {
    gMusicAppEntry(EAppStartWithDefault);
  } else if (app == EAppAlbum) {
    gAlbumAppEntry(EAppStart);
  } else {
    StandInAppEntry(app, EAppStartWithDefault);
  }
}
std::vector<AppId>& pending::forwarded_to() {
  static std::vector<AppId> apps;
  return apps;
}
void pending::ForwardToApplication(AppId app, UINT32 main, UINT8 sub, const UINT8* data, UINT32 size) {
  forwarded_to().push_back(app);
  // The applications with a queue of their own get it there, with its payload.
  if (app == EAppEbookViewer || app == EAppVideoPlayer || app == EAppMusicPlayer || app == EAppAlbum) {
    CQueue* queue = CAppInterface::GetAppMsgQueue(static_cast<UINT8>(app));
    if (queue != nullptr && theAppMsgTask != nullptr) {
      theAppMsgTask->SetCommand(queue, main, sub, data, size, CMODE_SUSPEND);
    }
  }
}

void pending::CreateAppComQueue() { CreateRecordingQueue(&AppComQueue, "AppComQ", 64, 2); }
