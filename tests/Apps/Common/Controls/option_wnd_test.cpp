// The option window: a selection reports the row and then the close; a jump asks the manager
// to switch applications, unless it is to the owner itself or the settings jump on a low
// battery; cancel keys and the idle time close without a selection.

#include "Apps/Common/inc/option_wnd.h"

#include <string>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "base/key.h"
#include "tests/Apps/Common/Controls/controls_board.h"

namespace {

using controls_test::AppWnd;
using controls_test::ControlsBoard;

struct Heard {
  OptionWndEvent event;
  INT32 index;
  std::u16string text;
  INT32 cmd;
  bool operator==(const Heard&) const = default;
};

class Owner : public MOptionWndObserver {
 public:
  void HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32, UNICHAR* aText,
                            UNICHAR*, INT32 aCmd) override {
    heard.push_back({aEvent, aParentIndex, aText != nullptr ? aText : u"", aCmd});
  }
  std::vector<Heard> heard;
};

class MainWnd : public AppWnd {
 public:
  void CommandProc(UNSIGNED aMain, UNSIGNED aSub, void*, UINT) override {
    commands.emplace_back(aMain, aSub);
  }
  std::vector<std::pair<UNSIGNED, UNSIGNED>> commands;
};

class OptionTest : public ControlsBoard {
 protected:
  void StartInTask() override {
    ControlsBoard::StartInTask();
    TheKey.Create();
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
    gLockStatus = 1;
    gDialogManager = new CDialogManager();
    // The manager's queue without its task: the switch requests stay in it for the test.
    theAppMsgTask = new CAppMsgTask();
    theAppMsgTask->CreateCommandProc(&app_queue_, "AppQueue");
    gTAConnStatus = 0;
    gBatteryLevel = 3;
    gExtBattConnStatus = 0;
    gExtBatteryLevel = 0;
  }
  static void Key(COptionWnd& w, rsEvent e) { TK_Send_Message(w.GetWindowHandle(), &e, 0); }
  static CListBox* Options(COptionWnd& w) {
    auto* list = new CListBox(&w, &w, nullptr);
    CListBoxInfo info;
    info.mWnd = w.GetWindowHandle();
    info.mNumberOfListBoxItems = 2;
    info.mNumberOfItemsPerPage = 5;
    info.mListBoxRect = CRect(6, 20, 308, 110);
    info.mDrawingType = EQuickmenuList;
    list->InitListBox(info, -1);
    list->AddItem(u"Delete", EListText, nullptr, 11, 0);
    list->AddItem(u"Details", EListText, nullptr, 12, 1);
    return list;
  }
  // The switch requests sent to the manager since the last look: {from, to} each.
  std::vector<std::vector<UINT8>> Jumps() {
    std::vector<std::vector<UINT8>> out;
    UNSIGNED r[8] = {}, size = 0;
    while (NU_Receive_From_Queue(&app_queue_, r, 8, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      EXPECT_EQ(r[0], CMD_APP_EVENT);
      EXPECT_EQ(r[1], SUB_CMD_APP_JUMP);
      EXPECT_EQ(size, 3u);
      const UINT8* bytes = reinterpret_cast<const UINT8*>(&r[2]);
      out.push_back({bytes[0], bytes[1]});
    }
    return out;
  }
  NU_QUEUE app_queue_{};
};

TEST_F(OptionTest, ASelectionReportsTheRowAndThenTheClose) {
  Run([&] {
    MainWnd main;
    main.Create();
    Owner owner;
    COptionWnd option(TRUE, TRUE, container_);
    option.CreateWindow(true, &main, EAppMusicPlayer, &owner);
    CListBox* list = Options(option);
    option.InitOptionWnd(list);
    EXPECT_EQ(Shown(option.mOptBGPic), BMP_IMG_QUICK_MENU_JUMPPOPUP_BG);
    EXPECT_EQ(option.mJumpMenu->mPicMultiToggle->mPicStruct->mYPos, 147);
    Key(option, Sweep(ESWEEPONLEFT, ESWEEPUP2DOWN));
    Key(option, Click(EKEYCENTER));
    const std::vector<Heard> expected = {{EOptionItemSelected, 1, u"Details", 12},
                                         {EOptionWndClosed, -1, u"", -1}};
    EXPECT_EQ(owner.heard, expected);
    EXPECT_TRUE(option.IsHidden());
    EXPECT_TRUE(Jumps().empty());

    // Shown again, a hidden-by-cancel window reports the cancel.
    option.UnHideWindow();
    EXPECT_FALSE(option.IsHidden());
    Key(option, Click(EKEYUP));
    EXPECT_EQ(owner.heard.back(), (Heard{EOptionWndCanceled, -1, u"", -1}));

    // Without an observer the row reaches the main window as a command.
    COptionWnd bare(TRUE, FALSE, container_);
    bare.CreateWindow(false, &main, EAppMusicPlayer, nullptr);
    CListBox* bareList = Options(bare);
    bare.InitOptionWnd(bareList);
    EXPECT_EQ(Shown(bare.mOptBGPic), BMP_IMG_QUICK_MENU_POPUP_BG);
    Key(bare, Click(EKEYCENTER));
    ASSERT_EQ(main.commands.size(), 1u);
    EXPECT_EQ(main.commands[0], std::make_pair(MASK_OPTION_PAGE, UNSIGNED{0}));
    delete list;
    delete bareList;
  });
}

TEST_F(OptionTest, AJumpAsksTheManagerToSwitchApplications) {
  struct Case {
    const char* name;
    UINT16 owner;
    bool lowBattery;
    std::vector<rsEvent> keys;
    std::vector<UINT8> jump;  // empty: no request
    OptionWndEvent closing;
    bool lowBatteryDialog;
  };
  const Case kCases[] = {
      {"music to album", EAppMusicPlayer, false, {Click(EKEYRIGHT), Click(EKEYCENTER)}, {1, 2},
       EOptionWndClosed, false},
      {"the owner's own icon", EAppAlbum, false, {Click(EKEYCENTER)}, {}, EOptionWndCanceled,
       false},
      {"settings on a low battery", EAppSetting, true, {Click(EKEYLEFT), Click(EKEYCENTER)}, {},
       EOptionWndCanceled, true},
      {"another application on a low battery", EAppCamera, true,
       {Click(EKEYLEFT), Click(EKEYCENTER)}, {4, 3}, EOptionWndClosed, false},
  };
  Run([&] {
    MainWnd main;
    main.Create();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Jumps();
      gBatteryLevel = c.lowBattery ? 0 : 3;
      Owner owner;
      COptionWnd option(FALSE, TRUE, container_);
      option.CreateWindow(true, &main, c.owner, &owner);
      option.InitOptionWnd(nullptr);
      EXPECT_EQ(Shown(option.mOptBGPic), BMP_IMG_QUICK_MENU_JUMPPOPUP_BG_S);
      for (const rsEvent& e : c.keys) Key(option, e);
      const std::vector<std::vector<UINT8>> jumps = Jumps();
      if (c.jump.empty()) {
        EXPECT_TRUE(jumps.empty());
      } else {
        ASSERT_EQ(jumps.size(), 1u);
        EXPECT_EQ(jumps[0], c.jump);
      }
      ASSERT_EQ(owner.heard.size(), 1u) << "a highlight move reports nothing to the owner";
      EXPECT_EQ(owner.heard[0].event, c.closing);
      EXPECT_TRUE(option.IsHidden());
      if (c.lowBatteryDialog) {
        ASSERT_EQ(gAppDlgOpencnt, 1);
        const CNode* node = gDialogManager->mAppDlgNodeMgr.mRootNode;
        ASSERT_NE(node, nullptr);
        const CDialogBox* dialog = static_cast<const CDlgNode*>(node->mInstance)->AppDlg;
        EXPECT_EQ(dialog->mDlgStruct.DialogType, EDlgWarning);
        EXPECT_FALSE(dialog->HasCmdBar());
        EXPECT_EQ(std::u16string(dialog->mDlgStruct.mDlgText), u"Low battery");
        NU_Sleep(1100);
        EXPECT_EQ(gAppDlgOpencnt, 0) << "shown for a second";
      } else {
        EXPECT_EQ(gAppDlgOpencnt, 0);
      }
    }
  });
}

TEST_F(OptionTest, TheWindowHidesAfterItsIdleTimeAndTheDocumentsOneTellsItsBar) {
  Run([&] {
    MainWnd main;
    main.Create();
    Owner owner;
    COptionWnd option(TRUE, FALSE, container_);
    option.CreateWindow(false, &main, EAppEbookViewer, &owner);
    option.ResetHideTime(4000);
    EXPECT_EQ(option.mHiddenInterval, 0u) << "only 3, 5, 7 and 10 seconds are offered";
    option.ResetHideTime(5000);
    CListBox* list = Options(option);
    option.InitOptionWnd(list);
    NU_Sleep(3000);
    Key(option, Sweep(ESWEEPONLEFT, ESWEEPUP2DOWN));
    NU_Sleep(4990);
    EXPECT_FALSE(option.IsHidden()) << "the key restarted the countdown";
    NU_Sleep(30);
    EXPECT_TRUE(option.IsHidden());
    const std::vector<Heard> expected = {{EOptionSysIndicator, -1, u"", -1},
                                         {EOptionWndCanceled, -1, u"", -1}};
    EXPECT_EQ(owner.heard, expected);
    delete list;
  });
}

}  // namespace
