// A machine for the settings pages: the settings tables on a fresh /c/ drive with the database
// task (tables_fixture.h), and inside the body the window system started as the controls'
// board starts it (window_board.h, control_board.h): the resource image, the toolkit, the UI
// lock and the main timer container.

#pragma once

#include <string>

#include <functional>

#include "Apps/AppMgr/inc/menu_overlay.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/setting_page.h"
#include "support/firmware_fixture.h"
#include "support/paged_memory.h"
#include "tables_fixture.h"
#include "tests/Apps/Common/Controls/control_board.h"
#include "tests/Apps/Common/Window/window_board.h"

namespace settings_test {

// A text the page holds (none: empty).
inline std::u16string Str(const UNICHAR* text) {
  return text == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The firmware fixture's services (collector, panic) for a machine the tables' fixture boots.
struct Services : testsupport::FirmwareTest {
  using FirmwareTest::StartServices;
};

using window_test::KeyEvent;

class SettingsBoard : public tablestest::TablesTest {
 protected:
  void TearDown() override {
    gTflashStatus = 0;
    gAppDlgOpencnt = 0;
    gSysDlgOpened = 0;
    TablesTest::TearDown();
    // The window system's machine paged the resource image in: the next machine pages afresh.
    testsupport::PagedMemoryDown();
  }

  void RunPage(const std::function<void()>& body) {
    RunTables([&] {
      StartWindowSystem();
      body();
    });
  }

  static void StartWindowSystem() {
    Services::StartServices();
    window_test::StartWindowCore();
    controls_test::StartControlsCore();
    gTflashStatus = 0;
    gAppDlgOpencnt = 0;
    gSysDlgOpened = 0;
  }
};

// The owner of a page: a full-screen application window that records the page's reports.
class OwnerWnd : public CControlGrafixWnd, public MSettingPageObserver {
 public:
  struct Report {
    SettingPageEvent event;
    INT32 tab, parent, child;
    bool withKey;
    bool operator==(const Report&) const = default;
  };
  OwnerWnd() : CControlGrafixWnd(FALSE) { CreateWindow(nullptr, APPLICATION, u"Owner", 0, 0, 320, 240, 0, 0); }
  ~OwnerWnd() override { CloseWindow(FALSE); }
  void HandleSettingPageEvent(rsEvent* pEvent, SettingPageEvent aEvent, INT32 aTabIndex, INT32 aParentIndex,
                              INT32 aChildIndex, UNICHAR*, UNICHAR*, INT32, INT32) override {
    reports.push_back({aEvent, aTabIndex, aParentIndex, aChildIndex, pEvent != nullptr});
  }
  std::vector<Report> reports;
};

}  // namespace settings_test
