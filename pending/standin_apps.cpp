// STAND-IN applications; see standin_apps.h.

#include "pending/standin_apps.h"

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/AppMgr/inc/menu_overlay.h"
#include "Apps/Common/inc/grafix_wnd.h"
#include "Apps/Common/inc/setting_page.h"
#include "base/DBGUTL/debug.h"
#include "pending/appmgr.h"

namespace {
const char* const kNames[] = {"Video", "Music", "Album", "Documents", "Camera", "Settings",
                              "Tutorial"};
constexpr int kApps = 7;
// What each application reports to the modem side while it is in front (its UI status);
// the settings and the tutorial count as the idle screen.
constexpr UINT8 kStatus[kApps] = {2, 1, 4, 5, 3, 0, 0};
constexpr UINT8 kIdle = 0;

pending::StandInWindow* windows[kApps] = {};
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
    if (owner_ != nullptr) pending::SetCurrentWindow(owner_);
  }
  void Open(pending::StandInWindow* owner, AppId page) {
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
  pending::StandInWindow* owner_ = nullptr;
  CSettingPage* page_ = nullptr;
};
SettingsOwner settings_owner;

bool ToolkitUp() {
  UNSIGNED got = 0;
  return NU_Retrieve_Events(&evGrafixDefaultEvent, EV_GRAFIX_STARTED, NU_OR, &got,
                            NU_NO_SUSPEND) == NU_SUCCESS;
}
}  // namespace

const char* pending::StandInAppName(AppId app) {
  return app >= 0 && app < kApps ? kNames[app] : "?";
}
int& pending::standin_starts(AppId app) { return starts[app]; }
int& pending::standin_ends(AppId app) { return ends[app]; }
pending::StandInWindow* pending::StandInAppWindow(AppId app) {
  return app >= 0 && app < kApps ? windows[app] : nullptr;
}

void pending::StandInAppEntry(AppId app, int cmd) {
  if (app < 0 || app >= kApps) return;
  if (cmd != 0) {
    if (AppRunning(app)) {
      DBG_LINE(KGRAFIX, "[%s] Previous instance was not deleted yet", kNames[app]);
      return;
    }
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_APPLICATION_EXIT, NU_AND);
    NU_Set_Events(&evGrafixDefaultEvent, AppRunningBit(app), NU_OR);
    ++starts[app];
    CAppInterface::SetCurrentApp(static_cast<UINT8>(app));
    if (ToolkitUp()) {
      if (windows[app] == nullptr) windows[app] = new StandInWindow(kNames[app], app);
      SetCurrentWindow(windows[app]);
      // The window comes up with its indicator bar.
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
  RequestAppStatus(kIdle);
  if (CurrentAppId() == app) {
    CAppInterface::SetCurrentApp(static_cast<UINT8>(EMainMenu));
    ShowMainMenu();
  }
  NU_Set_Events(&evGrafixDefaultEvent, ~(AppRunningBit(app) | EV_LAUNCH_COMPLETE), NU_AND);
}

bool pending::StandInOpenSettings(AppId owner, AppId page) {
  if (owner < 0 || owner >= kApps || windows[owner] == nullptr || !CSettingRows::HasPage(page)) return false;
  settings_owner.Open(windows[owner], page);
  return settings_owner.IsOpen();
}

void pending::StandInAppModemReport(UNSIGNED main, UNSIGNED sub, const UINT8* data, UINT size) {
  const AppId app = CurrentAppId();
  if (app < 0 || app >= kApps || windows[app] == nullptr || windows[app]->mWindow == nullptr)
    return;
  windows[app]->CommandProc(main, sub, const_cast<UINT8*>(data), size);
}
