// Stand-in applications; see standin_apps.h.

#include "tests/support/standin_apps.h"

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/AppMgr/inc/menu_overlay.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "Apps/Common/inc/setting_page.h"
#include "base/DBGUTL/debug.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "base/base/state.h"
#include "tests/support/standin_window.h"
#include "base/key.h"
#include "drivers/video/tvout.h"
#include "base/ipc_categories.h"

namespace {
const char* const kNames[] = {"Video", "Music", "Album", "Documents", "Camera", "Settings"};
constexpr int kApps = 6;
// What each application reports to the modem side while it is in front (its UI status);
// the settings count as the idle screen.
constexpr UINT8 kStatus[kApps] = {2, 1, 4, 5, 3, 0};
constexpr UINT8 kIdle = 0;
// The UI states each one reports as it starts and ends.
constexpr UI_STATE kStartState[kApps] = {UI_VIDEO_START, UI_MUSIC_START, UI_ALBUM_START,
                                         UI_DOCUMENTS_START, UI_CAMERA_START, UI_SETTINGS_START};
constexpr UI_STATE kEndState[kApps] = {UI_VIDEO_END, UI_MUSIC_END, UI_ALBUM_END,
                                       UI_DOCUMENTS_END, UI_CAMERA_END, UI_SETTINGS_END};

// The application's window: its name in the middle of a white client, black on white, in the
// system font, painted whenever the window is.
class AppWindow : public standin::StandInWindow {
 public:
  AppWindow(const char* name, AppId app) : StandInWindow(name, app) {
    for (int i = 0; name[i] != 0 && i + 1 < kTitleUnits; ++i) title_[i] = name[i];
  }
  INT32 GrafixClientRenderProc(TK_WINDOW aWnd) override {
    WIND_Default_Client_Render_Proc(aWnd);
    const rect& r = aWnd->clientRect;
    SetFont(grafixConfig.systemFont);
    PenColor(0x0000);
    BackColor(aWnd->cBack);
    const TextSetUp centred{cProportional, alignCenter, alignMiddle};
    RS_Text_Setup(&centred);
    MoveTo((r.Xmin + r.Xmax) / 2, (r.Ymin + r.Ymax) / 2);
    RS_Text_Draw(title_, TXT16, 0, str_len(title_));
    return 0;
  }

 private:
  static constexpr int kTitleUnits = 16;
  char16_t title_[kTitleUnits] = {};
};

standin::StandInWindow* windows[kApps] = {};
int starts[kApps] = {};
int ends[kApps] = {};

// The settings page open over an application, and its owner's side of the page's reports.
class SettingsOwner : public MSettingPageObserver {
 public:
  void HandleSettingPageEvent(rsEvent*, SettingPageEvent aEvent, INT32, INT32, INT32, UNICHAR*, UNICHAR*, INT32,
                              INT32) override {
    // The screen shows the menu engine's frames while the stand-in applications run: the page
    // is merged into them like a popup over the menu.
    if (aEvent != ESettingWndClosed) {
      _TatMenuOverayRefresh();
      return;
    }
    // The page hides itself; the application's window takes the keys again.
    MenuOverayStopOrMenuOverayRefresh();
    if (owner_ != nullptr) standin::SetCurrentWindow(owner_);
  }
  void Open(standin::StandInWindow* owner, AppId page) {
    Close();
    owner_ = owner;
    _TatMenuOverayStart();
    page_ = new CSettingPage(nullptr, this, theTContainer);
    if (page_->CreateSettingWnd(page) != 0) {
      Close();
      return;
    }
    page_->InitSettingPage(FALSE);
  }
  void Close() {
    delete page_;
    page_ = nullptr;
  }
  bool IsOpen() const { return page_ != nullptr; }

 private:
  standin::StandInWindow* owner_ = nullptr;
  CSettingPage* page_ = nullptr;
};
SettingsOwner settings_owner;

bool ToolkitUp() {
  UNSIGNED got = 0;
  return NU_Retrieve_Events(&evGrafixDefaultEvent, EV_GRAFIX_STARTED, NU_OR, &got,
                            NU_NO_SUSPEND) == NU_SUCCESS;
}
}  // namespace

const char* standin::StandInAppName(AppId app) {
  if (app == EAppTutorial) return "Tutorial";
  return app >= 0 && app < kApps ? kNames[app] : "?";
}
int& standin::standin_starts(AppId app) {
  static int none = 0;
  return app >= 0 && app < kApps ? starts[app] : none;
}
int& standin::standin_ends(AppId app) {
  static int none = 0;
  return app >= 0 && app < kApps ? ends[app] : none;
}
standin::StandInWindow* standin::StandInAppWindow(AppId app) {
  return app >= 0 && app < kApps ? windows[app] : nullptr;
}

void standin::StandInAppEntry(AppId app, int cmd) {
  // The settings and documents applications are always their own (Apps/Settings, Apps/EBook).
  if (app < 0 || app >= kApps || app == EAppSetting || app == EAppEbookViewer) return;
  if (cmd != 0) {
    if (AppRunning(app)) {
      DBG_LINE(KGRAFIX, "[%s] Previous instance was not deleted yet", kNames[app]);
      return;
    }
    // An application whose start fails never comes up.
    if (!launches_complete()) return;
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_APPLICATION_EXIT, NU_AND);
    NU_Set_Events(&evGrafixDefaultEvent, AppRunningBit(app), NU_OR);
    ++starts[app];
    if (TheState.m_pCS.GetPtr() != nullptr) TheState = kStartState[app];
    CAppInterface::SetCurrentApp(static_cast<UINT8>(app));
    if (ToolkitUp()) {
      if (windows[app] == nullptr) windows[app] = new AppWindow(kNames[app], app);
      SetCurrentWindow(windows[app]);
      windows[app]->mWindow->clientRenderProc = MGrafixProc::GrafixClientRenderProc;
      // The window comes up with its name and its indicator bar.
      windows[app]->PaintWindow();
    }
    RequestAppStatus(kStatus[app]);
    NU_Set_Events(&evGrafixDefaultEvent, EV_LAUNCH_COMPLETE, NU_OR);
    return;
  }
  if (!AppRunning(app)) return;
  NU_Set_Events(&evGrafixDefaultEvent, EV_APPLICATION_EXIT, NU_OR);
  settings_owner.Close();
  if (windows[app] != nullptr && windows[app]->mWindow != nullptr) {
    windows[app]->CloseWindow(FALSE);
    windows[app]->mWindow = nullptr;
  }
  ++ends[app];
  if (TheState.m_pCS.GetPtr() != nullptr) TheState = kEndState[app];
  RequestAppStatus(kIdle);
  // Closed: the exit bit goes with it, as the main menu clears it when it is back, so that a
  // later end of every application does not take it for the documents application closing.
  NU_Set_Events(&evGrafixDefaultEvent,
                ~(AppRunningBit(app) | EV_LAUNCH_COMPLETE | EV_APPLICATION_EXIT), NU_AND);
  if (CurrentAppId() != app) return;
  CAppInterface::SetCurrentApp(static_cast<UINT8>(EMainMenu));
  // As every application does when it closes: the main menu learns which one it was.
  if (gMainMenuWnd != nullptr && gMainMenuWnd->GetAppQueue() != nullptr) {
    const UINT8 id = static_cast<UINT8>(app);
    gMainMenuWnd->SetCommand(ECMD_MAIN_MAINMENU_UIEVNET, ECMD_APPTO_MAINMENU, &id, 1,
                             CMODE_SUSPEND);
  }
}

bool standin::StandInOpenSettings(AppId owner, AppId page) {
  if (owner < 0 || owner >= kApps || windows[owner] == nullptr || !CSettingRows::HasPage(page)) return false;
  settings_owner.Open(windows[owner], page);
  return settings_owner.IsOpen();
}
