// The camera's and the camcorder's option menu on the camera window: which rows each option
// lists in which shooting mode, where the check mark and the focus stand, scrolling and
// wrapping, when a choice closes the menu, the auto-close intervals and the alarm's return,
// and the keys once the menu has closed.

#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Camera/inc/CameraOption.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "base/key_events.h"
#include "base/ipc_categories.h"
#include "MsgRouter/inc/msgrouter.h"
#include "tests/Apps/Camera/window/camera_window_board.h"
#include "tests/support/modem_link.h"

namespace {

struct Report {
  CameraOptionEvent event;
  INT32 menu, first, second;
  size_t sentBefore;  // messages the modem side had when the report came
  bool operator==(const Report& o) const {
    return event == o.event && menu == o.menu && first == o.first && second == o.second;
  }
};

class Recorder : public MCameraOptionObserver {
 public:
  void HandleCameraOptionEvent(CameraOptionEvent aEvent, INT32 aMenu, INT32 aFirst, INT32 aSecond) override {
    reports.push_back({aEvent, aMenu, aFirst, aSecond, testsupport::TheModemLink().Sent().size()});
  }
  std::vector<Report> reports;
};

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class CameraOptionTest : public camera_test::CameraWindowBoard {
 protected:
  static KeyEventConsumed Click(CCameraOption& menu, INT16 key) {
    rsEvent e{};
    e.eventType = tkeyClick;
    e.eventButtons = key;
    return menu.ControlProc(&e, 0, 0);
  }
  static void GoTo(CCameraOption& menu, int option) {
    while (menu.CurrentMenu() != option) menu.SweepProc(ESweepLeftTopToBottom);
  }
  static std::vector<std::string> Rows(const CCameraOption& menu) {
    std::vector<std::string> rows;
    for (int r = 0; r < menu.RowCount(); ++r) rows.push_back(Narrow(menu.RowText(r)));
    return rows;
  }
  static std::vector<INT32> Lines(const CCameraOption& menu) {
    std::vector<INT32> lines;
    for (int l = 0; l < 5 && l < menu.RowCount(); ++l) lines.push_back(menu.LineRow(l));
    return lines;
  }
};

TEST_F(CameraOptionTest, EachOptionListsItsRowsAndChecksTheCurrentValue) {
  RunWithCamera([&](CCameraWnd& camera) {
    CCamViewfinderOptions* v = camera.mCameraModel->GetViewfinderOptions();
    struct Case {
      const char* name;
      UINT8 shooting, frames, size, wb, viewfinder;
      int option;
      std::vector<std::string> rows;
      INT32 checked;
    };
    const std::vector<std::string> kSizes = {"1600 x 1200", "1280 x 960", "1024 x 768", "800 x 600",
                                             "640 x 480",   "320 x 240",  "176 x 144"};
    const Case kCases[] = {
        {"shooting mode", 1, 0, 0, 0, 0, 0, {"Single shot", "Multi-shot", "Mosaic shot"}, 1},
        {"size, single shot", 0, 0, 3, 0, 0, 1, kSizes, 3},
        {"size, multi-shot: one row", 1, 0, 3, 0, 0, 1, {"320 x 240"}, 0},
        {"size, mosaic: one row", 2, 0, 3, 0, 0, 1, {"320 x 240"}, 0},
        {"size, with a frame: one row", 0, 1, 3, 0, 0, 1, {"320 x 240"}, 0},
        {"timer", 0, 0, 0, 0, 0, 2, {"Off", "3 sec", "5 sec", "10 sec"}, 0},
        {"white balance: cloudy second", 0, 0, 0, 1, 0, 5, {"Automatic", "Cloudy", "Daylight", "Tungsten", "Fluorescent"}, 1},
        {"ISO", 0, 0, 0, 0, 0, 6, {"100", "200", "400", "Automatic"}, -1},
        {"viewfinder", 0, 0, 0, 0, 2, 9,
         {"Full screen", "Indicators", "Guidelines"}, 2},
        {"viewfinder, mosaic: one row", 2, 0, 0, 0, 2, 9, {"Full screen"}, 0},
        {"frames: no rows", 0, 0, 0, 0, 0, 4, {}, -1},
        {"settings: no rows", 0, 0, 0, 0, 0, 10, {}, -1},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      v->ShootingMode = c.shooting;
      v->Frames = c.frames;
      v->Size = c.size;
      v->WhiteBalance = c.wb;
      v->ViewfinderMode = c.viewfinder;
      v->ISO = 255;  // no current value: focus on row 0, no check mark
      Recorder r;
      CCameraOption menu(&camera, camera.mCommonImpl, &r);
      menu.PopCameraOption();
      GoTo(menu, c.option);
      EXPECT_EQ(Rows(menu), c.rows);
      EXPECT_EQ(menu.CheckedRow(), c.checked);
      EXPECT_EQ(menu.FocusedRow(), c.checked < 0 ? 0 : c.checked);
    }
  });
}

TEST_F(CameraOptionTest, TheRailWrapsAndASevenRowListScrollsAndWraps) {
  RunWithCamera([&](CCameraWnd& camera) {
    CCamViewfinderOptions* v = camera.mCameraModel->GetViewfinderOptions();
    v->Size = 4;
    Recorder r;
    CCameraOption menu(&camera, camera.mCommonImpl, &r);
    menu.PopCameraOption();
    EXPECT_EQ(menu.MenuCount(), 11u);
    GoTo(menu, 10);
    EXPECT_EQ(menu.RailPage(), 1);
    menu.SweepProc(ESweepLeftTopToBottom);
    EXPECT_EQ(menu.CurrentMenu(), 0);
    EXPECT_EQ(menu.RailPage(), 0);
    menu.SweepProc(ESweepLeftBottomToTop);
    EXPECT_EQ(menu.CurrentMenu(), 10);

    GoTo(menu, 1);
    struct Step {
      INT32 focused;
      std::vector<INT32> lines;
    };
    EXPECT_EQ(menu.FocusedRow(), 4);
    EXPECT_EQ(Lines(menu), (std::vector<INT32>{0, 1, 2, 3, 4}));
    const Step kSteps[] = {{5, {2, 3, 4, 5, 6}}, {6, {2, 3, 4, 5, 6}}, {0, {0, 1, 2, 3, 4}}};
    for (const Step& s : kSteps) {
      menu.SweepProc(ESweepRightTopToBottom);
      EXPECT_EQ(menu.FocusedRow(), s.focused);
      EXPECT_EQ(Lines(menu), s.lines);
    }
    menu.SweepProc(ESweepRightBottomToTop);
    EXPECT_EQ(menu.FocusedRow(), 6);
    EXPECT_EQ(Lines(menu), (std::vector<INT32>{2, 3, 4, 5, 6}));
    EXPECT_TRUE(r.reports.empty());
  });
}

TEST_F(CameraOptionTest, AChoiceClosesAtOnceOnlyWhereTheContentsSaySo) {
  RunWithCamera([&](CCameraWnd& camera) {
    CCamViewfinderOptions* v = camera.mCameraModel->GetViewfinderOptions();
    struct Case {
      const char* name;
      UINT8 shooting;
      int option, down;  // focus steps before the centre key
      std::vector<Report> reports;
      UNSIGNED interval;
    };
    const Report closed{ECameraOptionClosed, -1, -1, -1, 0};
    const Case kCases[] = {
        {"timer: the checked row closes", 0, 2, 0, {{ECameraOptionItemSelected, 2, 0, -1, 0}, closed}, 0},
        {"timer: another row stays 3 s", 0, 2, 2, {{ECameraOptionItemSelected, 2, 2, -1, 0}}, kOptionChosenMs},
        {"size in a series closes", 1, 1, 0, {{ECameraOptionItemSelected, 1, 0, -1, 0}, closed}, 0},
        {"viewfinder in a mosaic closes", 2, 9, 0, {{ECameraOptionItemSelected, 9, 0, -1, 0}, closed}, 0},
        {"mosaic shot always closes", 0, 0, 2, {{ECameraOptionItemSelected, 0, 2, -1, 0}, closed}, 0},
        {"zoom opens its tool", 0, 7, 0, {{ECameraOptionSelected, 7, -1, -1, 0}}, 0},
        {"brightness opens its tool", 0, 8, 0, {{ECameraOptionSelected, 8, -1, -1, 0}}, 0},
        {"frames opens its tool", 0, 4, 0, {{ECameraOptionSelected, 4, -1, -1, 0}}, 0},
        {"settings opens its tool", 0, 10, 0, {{ECameraOptionSelected, 10, -1, -1, 0}}, 0},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      *v = CCamViewfinderOptions{};
      v->ShootingMode = c.shooting;
      Recorder r;
      CCameraOption menu(&camera, camera.mCommonImpl, &r);
      menu.PopCameraOption();
      GoTo(menu, c.option);
      for (int i = 0; i < c.down; ++i) menu.SweepProc(ESweepRightTopToBottom);
      EXPECT_EQ(Click(menu, EKEYCENTER), EKeyConsumed);
      EXPECT_EQ(r.reports, c.reports);
      if (c.interval != 0) {
        EXPECT_FALSE(menu.Closed());
        EXPECT_EQ(menu.HiddenInterval(), c.interval);
        EXPECT_EQ(menu.CheckedRow(), c.down);
        // A sweep gives the menu its long interval back.
        rsEvent sweep{};
        sweep.eventType = tkeySweep;
        menu.ControlProc(&sweep, 0, 0);
        EXPECT_EQ(menu.HiddenInterval(), kOptionIdleMs);
      } else {
        EXPECT_TRUE(menu.Closed());
        // Closed: nothing more is taken.
        for (INT16 key : {EKEYCENTER, EKEYDOWN, EKEYUP}) EXPECT_EQ(Click(menu, key), EKeyNotConsumed);
      }
    }
  });
}

TEST_F(CameraOptionTest, TheShootingModeOpensASecondLevelAndBackKeepsTheMark) {
  RunWithCamera([&](CCameraWnd& camera) {
    CCamViewfinderOptions* v = camera.mCameraModel->GetViewfinderOptions();
    v->ShootingMode = 0;
    v->SingleSotMode = 1;
    v->MultiShotMode = 255;
    Recorder r;
    CCameraOption menu(&camera, camera.mCommonImpl, &r);
    menu.PopCameraOption();
    Click(menu, EKEYCENTER);  // "Single shot"
    EXPECT_EQ(menu.Depth(), 1);
    EXPECT_EQ(Rows(menu), (std::vector<std::string>{"Take and save", "Auto save", "Self shot"}));
    EXPECT_EQ(menu.CheckedRow(), 1);
    EXPECT_EQ(Click(menu, EKEYDOWN), EKeyConsumed);
    EXPECT_EQ(menu.Depth(), 0);
    EXPECT_EQ(menu.CheckedRow(), 0);
    EXPECT_TRUE(r.reports.empty());

    // "Multi-shot", "9 shots": the shooting mode changes and the menu stays for 3 s.
    menu.SweepProc(ESweepRightTopToBottom);
    Click(menu, EKEYCENTER);
    EXPECT_EQ(Rows(menu), (std::vector<std::string>{"6 shots", "9 shots", "15 shots"}));
    menu.SweepProc(ESweepRightTopToBottom);
    Click(menu, EKEYCENTER);
    EXPECT_EQ(r.reports, (std::vector<Report>{{ECameraOptionItemSelected, 0, 1, 1, 0}}));
    EXPECT_EQ(v->ShootingMode, 1);
    EXPECT_EQ(menu.HiddenInterval(), kOptionChosenMs);
    Click(menu, EKEYDOWN);
    EXPECT_EQ(menu.CheckedRow(), 1) << "the mark follows the new shooting mode";

    // The hall sensor closes the menu from the first level but leaves the key to the window.
    EXPECT_EQ(Click(menu, EKEYCPHALLSENSINGON), EKeyNotConsumed);
    EXPECT_TRUE(menu.Closed());
    EXPECT_EQ(r.reports.back().event, ECameraOptionClosed);
  });
}

TEST_F(CameraOptionTest, TheCamcorderMenuAndItsTwoRowSizeList) {
  RunWithCamera([&](CCameraWnd& camera) {
    CCameraModel* model = camera.mCameraModel;
    model->LoadCamcorderSettings(nullptr, nullptr);
    model->GetPreviewSettings()->CamMode = 1;
    CRecordViewfinderOptions* rv = model->GetRecordViewfinderOptions();
    ASSERT_NE(rv, nullptr);
    rv->RecordingMode = 0;
    rv->Size = 2;
    Recorder r;
    CCameraOption menu(&camera, camera.mCommonImpl, &r);
    menu.PopCameraOption();
    EXPECT_EQ(menu.MenuCount(), 8u);
    EXPECT_EQ(Rows(menu), (std::vector<std::string>{"176 x 144", "128 x 96"}));
    EXPECT_EQ(menu.CheckedRow(), 1);
    menu.SweepProc(ESweepRightBottomToTop);
    Click(menu, EKEYCENTER);
    EXPECT_FALSE(menu.Closed());
    EXPECT_EQ(menu.HiddenInterval(), kOptionChosenMs);
    GoTo(menu, 7);
    Click(menu, EKEYCENTER);
    EXPECT_EQ(r.reports.back(), (Report{ECameraOptionSelected, 7, -1, -1, 0}));
  });
}

TEST_F(CameraOptionTest, AutoCloseDuringAnAlarmReturnsTheAlarmFirst) {
  Run([&] {
    testsupport::TheModemLink().Start();
    CCameraWnd camera;
    Prepare(&camera);
    for (INT32 alarm : {0, 1}) {
      SCOPED_TRACE(alarm);
      gAlarmstatus = alarm;
      testsupport::TheModemLink().Clear();
      Recorder r;
      CCameraOption menu(&camera, camera.mCommonImpl, &r);
      menu.PopCameraOption();
      menu.TimerExpirationRoutineA(0);
      const auto& sent = testsupport::TheModemLink().Sent();
      ASSERT_EQ(r.reports.size(), 1u);
      EXPECT_EQ(r.reports[0].event, ECameraOptionClosed);
      if (alarm != 0) {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].main, IPC_SEND_CMD_UI_EVENT);
        EXPECT_EQ(sent[0].sub, IPC_SEND_SUB_CMD_ALARM_RETURN);
        EXPECT_EQ(sent[0].payload, (std::vector<uint8_t>{0}));
        EXPECT_EQ(r.reports[0].sentBefore, 1u) << "the modem side hears first";
      } else {
        EXPECT_TRUE(sent.empty());
      }
      EXPECT_EQ(Click(menu, EKEYCENTER), EKeyNotConsumed);
    }
    gAlarmstatus = 0;
    // The link goes with this machine: later cases of the program run without one.
    testsupport::TheModemLink().SetLinkDown(true);
    flowControl = static_cast<CCriticalSection*>(nullptr);
  });
}

}  // namespace
