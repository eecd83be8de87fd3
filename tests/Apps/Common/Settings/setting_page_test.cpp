// The settings page and its setting handlers on the real settings tables: the handler base's
// reports, each row's popup with the stored value marked and focused (the On/Off rows focus the
// other value), saving from the popup into the table column (read back by the sqlite3 tool),
// the camcorder in save mode 0, the storage row without a memory card, the page's rows after a
// save, and the page's closing: down key, time-out at 3000 ms unless a popup or dialog is up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_board.h"

namespace {

using namespace settings_test;
using tablestest::Q;
using tablestest::Sql;

// A handler whose popup is the test: it records what the base asks of it.
class RecordingHandler : public CSettingHandlerBase {
 public:
  using CSettingHandlerBase::CSettingHandlerBase;
  void DoNextOperation(UINT32 aTab, UINT32 aRow) override { calls.push_back("next " + std::to_string(aTab) + " " + std::to_string(aRow)); }
  void DoRefreshItem(INT32 aParent, INT32 aChild) override {
    calls.push_back("refresh " + std::to_string(aParent) + " " + std::to_string(aChild));
  }
  std::vector<std::string> calls;
};

class PageObserver : public MSettingHandlerObserver {
 public:
  void HandleSettingHandlerEvent(SettingPageEvent aEvent, INT32 aParent, INT32 aChild) override {
    calls->push_back("page " + std::to_string(aEvent) + " " + std::to_string(aParent) + " " + std::to_string(aChild));
  }
  std::vector<std::string>* calls = nullptr;
};

using SettingPageTest = SettingsBoard;

TEST_F(SettingPageTest, TheHandlerBaseStoresBeforeItTellsThePage) {
  struct Case {
    PopupWndEvent event;
    INT32 item;
    std::vector<std::string> calls;
  };
  // The page's list has its focus on row 1.
  const std::vector<Case> cases = {
      {EPopupWndClosed, 0, {"page 5 -1 -1"}},
      {EPopupItemValueChanged, 2, {"page 0 1 2"}},
      {EPopupContextSaved, 2, {"refresh 1 2", "page 1 -1 -1"}},
      {EPopupSavedAndClosed, 2, {"refresh 1 2", "page 2 1 2"}},
      {EPopupCancelAndClosed, 2, {"page 3 -1 -1"}},
  };
  RunPage([&] {
    OwnerWnd owner;
    CListBox list(&owner, nullptr, nullptr);
    CListBoxInfo info;
    info.mWnd = owner.GetWindowHandle();
    info.mNumberOfItemsPerPage = 3;
    info.mListBoxRect = CRect(0, 72, 320, 156);
    info.mDrawingType = ESettingList;
    list.InitListBox(info, -1);
    for (UINT32 i = 0; i < 3; ++i) list.AddItem(u"Row", EListText, nullptr, 0, i);
    list.SetFocus(1);
    for (const Case& c : cases) {
      PageObserver page;
      RecordingHandler handler(&owner, &page);
      page.calls = &handler.calls;
      handler.SetListBox(&list);
      handler.HandlePopupWndEvent(c.event, c.item, nullptr);
      EXPECT_EQ(handler.calls, c.calls) << c.event;
    }
    // Without a list the row is -1; without an observer nothing is told.
    RecordingHandler alone(&owner, nullptr);
    alone.HandlePopupWndEvent(EPopupSavedAndClosed, 1, nullptr);
    EXPECT_EQ(alone.calls, (std::vector<std::string>{"refresh -1 1"}));
    // Without a popup the keys are consumed and go nowhere; a row choice opens it.
    rsEvent key = KeyEvent(tkeyClick, EKEYCENTER);
    EXPECT_EQ(alone.GrafixWndProc(owner.GetWindowHandle(), &key, 0), EKeyConsumed);
    alone.ParentItemSelected(0, 4);
    EXPECT_EQ(alone.calls.back(), "next 0 4");
  });
}

TEST_F(SettingPageTest, EachRowsPopupOffersItsChoicesWithTheStoredValueMarked) {
  struct Case {
    AppId app;
    INT32 row;
    const char* set;  // the stored value's statement, or ""
    int card;
    std::vector<std::u16string> rows;
    INT32 focus;   // -1: none
    INT32 marked;  // -1: none
  };
  const std::vector<Case> cases = {
      {EAppVideoPlayer, 0, "UPDATE VideoSetting SET RepeatMode=2", 0, {u"Off", u"Repeat once", u"Repeat all"}, 2, 2},
      {EAppVideoPlayer, 2, "", 0, {u"3 seconds", u"5 seconds", u"7 seconds", u"10 seconds"}, 1, 1},
      // Two-row On/Off choices put the focus on the value the user would change to.
      {EAppMusicPlayer, 1, "UPDATE MusicSetting SET Shuffle=0", 0, {u"On", u"Off"}, 1, 0},
      {EAppMusicPlayer, 2, "UPDATE MusicSetting SET MOverrides=1", 0, {u"On", u"Off"}, 0, 1},
      {EAppEbookViewer, 2, "UPDATE FileViewerSetting SET MapOn=0", 0, {u"On", u"Off"}, 1, 0},
      {EAppCamera, 4, "UPDATE CameraSetting SET ZoomSound=1", 0, {u"On", u"Off"}, 0, 1},
      // Not an On/Off row although it has two rows.
      {EAppCamera, 1, "UPDATE CameraSetting SET Exposure=1", 0, {u"Center-Weighted", u"Spot"}, 1, 1},
      // A value outside the list has no focus and no mark.
      {EAppCamera, 0, "UPDATE CameraSetting SET Quality=9", 0, {u"Superfine", u"Fine", u"Normal", u"Economy"}, -1, -1},
      // The storage row offers the card only while one is present.
      {EAppCamera, 6, "UPDATE CameraSetting SET Storage=1", 1, {u"My photos", u"Memory card"}, 1, 1},
      {EAppCamera, 6, "UPDATE CameraSetting SET Storage=1", 0, {u"My photos"}, 0, 0},
      {EAppCamcorder, 0, "UPDATE CamcorderOption SET RecordingMode=0", 0, {u"Economy"}, 0, 0},
      {EAppCamcorder, 0, "UPDATE CamcorderOption SET RecordingMode=3", 0, {u"Fine", u"Normal", u"Economy"}, 0, 0},
  };
  RunPage([&] {
    OwnerWnd owner;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.set);
      if (*c.set != 0) Sql(c.set);
      gTflashStatus = c.card;
      CSettingPage page(&owner, &owner, nullptr);
      ASSERT_EQ(page.CreateSettingWnd(c.app), 0);
      page.InitSettingPage(TRUE);
      auto* handler = static_cast<CSettingHandlerRows*>(page.mSettingHandler);
      handler->ParentItemSelected(0, static_cast<UINT32>(c.row));
      ASSERT_NE(handler->mPopupListBox, nullptr);
      EXPECT_TRUE(page.mPopupOpened);
      EXPECT_TRUE(handler->mPopupOpended);
      CListBox* list = handler->mPopupListBox;
      std::vector<std::u16string> rows;
      for (UINT32 i = 0; i < list->GetListBoxItemCount(); ++i) rows.push_back(Str(list->GetItemText(i)));
      EXPECT_EQ(rows, c.rows);
      const std::vector<UINT32> marked = list->GetFrontSelectedItemIndexVector();
      if (c.marked < 0) {
        EXPECT_TRUE(marked.empty());
      } else {
        EXPECT_EQ(marked, std::vector<UINT32>{static_cast<UINT32>(c.marked)});
        EXPECT_EQ(static_cast<INT32>(list->GetFocusedIndex()), c.focus);
      }
    }
    // Without a card a stored card went back to the phone when its row opened.
    EXPECT_EQ(Q("SELECT Storage FROM CameraSetting"), "0\n");
    // Rows of another tab, and rows past the end, open nothing.
    CSettingPage page(&owner, &owner, nullptr);
    page.CreateSettingWnd(EAppVideoPlayer);
    page.InitSettingPage(TRUE);
    page.mSettingHandler->ParentItemSelected(1, 0);
    page.mSettingHandler->ParentItemSelected(0, 5);
    EXPECT_EQ(page.mSettingHandler->mPopupWnd, nullptr);
    EXPECT_FALSE(page.mPopupOpened);
    // Applications without a page build nothing.
    CSettingPage none(&owner, &owner, nullptr);
    EXPECT_EQ(none.CreateSettingWnd(EAppSetting), 1);
    EXPECT_EQ(none.GetWindowHandle(), nullptr);
  });
}

TEST_F(SettingPageTest, SavingInThePopupWritesTheColumnAndTheRowShowsIt) {
  struct Case {
    AppId app;
    INT32 row;
    INT32 item;  // the popup's row, or the spin's level
    const char* before;
    const char* column;  // table.column as the sqlite3 tool reads it
    const char* stored;
    std::u16string shown;
  };
  const std::vector<Case> cases = {
      {EAppVideoPlayer, 0, 2, "", "VideoSetting.RepeatMode", "2", u"Repeat all"},
      {EAppVideoPlayer, 3, 3, "", "VideoSetting.DisplayBrightness", "3", u"60%"},
      {EAppAlbum, 0, 1, "", "AlbumSetting.Brightness", "1", u"20%"},
      {EAppMusicPlayer, 3, 4, "", "MusicSetting.EQ", "4", u"Bass"},
      {EAppEbookViewer, 3, 1, "", "FileViewerSetting.Controller", "1", u"Off"},
      {EAppCamera, 3, 3, "", "CameraSetting.ShutterSound", "3", u"None"},
      // In save mode 0 the only row stores Economy.
      {EAppCamcorder, 0, 0, "UPDATE CamcorderOption SET RecordingMode=0", "CamcorderSetting.Quality", "2", u"Economy"},
  };
  RunPage([&] {
    OwnerWnd owner;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.column);
      if (*c.before != 0) Sql(c.before);
      CSettingPage page(&owner, &owner, nullptr);
      page.CreateSettingWnd(c.app);
      page.InitSettingPage(TRUE);
      CListBox* rows = page.mSettingListBoxVector[0];
      rows->SetFocus(static_cast<UINT32>(c.row));
      page.ListBoxKeyClicked(EListBoxItemSelected, c.row, -1, nullptr, nullptr, 0, 0);
      ASSERT_NE(page.mSettingHandler->mPopupWnd, nullptr);
      owner.reports.clear();
      page.mSettingHandler->HandlePopupWndEvent(EPopupSavedAndClosed, c.item, nullptr);
      EXPECT_FALSE(page.mPopupOpened);
      EXPECT_EQ(owner.reports, (std::vector<OwnerWnd::Report>{{ESettingPopupSavedAndClosed, 0, c.row, c.item, false}}));
      // The rows are built again with the new value, the focus on the changed row.
      rows = page.mSettingListBoxVector[0];
      EXPECT_EQ(Str(rows->GetItemSubText(static_cast<UINT32>(c.row))), c.shown);
      EXPECT_EQ(page.mCurrentIndex, static_cast<UINT32>(c.row));
    }
    // Cancelling stores nothing.
    CSettingPage page(&owner, &owner, nullptr);
    page.CreateSettingWnd(EAppVideoPlayer);
    page.InitSettingPage(TRUE);
    page.ListBoxKeyClicked(EListBoxItemSelected, 0, -1, nullptr, nullptr, 0, 0);
    page.mSettingHandler->HandlePopupWndEvent(EPopupCancelAndClosed, -1, nullptr);
    EXPECT_FALSE(page.mPopupOpened);
    EXPECT_EQ(Q("SELECT RepeatMode FROM VideoSetting"), "2\n");
  });
  std::string select, expected;
  for (const Case& c : cases) {
    const std::string column(c.column);
    const size_t dot = column.find('.');
    select += (select.empty() ? "" : " UNION ALL ") + std::string("SELECT ") + column.substr(dot + 1) + " FROM " +
              column.substr(0, dot);
    expected += std::string(c.stored) + "\n";
  }
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"" + select + "\""), expected);
}

TEST_F(SettingPageTest, APageClosesOnItsKeysOnceAndByItselfAfterThreeSeconds) {
  RunPage([&] {
    OwnerWnd owner;
    struct KeyCase {
      const char* name;
      AppId app;
      rsEvent key;
      bool inSettingsApp;
      bool hidden;
      bool closed;
    };
    const KeyCase keyCases[] = {
        {"down key", EAppVideoPlayer, KeyEvent(tkeyClick, EKEYDOWN), false, true, true},
        {"sweep to the right on the top strip", EAppMusicPlayer,
         KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPNORMAL, ESWEEPLEFT2RIGHT), false, true, true},
        {"the same sweep inside the settings application", EAppMusicPlayer,
         KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPNORMAL, ESWEEPLEFT2RIGHT), true, false, false},
        {"a sweep to the left", EAppAlbum, KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPFAST, ESWEEPRIGHT2LEFT), false,
         false, false},
        // The camera's own window hides its page.
        {"camera's down key", EAppCamera, KeyEvent(tkeyClick, EKEYDOWN), false, false, true},
    };
    for (const KeyCase& c : keyCases) {
      SCOPED_TRACE(c.name);
      owner.reports.clear();
      CAppInterface::SetCurrentApp(static_cast<UINT8>(c.inSettingsApp ? EAppSetting : c.app));
      CSettingPage page(&owner, &owner, nullptr);
      page.CreateSettingWnd(c.app);
      page.InitSettingPage(TRUE);
      rsEvent key = c.key;
      page.GrafixWndProc(page.GetWindowHandle(), &key, 0);
      // A second closing key is ignored.
      page.GrafixWndProc(page.GetWindowHandle(), &key, 0);
      EXPECT_EQ(page.IsHidden(), c.hidden);
      std::vector<OwnerWnd::Report> expected = {{ESettingWndOpened, -1, -1, -1, false}};
      if (c.closed) expected.push_back({ESettingWndClosed, -1, -1, -1, true});
      EXPECT_EQ(owner.reports, expected);
      if (c.hidden) {
        page.UnHideWindow();
        EXPECT_FALSE(page.IsHidden());
        EXPECT_FALSE(page.mKeyBlocking);
      }
    }
    CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppVideoPlayer));
    struct Case {
      const char* name;
      AppId app;
      int hold;  // 1 popup up, 2 application dialog, 3 system dialog
      bool keyAt2s;
      bool hiddenAt3100;
      bool hiddenAt5100;
    };
    const Case cases[] = {
        {"untouched", EAppVideoPlayer, 0, false, true, true},
        {"a key restarts the 3 s", EAppVideoPlayer, 0, true, false, true},
        {"a popup is up", EAppVideoPlayer, 1, false, false, false},
        {"an application dialog", EAppMusicPlayer, 2, false, false, false},
        {"a system dialog", EAppAlbum, 3, false, false, false},
        // The camera's own window hides its page: the page only blocks its keys.
        {"camera", EAppCamera, 0, false, false, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      owner.reports.clear();
      CSettingPage page(&owner, &owner, theTContainer != nullptr ? theTContainer : mMainTContainer);
      page.CreateSettingWnd(c.app);
      page.InitSettingPage(FALSE);
      if (c.hold == 1) page.ListBoxKeyClicked(EListBoxItemSelected, 0, -1, nullptr, nullptr, 0, 0);
      if (c.hold == 2) gAppDlgOpencnt = 1;
      if (c.hold == 3) gSysDlgOpened = 1;
      NU_Sleep(2000);
      if (c.keyAt2s) {
        rsEvent key = KeyEvent(tkeyClick, EKEYLEFT);
        page.GrafixWndProc(page.GetWindowHandle(), &key, 0);
      }
      NU_Sleep(1100);
      EXPECT_EQ(page.IsHidden(), c.hiddenAt3100);
      NU_Sleep(2000);
      EXPECT_EQ(page.IsHidden(), c.hiddenAt5100);
      const bool closed = !owner.reports.empty() && owner.reports.back().event == ESettingWndClosed;
      EXPECT_EQ(closed, c.hiddenAt5100 || c.app == EAppCamera);
      EXPECT_EQ(page.Get_SettingExitKeyBlock() == TRUE, c.app == EAppCamera);
      gAppDlgOpencnt = 0;
      gSysDlgOpened = 0;
    }
  });
}

}  // namespace
