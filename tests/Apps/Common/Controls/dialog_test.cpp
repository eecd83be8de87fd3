// Dialog boxes and the dialog manager: line counts pick the layout; plain, timed, question and
// waiting dialogs report keys and time-outs as their kind says; system dialogs come from the
// table with their texts, sounds, soft keys and priorities and answer the application manager;
// application dialogs are refused while a system dialog is up, and their ids wrap modulo 128;
// a system dialog closing over the animated main menu stops or refreshes the overlay.

#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/font_scope.h"
#include "base/key_events.h"
#include "base/key.h"
#include "base/platform.h"
#include "base/superpage.h"
#include "tests/support/standin_window.h"
#include "platform/nucleus/testing/after_each_machine.h"
#include "VOZarod/src/movie_engine.h"
#include "tests/support/pcm_requests.h"
#include "tests/Apps/Common/Controls/control_board.h"
#include "tests/Apps/Common/Controls/controls_board.h"

namespace {

// The main menu's overlay counts as at power-on for each machine: a dialog that closes over the
// menu at the end of one machine leaves the overlay started, and the next machine's overlay
// start would then send nothing.
void ForgetMenuOverlay() {
  gTatStarted = 0;
  gAppDlgOpencnt = gSysDlgOpened = gPopupCnt = 0;
}
const bool kForgetsMenuOverlay = [] {
  nucleus::testing::AfterEachMachine(&ForgetMenuOverlay);
  return true;
}();

using controls_test::ControlBoard;

struct Told {
  DialogWndEvent event;
  INT16 op;
  INT32 id;
  UNSIGNED tick;
};

class Observer : public MDialogWndObserver {
 public:
  void HandleDialogWndEvent(DialogWndEvent e, INT16 op, INT32 id) override {
    told.push_back({e, op, id, NU_Retrieve_Clock()});
    // As the manager does: a dialog that closed is deleted while it reports.
    if (owned != nullptr && (e == EDlgWndClose || e == EDlgWndAutoClose)) {
      delete owned;
      owned = nullptr;
    }
  }
  std::vector<Told> told;
  CDialogBox* owned = nullptr;
};

rsEvent Key(INT16 button, UINT8 type = tkeyClick) {
  rsEvent e{};
  e.eventType = type;
  e.eventButtons = button;
  return e;
}


class DialogTest : public ControlBoard {
 protected:
  void StartInTask() override {
    ControlBoard::StartInTask();
    testsupport::PcmRequests::Start();
    // Window sounds play: the phone is active, not silent, in no call and no alarm.
    gLockStatus = 1;
    gProfileSet = 0;
    gCallStatus = 0;
    gAlarmstatus = 0;
    TheKey.Create();
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
    TheSuperPage.HallSensing = 0;
    gDialogManager = new CDialogManager();
    std::memset(&queue_, 0, sizeof queue_);
    manager_ = new CAppMsgTask();
    manager_->CreateCommandProc(&queue_, "AppQueue");
    theAppMsgTask = manager_;
  }

  // A key to the window, as the GUI event dispatcher sends it.
  static void Press(CDialogBox* dialog, rsEvent e) {
    MGrafixProc::ObtainUILock();
    TK_Send_Message(dialog->GetWindowHandle(), &e, 0);
    MGrafixProc::ReleaseUILock();
  }
  // The commands the manager's queue received: {main, sub, first payload byte}.
  std::vector<std::vector<UNSIGNED>> Posted() {
    std::vector<std::vector<UNSIGNED>> out;
    UNSIGNED w[kCommandMessageWords], size = 0;
    while (NU_Receive_From_Queue(manager_->GetAppQueue()->GetHandle(), w, kCommandMessageWords,
                                 &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      out.push_back({w[0], w[1], w[2] & 0xFF});
    }
    return out;
  }
  static std::u16string Text(const CDialogBox* d) { return d->mDlgStruct.mDlgText; }

  NU_QUEUE queue_;
  CAppMsgTask* manager_ = nullptr;
};

TEST_F(DialogTest, LineCountsPickTheLayout) {
  Run([&] {
    struct Simple {
      const char16_t* text;
      UINT32 index;
    };
    const Simple kSystem[] = {
        {u"Low battery", 0},
        {u"Bob\n\nSwitch screens", 2},
        {u"123456789012345678901234567890", 1},  // 30 characters wrap once
        {u"12345678901234567890123456789", 0},
        {u"a\nb\nc\nd\ne", 3},  // more than four lines use the four-line layout
    };
    for (const Simple& c : kSystem) {
      SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
      EXPECT_EQ(DlgSimpleLineIndex(c.text), c.index);
    }

    // Wrapped in SS_20d to 245 pixels: a line holds as many words as fit.
    const std::u16string word = u"Delete";
    INT32 perLine = 0;
    {
      CFontScope font(SS_20d);
      std::u16string line = word;
      while (TextWidth16(line.c_str(), 0, static_cast<INT32>(line.size())) <= 245) {
        ++perLine;
        line += u" " + word;
      }
    }
    ASSERT_GT(perLine, 1);
    const auto words = [&](INT32 n) {
      std::u16string s;
      for (INT32 i = 0; i < n; ++i) s += (i ? u" " : u"") + word;
      return s;
    };
    const struct {
      const char* name;
      std::u16string text;
      UINT32 index;
    } kApp[] = {
        {"empty", u"", 0},
        {"one full line", words(perLine), 0},
        {"one word more goes to a second line", words(perLine + 1), 1},
        {"three lines", words(2 * perLine + 1), 2},
        {"a line feed ends a line", word + u"\n" + word, 1},
        {"five lines use the four-line layout", words(4 * perLine + 1), 3},
        {"a word wider than the line stands alone", std::u16string(60, u'W') + u" a", 1},
    };
    for (const auto& c : kApp) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(DlgWrappedLineIndex(c.text.c_str(), 245), c.index);
    }

    // The layout of each line count, with soft keys and without.
    const struct {
      const char16_t* text;
      CmdBarType bar;
      CRect frame, text_rect, keys;
      IMAGE_INDEX picture;
    } kLayouts[] = {
        {u"Low battery", ECmdNone, CRect(5, 64, 310, 114), CRect(25, 91, 270, 46),
         CRect(5, 145, 310, 24), BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_01},
        {u"Bob\n\nSwitch screens", ECmdNone, CRect(5, 49, 310, 144), CRect(25, 71, 270, 92),
         CRect(5, 160, 310, 24), BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_02},
        {u"Delete\nthis\nfile?", ECmdYesNo, CRect(5, 49, 310, 144), CRect(25, 65, 270, 94),
         CRect(5, 160, 310, 24), BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_02},
        {u"a\nb\nc\nd", ECmdYesNo, CRect(5, 38, 310, 166), CRect(25, 46, 270, 121),
         CRect(5, 171, 310, 24), BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_04},
    };
    for (const auto& c : kLayouts) {
      SCOPED_TRACE(static_cast<int>(c.bar));
      CDialogBox box(nullptr, nullptr, nullptr);
      box.SetSysData(EDlgQuestion, c.bar, c.text, 1, 3);
      box.PrepareControl();
      const DlgRectStruct& l = box.Layout();
      for (const auto& [got, want] :
           {std::pair{l.mRectWnd, c.frame}, std::pair{l.mRectText, c.text_rect},
            std::pair{l.mRectCmd, c.keys}}) {
        EXPECT_EQ(got.GetRect().Xmin, want.GetRect().Xmin);
        EXPECT_EQ(got.GetRect().Ymin, want.GetRect().Ymin);
        EXPECT_EQ(got.GetRect().Xmax, want.GetRect().Xmax);
        EXPECT_EQ(got.GetRect().Ymax, want.GetRect().Ymax);
      }
      EXPECT_EQ(box.mDlgPicBg->mPicStruct->mImageIndex, c.picture);
      EXPECT_EQ(box.mDlgPicBg->GetPictureBoxHandle()->cRect.Ymin, c.frame.mYPos);
      EXPECT_EQ(box.GetControl(kDlgCmdBarId) != nullptr, c.bar != ECmdNone);
    }
  });
}

TEST_F(DialogTest, EachKindOfDialogReportsKeysAndTimeOutsAsItsKindSays) {
  enum Act { kWait, kClickCentre, kPressYes, kPressLeftOnWaiting };
  struct Case {
    const char* name;
    DialogType type;
    CmdBarType bar;
    Act act;
    std::vector<std::pair<DialogWndEvent, INT16>> told;
    UNSIGNED at;  // ticks after opening of the first report (time-outs)
  };
  const Case kCases[] = {
      {"a warning closes itself after its time",
       EDlgWarning,
       ECmdNone,
       kWait,
       {{EDlgWndAutoClose, 0}},
       2000},
      {"a click before then gives the same report",
       EDlgWarning,
       ECmdNone,
       kClickCentre,
       {{EDlgWndAutoClose, 0}},
       0},
      {"a timed question answers its key",
       EDlgQuestionTimelimit,
       ECmdYesNo,
       kPressYes,
       {{EDlgWndClose, EIDYES}},
       0},
      {"a timed question times out",
       EDlgQuestionTimelimit,
       ECmdYesNo,
       kWait,
       {{EDlgWndAutoClose, 0}},
       2000},
      {"a question without a time waits for its key", EDlgQuestion, ECmdYesNo, kWait, {}, 0},
      {"a waiting dialog reports every key and never times out",
       EDlgWaiting,
       ECmdNone,
       kPressLeftOnWaiting,
       {{EDlgWndReceivedKeyEvent, 0}, {EDlgWndReceivedKeyEvent, 0}},
       0},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Observer observer;
      auto* box = new CDialogBox(nullptr, &observer, nullptr);
      observer.owned = box;
      box->SetData(c.type, c.bar, u"Delete this file?", 7, 2000, EUMS_notconnect);
      MGrafixProc::ObtainUILock();
      box->PrepareControl();
      box->OpenDlg();
      MGrafixProc::ReleaseUILock();
      const UNSIGNED opened = NU_Retrieve_Clock();
      switch (c.act) {
        case kWait:
          break;
        case kClickCentre:
          Press(box, Key(EKEYCENTER));
          break;
        case kPressYes:
          Press(box, Key(EKEYLEFT));
          break;
        case kPressLeftOnWaiting:
          Press(box, Key(EKEYLEFT));
          Press(box, Key(EKEYRIGHT, tkeySweep));
          break;
      }
      NU_Sleep(2500);
      std::vector<std::pair<DialogWndEvent, INT16>> told;
      for (const Told& t : observer.told) {
        told.push_back({t.event, t.op});
        EXPECT_EQ(t.id, 7);
      }
      EXPECT_EQ(told, c.told);
      // The timer container delivers within a few of its 5-tick slot steps.
      if (c.at != 0 && !observer.told.empty()) {
        EXPECT_GE(observer.told[0].tick - opened, c.at);
        EXPECT_LT(observer.told[0].tick - opened, c.at + 5 * kTimerContainerSlots);
      }
      delete observer.owned;
    }
  });
}

TEST_F(DialogTest, AUsbWaitingDialogTogglesItsIconEveryHalfSecondWhileThePhoneIsActive) {
  Run([&] {
    Observer observer;
    CDialogBox box(nullptr, &observer, nullptr);
    box.SetData(EDlgWaiting, ECmdNone, u"Connected", 3, 0, EUMS_connect);
    MGrafixProc::ObtainUILock();
    box.PrepareControl();
    box.OpenDlg();
    MGrafixProc::ReleaseUILock();
    ASSERT_NE(box.mDbIconToggle, nullptr);
    EXPECT_EQ(box.mDbIconToggle->mToggleStruct->mState, 1);
    NU_Sleep(1010);
    EXPECT_EQ(observer.told.size(), 2u);
    EXPECT_EQ(box.mDbIconToggle->mToggleStruct->mState, 1) << "toggled twice";
    for (const Told& t : observer.told) EXPECT_EQ(t.event, EDlgWndUpdating);
    // The modem side has the display: only the timer goes on.
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);
    NU_Sleep(1000);
    EXPECT_EQ(observer.told.size(), 2u);
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
    NU_Sleep(500);
    EXPECT_EQ(observer.told.size(), 3u);
  });
}

TEST_F(DialogTest, LowBatteryShowsClosesItselfAndAnswersTheApplicationManager) {
  Run([&] {
    // The manager's card update dialog was put up and a system dialog took its place.
    manager_->mTflashConDlg = 99;
    MGrafixProc::ObtainUILock();
    EXPECT_EQ(gDialogManager->RequestSysDlg(SUB_CMD_BATT_LOW, nullptr), 1);
    EXPECT_EQ(gDialogManager->RequestSysDlg(SUB_CMD_BATT_LOW, nullptr), -1) << "already open";
    MGrafixProc::ReleaseUILock();
    CDialogBox* d = gDialogManager->SysDialog(EDLG_IPC_SEND_CMD_BATTERYLOW);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(d), u"Low battery");
    EXPECT_EQ(d->mTextLineCnt, 0u);
    EXPECT_EQ(gSysDlgOpened, TRUE);
    EXPECT_EQ(testsupport::PcmRequests::Played(), std::vector<IMAGE_INDEX>{BIN_SOUND_CP_LOW_BATTERY});
    EXPECT_EQ(DeskTop.wLast->data, d->GetWindowHandle()) << "on top";
    EXPECT_EQ(LcdRequests(), std::vector<UNSIGNED>{LCD_ON}) << "the panel wakes for it";

    NU_Sleep(2990);
    EXPECT_TRUE(Posted().empty());
    NU_Sleep(20);
    EXPECT_EQ(
        Posted(),
        (std::vector<std::vector<UNSIGNED>>{{CMD_DIALOG_RESPONSE_EVENT, SUB_CMD_BATT_LOW, 0}}));
    EXPECT_EQ(gDialogManager->SysDialog(EDLG_IPC_SEND_CMD_BATTERYLOW), nullptr);
    EXPECT_EQ(gSysDlgOpened, FALSE);
    // With the system dialog gone the manager shows its card update dialog again.
    EXPECT_NE(manager_->mTflashConDlg, 99);
    EXPECT_TRUE(gDialogManager->isOpendAPPDialog(static_cast<UINT16>(manager_->mTflashConDlg)));
  });
}

// Over the animated main menu the dialog is merged into the engine's frames: its close, by its
// own timer as by a key, must tell the engine, or the dialog's picture stays until the next key.
TEST_F(DialogTest, ASystemDialogClosingOverTheMainMenuStopsOrRefreshesTheOverlay) {
  struct Case {
    const char* name;
    bool byKey;
    INT32 popups;  // still shown over the menu after the dialog goes
    UINT32 sent;
  } const kCases[] = {
      {"its own timer, nothing left", false, 0, TAT_CMD_OVERAY_GRAFIX_STOP},
      {"a key, nothing left", true, 0, TAT_CMD_OVERAY_GRAFIX_STOP},
      {"its own timer, a popup still up", false, 1, TAT_CMD_OVERAY_GRAFIX_REFRESH},
  };
  Run([&] {
    controls_test::OpenMenuEngineQueue();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      gPopupCnt = c.popups;
      // As the application manager raises it over the menu.
      MGrafixProc::ObtainUILock();
      _TatMenuOverayStart();
      ASSERT_EQ(gDialogManager->RequestSysDlg(SUB_CMD_BATT_LOW, nullptr), 1);
      _TatMenuOverayRefresh();
      MGrafixProc::ReleaseUILock();
      EXPECT_EQ(controls_test::OverlayCommands(),
                (std::vector<UINT32>{TAT_CMD_OVERAY_GRAFIX_START, TAT_CMD_OVERAY_GRAFIX_REFRESH}));
      if (c.byKey) Press(gDialogManager->SysDialog(1), Key(EKEYCENTER));
      NU_Sleep(3200);
      EXPECT_EQ(gDialogManager->SysDialog(1), nullptr);
      EXPECT_EQ(controls_test::OverlayCommands(), std::vector<UINT32>{c.sent});
      EXPECT_EQ(gTatStarted, c.popups == 0 ? 0 : 1);
      Posted();
      gTatStarted = 0;
    }
    gPopupCnt = 0;
  });
}

TEST_F(DialogTest, AnAlarmWithSnoozeOffersOkAndSnoozeAndAnswersTheKey) {
  std::vector<UINT8> record(38, 0);
  const std::u16string kText = u"Wake up, time to go";  // longer than the record's 16
  for (size_t i = 0; i < 16; ++i) {
    record[2 * i] = static_cast<UINT8>(kText[i]);
    record[2 * i + 1] = 0;
  }
  struct Case {
    const char* name;
    UINT8 snooze;
    bool cameraTurned;
    CmdBarType bar;
  };
  const Case kCases[] = {
      {"snooze", 1, false, ECmdOkSnooze},
      {"no snooze", 0, false, ECmdOkOnlyL},
      {"camera running, hall sensor 1", 1, true, ECmdRotateOkSnooze},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      record[37] = c.snooze;
      NU_Set_Events(&evGrafixDefaultEvent, c.cameraTurned ? AppRunningBit(EAppCamera) : 0, NU_OR);
      TheSuperPage.HallSensing = c.cameraTurned ? 1 : 0;
      MGrafixProc::ObtainUILock();
      EXPECT_EQ(gDialogManager->RequestSysDlg(SUB_CMD_ALARM, record.data()),
                EDLG_IPC_SEND_CMD_ALARM);
      MGrafixProc::ReleaseUILock();
      NU_Set_Events(&evGrafixDefaultEvent, ~AppRunningBit(EAppCamera), NU_AND);
      CDialogBox* d = gDialogManager->SysDialog(EDLG_IPC_SEND_CMD_ALARM);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(Text(d), kText.substr(0, 16)) << "the text stops at 16 characters";
      EXPECT_EQ(d->mDlgStruct.mCmdType, c.bar);
      Press(d, Key(c.snooze ? EKEYRIGHT : EKEYLEFT));
      EXPECT_EQ(
          Posted(),
          (std::vector<std::vector<UNSIGNED>>{{CMD_DIALOG_RESPONSE_EVENT, SUB_CMD_ALARM,
                                               c.snooze ? UNSIGNED(EIDSNOOZE) : UNSIGNED(EIDOK)}}));
      EXPECT_FALSE(gDialogManager->isOpendSysDialogWidthSubCMD(SUB_CMD_ALARM));
    }
  });
}

TEST_F(DialogTest, SwitchScreensWaitsForItsCloseAndRefusesApplicationDialogsMeanwhile) {
  Run([&] {
    // The manager's card update dialog was put up and a system dialog took its place.
    manager_->mTflashConDlg = 99;
    MGrafixProc::ObtainUILock();
    EXPECT_EQ(gDialogManager->RequestSysDlg(SUB_CMD_FLIP_IT, nullptr), 8);
    MGrafixProc::ReleaseUILock();
    CDialogBox* d = gDialogManager->SysDialog(EDLG_IPC_SEND_CMD_FLIP_IT);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(d), u"Switch screens");
    EXPECT_EQ(testsupport::PcmRequests::Played(), std::vector<IMAGE_INDEX>{BIN_SOUND_COMMON_5_POPUP_SMS_1});
    Press(d, Key(EKEYCENTER));
    NU_Sleep(5000);
    EXPECT_TRUE(gDialogManager->isOpendSysDialogWidthSubCMD(SUB_CMD_FLIP_IT))
        << "neither keys nor time close it";
    EXPECT_TRUE(Posted().empty());

    // An application dialog is refused, and its caller is told so.
    Observer observer;
    MGrafixProc::ObtainUILock();
    const INT32 id = gDialogManager->RegisterAppDlg(&observer, EDlgWarning, ECmdNone, u"Saved",
                                                    1000, EUMS_notconnect);
    MGrafixProc::ReleaseUILock();
    EXPECT_EQ(id, -1);
    EXPECT_EQ(gAppDlgOpencnt, 0);

    MGrafixProc::ObtainUILock();
    gDialogManager->WaitSysDlgDelete(8);
    MGrafixProc::ReleaseUILock();
    EXPECT_FALSE(gDialogManager->isOpendSysDialogWidthSubCMD(SUB_CMD_FLIP_IT));
    EXPECT_TRUE(Posted().empty()) << "closed by id: no answer";
    EXPECT_NE(manager_->mTflashConDlg, 99);
    EXPECT_TRUE(gDialogManager->isOpendAPPDialog(static_cast<UINT16>(manager_->mTflashConDlg)));
    EXPECT_EQ(gDialogManager->SearchSysDialogIDWidthSubCMD(8), 64);
    EXPECT_EQ(gDialogManager->SearchSysDialogIDWidthSubCMD(7), -1);
  });
}

TEST_F(DialogTest, ASwitchTheModemSideNeverTakesIsGivenUpAfterItsBound) {
  Run([&] {
    for (UINT16 event : {SUB_CMD_FLIP_IT, SUB_CMD_FORMAT}) {
      SCOPED_TRACE(event);
      MGrafixProc::ObtainUILock();
      gDialogManager->RequestSysDlg(event, nullptr);
      MGrafixProc::ReleaseUILock();
      NU_Sleep(kScreenSwitchBoundMs - 100);
      EXPECT_TRUE(gDialogManager->isOpendSysDialogWidthSubCMD(event)) << "not before the bound";
      NU_Sleep(200);
      EXPECT_FALSE(gDialogManager->isOpendSysDialogWidthSubCMD(event)) << "never taken: given up";
      EXPECT_FALSE(gDialogManager->GetSysDialogFlag());
      EXPECT_TRUE(Posted().empty()) << "no dialog answer: the switch ends as the screen's return";
    }
  });
}

TEST_F(DialogTest, ASwitchTheModemSideTookWaitsWhileItHoldsTheScreen) {
  Run([&] {
    MGrafixProc::ObtainUILock();
    gDialogManager->RequestSysDlg(SUB_CMD_FLIP_IT, nullptr);
    MGrafixProc::ReleaseUILock();
    NU_Sleep(2000);
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);  // the modem side took the screen
    NU_Sleep(kScreenSwitchBoundMs + 2000);
    EXPECT_TRUE(gDialogManager->isOpendSysDialogWidthSubCMD(SUB_CMD_FLIP_IT))
        << "the modem side gives the screen back in its own time";
    // Back on this side and the dialog still up: the next bound ends it.
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
    NU_Sleep(kScreenSwitchBoundMs);
    EXPECT_FALSE(gDialogManager->isOpendSysDialogWidthSubCMD(SUB_CMD_FLIP_IT));
  });
}

TEST_F(DialogTest, ANewerSystemDialogIsPlacedByPriority) {
  Run([&] {
    controls_test::TestWnd application;  // priority 0, beneath every dialog
    MGrafixProc::ObtainUILock();
    gDialogManager->RequestSysDlg(SUB_CMD_BATT_LOW, nullptr);
    gDialogManager->RequestSysDlg(SUB_CMD_FLIP_IT, nullptr);
    TK_WINDOW battery = gDialogManager->SysDialog(1)->GetWindowHandle();
    TK_WINDOW flip = gDialogManager->SysDialog(8)->GetWindowHandle();
    EXPECT_EQ(DeskTop.wLast->data, flip) << "equal priorities: the newer on top";
    EXPECT_EQ(DeskTop.wLast->prev->data, battery);

    // A window of higher priority on top keeps its place; the newcomer goes beneath it, above
    // the first window it outranks or equals (the application's).
    gDialogManager->WaitSysDlgDelete(8);
    static_cast<CwExt*>(battery->wExt)->mPriority = EDlgPriority5;
    gDialogManager->RequestSysDlg(SUB_CMD_CALL_CONNECTED, nullptr);
    TK_WINDOW connected = gDialogManager->SysDialog(16)->GetWindowHandle();
    EXPECT_EQ(DeskTop.wLast->data, battery);
    EXPECT_EQ(DeskTop.wLast->prev->data, connected);
    EXPECT_EQ(DeskTop.wLast->prev->prev->data, application.GetWindowHandle());
    MGrafixProc::ReleaseUILock();
  });
}

TEST_F(DialogTest, ApplicationDialogIdsWrapModulo128AndReachOnlyTheirOwnApplication) {
  Run([&] {
    Observer observer;
    const auto reg = [&]() {
      MGrafixProc::ObtainUILock();
      const INT32 id = gDialogManager->RegisterAppDlg(&observer, EDlgQuestion, ECmdYesNo,
                                                      u"Delete?", 0, EUMS_notconnect);
      MGrafixProc::ReleaseUILock();
      return id;
    };
    CAppInterface::SetCurrentApp(EAppAlbum);
    EXPECT_EQ(reg(), 1) << "the first id after start-up";
    EXPECT_EQ(gAppDlgOpencnt, 1);
    EXPECT_EQ(testsupport::PcmRequests::Played(), std::vector<IMAGE_INDEX>{BIN_SOUND_COMMON_5_POPUP_SMS_1});
    gAppDlgID = 127;
    EXPECT_EQ(reg(), 0) << "after 127 comes 0";
    EXPECT_EQ(reg(), 2) << "1 is still registered";
    EXPECT_TRUE(gDialogManager->isOpendAPPDialog(2));

    // The user went on to another application: the dialog closes, its observer is not told.
    CAppInterface::SetCurrentApp(EAppMusicPlayer);
    CDialogBox* d =
        static_cast<CDlgNode*>(gDialogManager->mAppDlgNodeMgr.SearchNode(2)->mInstance)->AppDlg;
    Press(d, Key(EKEYLEFT));
    EXPECT_FALSE(gDialogManager->isOpendAPPDialog(2));
    EXPECT_TRUE(observer.told.empty());
    // Back in the album, its dialog answers it.
    CAppInterface::SetCurrentApp(EAppAlbum);
    d = static_cast<CDlgNode*>(gDialogManager->mAppDlgNodeMgr.SearchNode(0)->mInstance)->AppDlg;
    Press(d, Key(EKEYRIGHT));
    ASSERT_EQ(observer.told.size(), 1u);
    EXPECT_EQ(observer.told[0].event, EDlgWndClose);
    EXPECT_EQ(observer.told[0].op, EIDNO);
    EXPECT_EQ(gAppDlgOpencnt, 1);

    // Every id in use: refused rather than searched for ever.
    for (INT32 id = 0; id < MAX_ACTIVE_DIALOG_COUNT; ++id) {
      if (!gDialogManager->isOpendAPPDialog(static_cast<UINT16>(id))) {
        gDialogManager->mAppDlgNodeMgr.AddNode(
            new CNode(id, new CDlgNode{nullptr, nullptr, EAppAlbum}));
      }
    }
    EXPECT_EQ(reg(), -1);
    MGrafixProc::ObtainUILock();
    gDialogManager->DeleteAllAppDialog();
    MGrafixProc::ReleaseUILock();
    EXPECT_EQ(gDialogManager->mAppDlgNodeMgr.mRootNode, nullptr);
  });
}

// The application interface's dialog calls reach the one dialog manager: an application dialog
// registered, found open, deleted; a system dialog raised, flagged, deleted and waited for; all
// application dialogs at once. Before the manager exists they show nothing and answer 0.
TEST_F(DialogTest, TheApplicationInterfacesDialogCallsReachTheDialogManager) {
  Run([&] {
    Observer observer;
    MGrafixProc::ObtainUILock();
    CDialogManager* made = gDialogManager;
    gDialogManager = nullptr;
    EXPECT_EQ(CAppInterface::RegisterAppDlg(&observer, EDlgQuestion, ECmdYesNo, u"Delete?", 0, EUMS_notconnect), 0);
    EXPECT_EQ(CAppInterface::RequestSysDlg(SUB_CMD_BATT_LOW, nullptr), 0);
    EXPECT_FALSE(CAppInterface::GetDialogPopup());
    EXPECT_FALSE(CAppInterface::GetisOpendAppDlg(1));
    CAppInterface::DeleteAllAppDialog();
    gDialogManager = made;

    CAppInterface::SetCurrentApp(EAppAlbum);
    const INT32 id = CAppInterface::RegisterAppDlg(&observer, EDlgQuestion, ECmdYesNo, u"Delete?", 0, EUMS_notconnect);
    EXPECT_GT(id, 0);
    EXPECT_TRUE(CAppInterface::GetisOpendAppDlg(static_cast<UINT16>(id)));
    CAppInterface::RequestWaitingDlgDelete(id);
    EXPECT_FALSE(CAppInterface::GetisOpendAppDlg(static_cast<UINT16>(id)));

    const INT32 sys = CAppInterface::RequestSysDlg(SUB_CMD_BATT_LOW, nullptr);
    EXPECT_EQ(sys, 1);
    EXPECT_TRUE(CAppInterface::GetDialogPopup());
    CAppInterface::RequestSysDlgDelete(sys);
    EXPECT_EQ(gDialogManager->SysDialog(EDLG_IPC_SEND_CMD_BATTERYLOW), nullptr);

    for (int i = 0; i < 3; ++i) {
      CAppInterface::RegisterAppDlg(&observer, EDlgQuestion, ECmdYesNo, u"Delete?", 0, EUMS_notconnect);
    }
    EXPECT_EQ(gAppDlgOpencnt, 3);
    CAppInterface::DeleteAllAppDialog();
    EXPECT_EQ(gDialogManager->mAppDlgNodeMgr.mRootNode, nullptr);
    MGrafixProc::ReleaseUILock();
  });
}

}  // namespace

namespace {

TEST_F(DialogTest, TextsLongerThanTheBufferAreKeptToIt) {
  Run([&] {
    std::u16string kLong;
    while (kLong.size() < 400) kLong += u"ab ";
    MGrafixProc::ObtainUILock();
    gDialogManager->RequestSysDlg(SUB_CMD_CALL_CONNECTED, const_cast<char16_t*>(kLong.c_str()));
    Observer observer;
    CDialogBox box(nullptr, &observer, nullptr);
    box.SetData(EDlgQuestion, ECmdYesNo, kLong.c_str(), 5, 0, EUMS_notconnect);
    MGrafixProc::ReleaseUILock();
    const CDialogBox* sys = gDialogManager->SysDialog(16);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(Text(sys), kLong.substr(0, 255));
    EXPECT_EQ(sys->mTextLineCnt, 3u) << "the four-line layout";
    EXPECT_EQ(Text(&box), kLong.substr(0, 255));
    EXPECT_EQ(box.mTextLineCnt, 3u);
  });
}

}  // namespace
