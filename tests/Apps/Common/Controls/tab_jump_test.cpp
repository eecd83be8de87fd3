// The tab header's background states and moves, with and without wrapping, and the jump
// menu's highlight round the six applications and its reports.

#include "Apps/Common/inc/jump_menu.h"
#include "Apps/Common/inc/tab_control.h"

#include "tests/Apps/Common/Controls/controls_board.h"

namespace {

using controls_test::AppWnd;
using controls_test::ControlsBoard;

class Tabs : public MTabObserver {
 public:
  void TabChanged(INT32 aIndex, bool) override { changes.push_back(aIndex); }
  std::vector<INT32> changes;
};

class Jumps : public MJumpMenuObserver {
 public:
  void JumpMenuKeyClicked(INT32 aApp) override { reports.push_back(aApp); }
  std::vector<INT32> reports;
};

class TabJumpTest : public ControlsBoard {};

char16_t kT0[] = u"Songs", kT1[] = u"Albums", kT2[] = u"Artists", kT3[] = u"Genres";
UNICHAR* kTitles[] = {kT0, kT1, kT2, kT3};

TEST_F(TabJumpTest, TabsShowTheirPlaceMoveByKeysAndWrapOnlyWhenAsked) {
  struct Step {
    INT16 key;
    UINT8 type;
    INT32 index;          // the tab after the key
    UINT8 state;          // the background's state after the key
    KeyEventConsumed answer;
    bool told;
  };
  struct Case {
    const char* name;
    INT32 items;
    bool rotate;
    UINT8 firstState;
    std::vector<Step> steps;
  };
  const Case kCases[] = {
      {"three tabs", 3, false, CTabControl::EFirstTab,
       {{EKEYLEFT, tkeyClick, 0, CTabControl::EFirstTab, EKeyConsumed, false},
        {EKEYRIGHT, tkeyClick, 1, CTabControl::EMiddleTab, EKeyConsumed, true},
        {EKEYRIGHT, tkeyClick, 2, CTabControl::ELastTab, EKeyConsumed, true},
        {EKEYRIGHT, tkeyClick, 2, CTabControl::ELastTab, EKeyConsumed, false},
        {EKEYLEFT, tkeyLongPressNHold, 1, CTabControl::EMiddleTab, EKeyNotConsumed, true},
        {EKEYUP, tkeyClick, 1, CTabControl::EMiddleTab, EKeyNotConsumed, false}}},
      {"four wrapping tabs", 4, true, CTabControl::EMiddleTab,
       {{EKEYLEFT, tkeyClick, 3, CTabControl::EMiddleTab, EKeyConsumed, true},
        {EKEYRIGHT, tkeyClick, 0, CTabControl::EMiddleTab, EKeyConsumed, true}}},
      {"a single tab", 1, false, CTabControl::ESingleTab,
       {{EKEYLEFT, tkeyClick, 0, CTabControl::ESingleTab, EKeyConsumed, false},
        {EKEYRIGHT, tkeyClick, 0, CTabControl::ESingleTab, EKeyConsumed, false}}},
  };
  Run([&] {
    AppWnd wnd;
    wnd.Create();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Tabs observer;
      CTabControl tabs(&wnd, &observer, c.rotate);
      tabs.SetData(CTabControlStruct{&wnd, c.items, kTitles, CRect()}, 0);
      tabs.PrepareControl();
      tabs.DrawControl();
      EXPECT_EQ(tabs.mTabBG->mMultToggleStruct->mCurrentIndexCount, c.firstState);
      EXPECT_EQ(std::u16string(tabs.mCtrl->title), u"Songs");
      for (const Step& s : c.steps) {
        SCOPED_TRACE(s.index);
        rsEvent e{};
        e.eventType = s.type;
        e.eventButtons = s.key;
        const size_t before = observer.changes.size();
        EXPECT_EQ(tabs.ControlProc(&e, 0, 0), s.answer);
        EXPECT_EQ(tabs.GetCurrentIndex(), s.index);
        EXPECT_EQ(tabs.mTabBG->mMultToggleStruct->mCurrentIndexCount, s.state);
        EXPECT_EQ(observer.changes.size(), before + (s.told ? 1 : 0));
        if (s.told) {
          EXPECT_EQ(observer.changes.back(), s.index);
        }
        EXPECT_EQ(std::u16string(tabs.mCtrl->title), kTitles[s.index]);
      }
      tabs.HideControl();
      rsEvent right = Click(EKEYRIGHT);
      EXPECT_EQ(tabs.ControlProc(&right, 0, 0), EKeyNotConsumed) << "hidden tabs take no key";
      tabs.SetCurrentTab(c.items - 1);
      tabs.DrawControl();
      EXPECT_EQ(std::u16string(tabs.mCtrl->title), kTitles[c.items - 1]);
    }
  });
}

TEST_F(TabJumpTest, TheJumpMenuWrapsRoundSixApplicationsAndReportsTheChosenOne) {
  struct Case {
    const char* name;
    INT16 from;
    rsEvent event;
    INT16 to;
    INT32 report;  // -2: none
    KeyEventConsumed answer;
  };
  const Case kCases[] = {
      {"left from the video player", EAppVideoPlayer, Click(EKEYLEFT), EAppSetting, -1,
       EKeyConsumed},
      {"right from the settings", EAppSetting, Click(EKEYRIGHT), EAppVideoPlayer, -1,
       EKeyConsumed},
      {"centre on the camera", EAppCamera, Click(EKEYCENTER), EAppCamera, EAppCamera,
       EKeyConsumed},
      {"a sweep", EAppAlbum, Sweep(ESWEEPONLEFT, ESWEEPUP2DOWN), EAppAlbum, -2, EKeyNotConsumed},
      {"a long press", EAppAlbum, [] {
         rsEvent e{};
         e.eventType = tkeyLongPressNHold;
         e.eventButtons = EKEYLEFT;
         return e;
       }(), EAppAlbum, -2, EKeyNotConsumed},
  };
  Run([&] {
    AppWnd wnd;
    wnd.Create();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Jumps observer;
      CJumpMenu menu(wnd.mWindow, nullptr, &wnd, &observer, container_, FALSE);
      menu.SetData(CRect(6, 15, 308, 44), static_cast<UINT16>(c.from));
      menu.PrepareControl();
      menu.DrawControl();
      EXPECT_EQ(menu.mArrowLeft->mToggleStruct->mState, 1) << "alone, the arrows start lit";
      EXPECT_EQ(menu.mArrowLeft->mPicStruct->mYPos, 32);
      rsEvent e = c.event;
      EXPECT_EQ(menu.ControlProc(&e, 0, 0), c.answer);
      EXPECT_EQ(menu.GetCurrentFocusedAppId(), c.to);
      EXPECT_EQ(menu.mPicMultiToggle->mMultToggleStruct->mCurrentIndexCount, c.to);
      if (c.report == -2) {
        EXPECT_TRUE(observer.reports.empty());
      } else {
        ASSERT_EQ(observer.reports.size(), 1u);
        EXPECT_EQ(observer.reports[0], c.report);
      }
    }
    CJumpMenu withList(wnd.mWindow, nullptr, &wnd, nullptr, container_, TRUE);
    withList.SetData(CRect(6, 147, 308, 44), EAppMusicPlayer);
    withList.PrepareControl();
    EXPECT_EQ(withList.mArrowRight->mToggleStruct->mState, 0) << "beside a list they start dark";
    EXPECT_EQ(withList.mArrowRight->mPicStruct->mXPos, 288);
    EXPECT_EQ(withList.mArrowRight->mPicStruct->mYPos, 163);
    EXPECT_EQ(Shown(withList.mPicMultiToggle), BMP_IMG_QUICK_MENU_K410_JUMPPOPUP_ICON_MUSIC);
  });
}

}  // namespace
