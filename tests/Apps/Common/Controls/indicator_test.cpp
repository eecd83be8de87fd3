// The status indicator bar: the modem side's reports and the manager's status words decide
// each slot's picture; charging runs an animation whose frames depend on the level; message
// kinds, the card and Bluetooth show or hide their pictures; the window subscribes the bar's
// categories and only the window in front follows the reports.

#include "Apps/Common/inc/indicator.h"

#include <string>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "base/ipc_categories.h"
#include "tests/Apps/Common/Controls/controls_board.h"

namespace {

using controls_test::AppWnd;
using controls_test::ControlsBoard;

// Pictures of the players' set (a top-level window's).
constexpr IMAGE_INDEX kBatt[4] = {
    BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_VIDEOPLAYER_BATTERY_00,
    BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_VIDEOPLAYER_BATTERY_01,
    BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_VIDEOPLAYER_BATTERY_02,
    BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_VIDEOPLAYER_BATTERY_03};

class IndicatorTest : public ControlsBoard {
 protected:
  void StartInTask() override {
    ControlsBoard::StartInTask();
    gBatteryLevel = 3;
    gTAConnStatus = gExtBattConnStatus = gExtBatteryLevel = 0;
    gTflashIStatus = 0;
    gBTStsInfo = 0;
    for (bool& read : gMsgReadSts) read = true;
    gIndMainWndFlag = false;
  }
  // A modem-side report as the window's command procedure receives it.
  static void Report(CControlGrafixWnd& w, UNSIGNED main, UNSIGNED sub, UINT8 value) {
    w.CommandProc(main, sub, &value, 1);
  }
  static std::vector<IMAGE_INDEX> Frames(CIndicatorContainer* bar, UINT32 slot) {
    std::vector<IMAGE_INDEX> frames;
    if (bar->mSysIndicatorAnimation[slot] == nullptr) return frames;
    const CAnimationStruct* ani = bar->mSysIndicatorAnimation[slot]->mAnimationStruct;
    for (INT32 i = 0; i < 20 && ani->mImageIndex[i] != 0; ++i) frames.push_back(ani->mImageIndex[i]);
    return frames;
  }
};

TEST_F(IndicatorTest, ChargingAnimatesFromTheLevelAndStopsAtFullOrWithoutTheCharger) {
  struct Step {
    const char* name;
    void (*report)(CControlGrafixWnd&);
    std::vector<IMAGE_INDEX> frames;  // empty: a static picture
    IMAGE_INDEX picture;              // the static picture
    const char* line;
  };
  const Step kSteps[] = {
      {"charger in at level 2",
       [](CControlGrafixWnd& w) {
         gBatteryLevel = 2;
         gTAConnStatus = 1;
         Report(w, IPC_CMD_INFO, IPC_SUB_CMD_TA, 1);
       },
       {kBatt[2], kBatt[3]}, IMAGE_INDEX{}, "[Indicator] Battery Charging Start >> 2"},
      {"level 1 while charging",
       [](CControlGrafixWnd& w) { Report(w, IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL, 1); },
       {kBatt[1], kBatt[2], kBatt[3]}, IMAGE_INDEX{},
       "[Indicator] Battery Charging Level Down!! >> 1"},
      {"level 0 while charging",
       [](CControlGrafixWnd& w) { Report(w, IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL, 0); },
       {kBatt[0], kBatt[1], kBatt[2], kBatt[3]}, IMAGE_INDEX{},
       "[Indicator] Battery Charging Level Down!! >> 0"},
      {"full", [](CControlGrafixWnd& w) { Report(w, IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL, 10); },
       {}, kBatt[3], nullptr},
      {"full with an external battery attached still charges",
       [](CControlGrafixWnd& w) {
         gBatteryLevel = 10;
         gExtBattConnStatus = 1;
         gExtBatteryLevel = 2;
         Report(w, IPC_CMD_INFO, IPC_SUB_CMD_EXT_BATT, 1);
       },
       {kBatt[2], kBatt[3]}, IMAGE_INDEX{}, nullptr},
      {"charger out",
       [](CControlGrafixWnd& w) {
         gTAConnStatus = 0;
         gExtBattConnStatus = 0;
         gBatteryLevel = 2;
         Report(w, IPC_CMD_INFO, IPC_SUB_CMD_TA, 0);
       },
       {}, kBatt[2], "[Indicator] Removed TA Charger!! >> 2"},
      {"255 is no level and changes nothing",
       [](CControlGrafixWnd& w) { Report(w, IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL, 255); }, {},
       kBatt[2], nullptr},
  };
  Run([&] {
    AppWnd wnd(TRUE);
    wnd.Create();
    CIndicatorContainer* bar = wnd.GetSysIndicator();
    ASSERT_NE(bar, nullptr) << "auto-attached with the window";
    wnd.UpdateSysIndicator();
    EXPECT_EQ(Shown(bar->mSysIndicator[EBatteryIndicator]), kBatt[3]);
    EXPECT_EQ(bar->mSysIndicator[EBatteryIndicator]->mPicStruct->mXPos, 288);
    EXPECT_EQ(bar->mSysIndicator[EBatteryIndicator]->mPicStruct->mWidth, 28);
    for (const Step& s : kSteps) {
      SCOPED_TRACE(s.name);
      s.report(wnd);
      EXPECT_EQ(Frames(bar, EBatteryIndicator), s.frames);
      if (s.frames.empty()) {
        EXPECT_EQ(Shown(bar->mSysIndicator[EBatteryIndicator]), s.picture);
      } else {
        EXPECT_EQ(bar->mSysIndicator[EBatteryIndicator], nullptr) << "a slot has one or the other";
      }
      if (s.line != nullptr) {
        EXPECT_TRUE(HistoryHas(s.line));
      }
    }
    EXPECT_EQ(bar->mSysIndicator[EExtBatteryIndicator], nullptr)
        << "a detached external battery loses its slot";
    EXPECT_EQ(bar->mSysIndicatorAnimation[EExtBatteryIndicator], nullptr);
  });
}

TEST_F(IndicatorTest, TheFirstUnreadKindShowsAndEveryOtherSlotFollowsItsState) {
  struct Case {
    const char* name;
    std::vector<int> unread;
    INT8 kind;
    IMAGE_INDEX picture;
    bool visible;
  };
  const Case kCases[] = {
      {"an unread SMS", {2}, 2, BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_MSG_SMS_1, true},
      {"MMS before e-mail", {4, 0}, 0, BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_MSG_MMS_1,
       true},
      {"a WAP push", {6}, 6, BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_WAP_1, true},
      {"everything read", {}, 100, BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_WAP_1, false},
  };
  Run([&] {
    AppWnd wnd(TRUE);
    wnd.Create();
    CIndicatorContainer* bar = wnd.GetSysIndicator();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      for (bool& read : gMsgReadSts) read = true;
      for (int k : c.unread) gMsgReadSts[k] = false;
      const UINT8 report[2] = {static_cast<UINT8>(c.unread.empty() ? 6 : c.unread[0]), 0};
      wnd.CommandProc(IPC_CMD_UI_EVENT, IPC_SUB_CMD_MESSAGE, const_cast<UINT8*>(report), 2);
      EXPECT_EQ(bar->mMsgType, c.kind);
      EXPECT_EQ(Shown(bar->mSysIndicator[EMessageIndicator]), c.picture);
      EXPECT_EQ(Visible(bar->mSysIndicator[EMessageIndicator]), c.visible);
    }

    struct Slot {
      const char* name;
      UNSIGNED main, sub;
      UINT8 value;
      UINT32 slot;
      IMAGE_INDEX picture;  // 0: no picture at all
      bool visible;
    };
    const Slot kSlots[] = {
        {"Bluetooth off before any picture", IPC_CMD_INFO, IPC_SUB_CMD_BT_INFO, 0,
         ESyncnBTIndicator, IMAGE_INDEX{}, false},
        {"Bluetooth 5 is no state", IPC_CMD_INFO, IPC_SUB_CMD_BT_INFO, 5, ESyncnBTIndicator,
         IMAGE_INDEX{}, false},
        {"a headset", IPC_CMD_INFO, IPC_SUB_CMD_BT_INFO, 3, ESyncnBTIndicator,
         BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_BLUE_HEADSET, true},
        {"Bluetooth off hides it", IPC_CMD_INFO, IPC_SUB_CMD_BT_INFO, 0, ESyncnBTIndicator,
         BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_BLUE_HEADSET, false},
        {"no card before any picture", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_TFLASH, 0,
         ETFlashIndicator, IMAGE_INDEX{}, false},
        {"a card", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_TFLASH, 1, ETFlashIndicator,
         BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_MEMORY, true},
        {"card state 2 is no state", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_TFLASH, 2,
         ETFlashIndicator, BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_MEMORY, true},
        {"the card out", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_TFLASH, 0, ETFlashIndicator,
         BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_MEMORY, false},
    };
    for (const Slot& s : kSlots) {
      SCOPED_TRACE(s.name);
      Report(wnd, s.main, s.sub, s.value);
      EXPECT_EQ(Shown(bar->mSysIndicator[s.slot]), s.picture);
      EXPECT_EQ(Visible(bar->mSysIndicator[s.slot]), s.visible);
    }
    // A report without its byte changes nothing.
    wnd.CommandProc(IPC_CMD_INFO, IPC_SUB_CMD_BT_INFO, nullptr, 0);
    EXPECT_FALSE(Visible(bar->mSysIndicator[ESyncnBTIndicator]));
  });
}

TEST_F(IndicatorTest, EachIndicatorBitSubscribesItsCategoriesAndDetachRemovesThem) {
  struct Case {
    const char* name;
    INT32 bits;
    std::vector<std::string> pairs;  // "main, sub" as the agent logs them
  };
  const Case kCases[] = {
      {"battery", EINDICATOR_BATTERY, {"0x1, subCategory: 0x3", "0x1, subCategory: 0x2"}},
      {"external battery", EINDICATOR_EXTBATTERY,
       {"0x1, subCategory: 0xd", "0x1, subCategory: 0xc"}},
      {"messages", EINDICATOR_MESSAGE, {"0x2, subCategory: 0x4"}},
      {"memory card", EINDICATOR_TFLASH, {"0x8, subCategory: 0x6"}},
      {"Bluetooth", EINDICATOR_SYNC_BT, {"0x1, subCategory: 0xa"}},
      {"the reserved ones", EINDICATOR_3GP | EINDICATOR_RSSI | EINDICATOR_MUSICSTATUS |
                                EINDICATOR_TIME, {}},
  };
  const auto Logged = [&](const char* what) {
    std::vector<std::string> pairs;
    const std::string prefix = std::string("[MSEAgent] ") + what + " => mainCategory: ";
    for (const std::string& line : HistoryLines()) {
      if (line.rfind(prefix, 0) == 0) pairs.push_back(line.substr(prefix.size()));
    }
    return pairs;
  };
  Run([&] {
    AppWnd wnd(FALSE);
    wnd.Create();
    MSEAgent agent;
    CIndicatorContainer bar(&wnd, nullptr);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const size_t before = Logged("IPC Subscription").size();
      bar.Subscribe(&agent, c.bits);
      const std::vector<std::string> all = Logged("IPC Subscription");
      EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
                c.pairs);
    }

    // A window's bar serves the same set whatever the window asks for, and leaves with the
    // agent it came with.
    wnd.AttachSysIndicator(&agent, EINDICATOR_BATTERY, FALSE);
    EXPECT_EQ(wnd.GetSysIndicator()->GetData(), 0x81F);
    wnd.DetachSysIndicator(&agent);
    EXPECT_EQ(wnd.GetSysIndicator(), nullptr);
    EXPECT_EQ(Logged("IPC Un-Subscription").size(), 7u);
  });
}

TEST_F(IndicatorTest, OnlyTheWindowInFrontFollowsReportsAndAChildUsesTheListPictures) {
  Run([&] {
    AppWnd app(TRUE), child(TRUE);
    app.Create();
    app.UpdateSysIndicator();
    child.Create(&app);
    child.UpdateSysIndicator();
    EXPECT_EQ(Shown(child.GetSysIndicator()->mSysIndicator[EBatteryIndicator]),
              BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_VIDEOPLAYER_BATTERY_03);
    gBatteryLevel = 1;
    Report(app, IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL, 1);
    EXPECT_EQ(Shown(app.GetSysIndicator()->mSysIndicator[EBatteryIndicator]), kBatt[3])
        << "a window under its child ignores the report";
    Report(child, IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL, 1);
    EXPECT_EQ(Shown(child.GetSysIndicator()->mSysIndicator[EBatteryIndicator]),
              BMP_IMG_SYSTEM_INDICATOR_02_LIST_INDICATOR02_INDI_VIDEOPLAYER_BATTERY_01);
    gBatteryLevel = 0;
    Report(app, IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL, 0);
    EXPECT_EQ(Shown(app.GetSysIndicator()->mSysIndicator[EBatteryIndicator]), kBatt[0])
        << "unless the battery is low";
    gBatteryLevel = 2;
    child.HideWindow();
    EXPECT_EQ(Shown(app.GetSysIndicator()->mSysIndicator[EBatteryIndicator]), kBatt[2])
        << "the child going away refreshes the bar it uncovers";
    child.CloseWindow(FALSE);
  });
}

}  // namespace
