// The controls as the user sees them, against small golden pictures (tests/fixtures/grafix):
// a two-line question with its soft keys, a three-line incoming-call dialog, a command bar and
// a label cut with "...". GRAFIX_UPDATE_GOLDENS=1 writes them anew.

#include "Apps/Common/inc/command_bar.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/label.h"
#include "base/key.h"
#include "tests/Apps/Common/Controls/control_board.h"

namespace {

using controls_test::ControlBoard;
using controls_test::TestWnd;

class ControlGoldenTest : public ControlBoard {
 protected:
  void StartInTask() override {
    ControlBoard::StartInTask();
    TheKey.Create();
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);
    gDialogManager = new CDialogManager();
  }
};

TEST_F(ControlGoldenTest, DialogsCommandBarAndACutLabelLookAsDesigned) {
  Run([&] {
    TestWnd wnd;
    MGrafixProc::ObtainUILock();
    wnd.Show();

    // A label cut with "..." over a soft-key bar at the bottom of the window.
    CLabel label(&wnd);
    label.CreateLabel(u"Greatest hits of the summer", CRect(10, 180, 150, 24), 0x0841, 0xF466,
                      0xFFFF, 0x10F1, FALSE);
    CCommandBar bar(&wnd);
    bar.SetData(ECmdAddBackCheck, CRect(0, 212, 320, 28), ETextWhite, false);
    bar.PrepareControl();
    wnd.Show();
    ExpectScreenGolden("label-cut", rect{10, 180, 160, 204});
    ExpectScreenGolden("command-bar", rect{0, 212, 320, 240});

    // A two-line question with Yes and No.
    const INT32 id = gDialogManager->RegisterAppDlg(nullptr, EDlgQuestion, ECmdYesNo,
                                                    u"Delete this file?\nIt cannot be undone.", 0,
                                                    EUMS_notconnect);
    ASSERT_GE(id, 0);
    ExpectScreenGolden("dialog-two-lines", rect{5, 49, 315, 193});
    gDialogManager->DeleteAllAppDialog();

    // An incoming call: the caller, two line feeds and "Switch screens" take three lines.
    char caller[] = "Anna";
    gDialogManager->RequestSysDlg(SUB_CMD_CALL_OFFERING, caller);
    ExpectScreenGolden("dialog-three-lines", rect{5, 49, 315, 193});
    gDialogManager->DeletedSysDialogID();
    MGrafixProc::ReleaseUILock();
  });
}

}  // namespace
