// The popup window: its layout from title, soft keys and content; the keys' reports; the check
// list's marks; the count of popups up, which the main menu's overlay reads.

#include "Apps/Common/inc/popup_wnd.h"

#include <cstring>
#include <string>

#include "base/superpage.h"
#include "drivers/lcd/lcdc_task.h"

#include "tests/Apps/Common/Controls/controls_board.h"

namespace {

using controls_test::AppWnd;
using controls_test::ControlsBoard;

struct Report {
  PopupWndEvent event;
  INT32 index;
  void* data;
};

class Observer : public MPopupWndObserver {
 public:
  void HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) override {
    reports.push_back({aEvent, aItemIndex, aData});
  }
  std::vector<Report> reports;
};

class PopupTest : public ControlsBoard {
 protected:
  void StartInTask() override {
    ControlsBoard::StartInTask();
  }
  // Runs `body` with an application window made for the pop-ups to open over.
  void RunWithApp(const std::function<void(AppWnd&)>& body) {
    Run([&] {
      AppWnd app;
      app.Create();
      body(app);
    });
  }
  // A list of `rows` 22-pixel rows, placed as the callers place it; a check list's rows carry
  // their check box.
  static CListBox* List(CPopupWnd& popup, UINT32 rows, UINT32 items, bool check = false) {
    auto* list = new CListBox(&popup, &popup, nullptr);
    CListBoxInfo info;
    info.mWnd = popup.GetWindowHandle();
    info.mNumberOfListBoxItems = items;
    info.mNumberOfItemsPerPage = rows;
    info.mListBoxRect = CRect(3, popup.HasTitleBar() ? 49 : 17, 304, 22 * rows);
    info.mDrawingType = EPopupList;
    list->InitListBox(info, -1);
    static const char16_t* const kNames[] = {u"Off", u"Small", u"Large", u"One", u"Two",
                                             u"Three", u"Four", u"Five", u"Six", u"Seven"};
    for (UINT32 i = 0; i < items; ++i) {
      list->AddItem(kNames[i % 10], check ? EListText | EListCheckBox : EListText, nullptr, 0, i);
    }
    return list;
  }
};

TEST_F(PopupTest, TheLayoutFollowsTitleSoftKeysAndContent) {
  struct Case {
    const char* name;
    const char16_t* title;
    UINT32 cmdBar;
    UINT32 rows;  // 0: a spin control
    INT32 y, height;
    IMAGE_INDEX frame;
    INT32 frameHeight;
    INT32 barY;  // -1: no bar
  };
  const Case kCases[] = {
      {"titled three rows with Save/Cancel", u"Caption", ECmdSaveCancel, 3, 37, 166,
       BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_04, 166, 129},
      {"one row gets room for two", nullptr, ECmdNone, 1, 85, 70,
       BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_02, 144, -1},
      {"two rows hold as much as one", nullptr, ECmdNone, 2, 85, 70,
       BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_02, 144, -1},
      {"a spin control takes the four-row frame", u"Zoom", ECmdNone, 0, 44, 151,
       BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_03, 189, -1},
  };
  RunWithApp([&](AppWnd& app) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      CPopupWnd popup(&app, nullptr);
      popup.CreatePopupWnd(true, c.title, c.cmdBar);
      CListBox* list = c.rows != 0 ? List(popup, c.rows, 3) : nullptr;
      CSpinControl* spin = nullptr;
      if (c.rows == 0) {
        spin = new CSpinControl(&popup, nullptr);
        spin->SetData(CRect(80, 60, 15, 80), EPMPPlayerBrightnessSpinStyle);
        spin->SetInitValue(2);
      }
      popup.InitPopupWnd(list, spin, false);
      const rect r = popup.GetWindowHandle()->wRect;
      EXPECT_EQ(r.Xmin, 5);
      EXPECT_EQ(r.Xmax - r.Xmin, 310);
      EXPECT_EQ(r.Ymin, c.y);
      EXPECT_EQ(r.Ymax - r.Ymin, c.height);
      EXPECT_EQ(Shown(popup.mPopupBGPic), c.frame);
      EXPECT_EQ(popup.mPopupBGPic->mPicStruct->mHeight, c.frameHeight);
      EXPECT_EQ(Shown(popup.mBGPic), BMP_IMG_01_WIDGET_POPUP_BACKGROUND);
      if (c.barY < 0) {
        EXPECT_EQ(popup.mCommandBar, nullptr);
      } else {
        ASSERT_NE(popup.mCommandBar, nullptr);
        EXPECT_EQ(popup.mCommandBar->mRect.mXPos, 0);
        EXPECT_EQ(popup.mCommandBar->mRect.mYPos, c.barY);
      }
      EXPECT_FALSE(popup.IsHidden());
      popup.HideWindow();
      delete list;
      delete spin;
    }
  });
}

TEST_F(PopupTest, EachKeyGivesItsReportAndClosingKeysHideThePopup) {
  enum Content { kPick, kCheck, kSpin };
  struct Case {
    const char* name;
    Content content;
    rsEvent event;
    PopupWndEvent report;
    INT32 index;
    const char16_t* text;  // the pick list's item text, when reported
    bool hidden;
  };
  const Case kCases[] = {
      {"right cancels", kPick, Click(EKEYRIGHT), EPopupCancelAndClosed, -1, nullptr, true},
      {"down closes", kCheck, Click(EKEYDOWN), EPopupWndClosed, -1, nullptr, true},
      {"centre picks the focused row", kPick, Click(EKEYCENTER), EPopupSavedAndClosed, 1,
       u"Small", true},
      {"left saves the focused row", kPick, Click(EKEYLEFT), EPopupSavedAndClosed, 1, u"Small",
       true},
      {"left saves the spin value", kSpin, Click(EKEYLEFT), EPopupSavedAndClosed, 2, nullptr,
       true},
      {"a sweep up on the right strip raises the spin value", kSpin,
       Sweep(ESWEEPONRIGHT, ESWEEPDOWN2UP), EPopupItemValueChanged, 3, nullptr, false},
      {"the modem side's star cancels only in the flipped camera", kPick, Click(EKEYCPSTAR),
       EPopupWndClosed, -99, nullptr, false},
  };
  RunWithApp([&](AppWnd& app) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Observer observer;
      CPopupWnd popup(&app, &observer);
      popup.CreatePopupWnd(false, u"Title", ECmdNone);
      CListBox* list = nullptr;
      CSpinControl* spin = nullptr;
      if (c.content == kSpin) {
        spin = new CSpinControl(&popup, nullptr);
        spin->SetData(CRect(80, 60, 15, 80), EPMPPlayerBrightnessSpinStyle);
        spin->SetInitValue(2);
      } else {
        list = List(popup, 3, 3, c.content == kCheck);
        list->SetFocus(1);
      }
      popup.InitPopupWnd(list, spin, c.content == kCheck);
      rsEvent event = c.event;
      EXPECT_EQ(TK_Send_Message(popup.GetWindowHandle(), &event, 0), EKeyConsumed);
      if (c.index == -99) {
        EXPECT_TRUE(observer.reports.empty());
      } else {
        ASSERT_EQ(observer.reports.size(), 1u);
        EXPECT_EQ(observer.reports[0].event, c.report);
        EXPECT_EQ(observer.reports[0].index, c.index);
        if (c.text != nullptr) {
          EXPECT_EQ(std::u16string(static_cast<const char16_t*>(observer.reports[0].data)),
                    c.text);
        }
      }
      EXPECT_EQ(popup.IsHidden(), c.hidden);
      popup.HideWindow();
      delete list;
      delete spin;
    }
  });
}

TEST_F(PopupTest, ACheckListReportsEveryMarkedItemFourBitsApart) {
  struct Case {
    const char* name;
    UINT32 items;
    std::vector<UINT32> marked;
    std::vector<UINT32> mask;
  };
  const Case kCases[] = {
      {"items 0 and 2 of three", 3, {0, 2}, {0x101}},
      {"nothing marked", 4, {}, {0}},
      {"items past the eighth go on in a second word", 10, {1, 7, 9}, {0x10000010, 0x10}},
  };
  RunWithApp([&](AppWnd& app) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Observer observer;
      CPopupWnd popup(&app, &observer);
      popup.CreatePopupWnd(false, u"Title", ECmdSaveCancel);
      CListBox* list = List(popup, 4, c.items, true);
      popup.InitPopupWnd(list, nullptr, true);
      // Marks are set with the centre key on the focused row.
      for (UINT32 i : c.marked) {
        list->SetFocus(i);
        rsEvent centre = Click(EKEYCENTER);
        TK_Send_Message(popup.GetWindowHandle(), &centre, 0);
      }
      EXPECT_TRUE(observer.reports.empty()) << "the centre key marks, it does not close";
      rsEvent left = Click(EKEYLEFT);
      TK_Send_Message(popup.GetWindowHandle(), &left, 0);
      ASSERT_EQ(observer.reports.size(), 1u);
      EXPECT_EQ(observer.reports[0].event, EPopupSavedAndClosed);
      EXPECT_EQ(observer.reports[0].index, -1);
      const auto* words = static_cast<const UINT32*>(observer.reports[0].data);
      for (size_t w = 0; w < c.mask.size(); ++w) EXPECT_EQ(words[w], c.mask[w]) << "word " << w;
      EXPECT_TRUE(popup.IsHidden());
      delete list;
    }
  });
}

TEST_F(PopupTest, ThePopupCountFollowsThePopupsUpAndNeverGoesBelowZero) {
  RunWithApp([&](AppWnd& app) {
    auto* first = new CPopupWnd(&app, nullptr);
    first->CreatePopupWnd(false, nullptr, ECmdNone);
    CListBox* list = List(*first, 2, 2);
    first->InitPopupWnd(list, nullptr, false);
    EXPECT_EQ(gPopupCnt, 1);
    auto* second = new CPopupWnd(&app, nullptr);
    EXPECT_EQ(gPopupCnt, 1) << "a new popup leaves the count alone";
    second->CreatePopupWnd(false, nullptr, ECmdNone);
    EXPECT_EQ(gPopupCnt, 2);

    OverlayCommands();
    first->HideWindow();
    first->HideWindow();
    EXPECT_EQ(gPopupCnt, 1) << "hiding twice counts once";
    EXPECT_EQ(OverlayCommands(), std::vector<UINT32>{TAT_CMD_OVERAY_GRAFIX_REFRESH})
        << "the second popup keeps the overlay";
    first->UnHideWindow();
    EXPECT_EQ(gPopupCnt, 2);
    delete second;
    EXPECT_EQ(gPopupCnt, 1);
    OverlayCommands();
    first->HideWindow();
    EXPECT_EQ(gPopupCnt, 0);
    EXPECT_EQ(OverlayCommands(), std::vector<UINT32>{TAT_CMD_OVERAY_GRAFIX_STOP});
    delete list;  // the list's rows live in the popup's window
    delete first;
    EXPECT_EQ(gPopupCnt, 0);
  });
}

// In the camera, flipped shut, the phone's own keypad drives the popup and the soft keys turn
// with the phone; with the panel off a key only wakes it.
TEST_F(PopupTest, TheFlippedCameraUsesTheKeypadAndTurnsTheSoftKeys) {
  RunWithApp([&](AppWnd& app) {
    NU_Set_Events(&evGrafixDefaultEvent, 0x100000, NU_OR);
    TheSuperPage.HallSensing = 1;
    LcdStatus = LCD_ON;
    Observer observer;
    CPopupWnd popup(&app, &observer);
    popup.CreatePopupWnd(false, u"Size", ECmdSelectBack);
    CListBox* list = List(popup, 3, 3);
    list->SetFocus(2);
    popup.InitPopupWnd(list, nullptr, false);
    rsEvent on = Click(EKEYCPHALLSENSINGON);
    TK_Send_Message(popup.GetWindowHandle(), &on, 0);
    ASSERT_NE(popup.mCmdBar, nullptr);
    EXPECT_EQ(popup.mCmdBar->mCmdBarData[0].mImageIndex,
              BMP_IMG_01_WIDGET_WIDGET_SOFT_ROTATE_SELECT_L);
    rsEvent off = Click(EKEYCPHALLSENSINGOFF);
    TK_Send_Message(popup.GetWindowHandle(), &off, 0);
    EXPECT_EQ(popup.mCmdBar->mCmdBarData[0].mImageIndex, BMP_IMG_01_WIDGET_WIDGET_SOFT_SELECT);

    LcdStatus = LCD_OFF;
    rsEvent one = Click(EKEYCP1);
    TK_Send_Message(popup.GetWindowHandle(), &one, 0);
    EXPECT_TRUE(observer.reports.empty()) << "a key on a dark panel only wakes it";
    LcdStatus = LCD_ON;
    TK_Send_Message(popup.GetWindowHandle(), &one, 0);
    ASSERT_EQ(observer.reports.size(), 1u);
    EXPECT_EQ(observer.reports[0].event, EPopupSavedAndClosed);
    EXPECT_EQ(observer.reports[0].index, 2);

    NU_Set_Events(&evGrafixDefaultEvent, ~static_cast<UNSIGNED>(0x100000), NU_AND);
    TheSuperPage.HallSensing = 0;
    delete list;
  });
}

// The panel is asked to light on every key; the popup holds the UI lock, so it never waits
// for the LCD task's queue to have room.
TEST_F(PopupTest, AKeyPostsLcdOnWithoutWaitingForTheLcdTask) {
  Run([&] {
    static UNSIGNED storage[2];
    std::memset(LCDC_GetQueue(), 0, sizeof(NU_QUEUE));
    ASSERT_EQ(NU_Create_Queue(LCDC_GetQueue(), const_cast<CHAR*>("LCDCQ"), storage, 2,
                              NU_FIXED_SIZE, 1, NU_FIFO),
              NU_SUCCESS);
    AppWnd app;
    app.Create();
    Observer observer;
    CPopupWnd popup(&app, &observer);
    popup.CreatePopupWnd(false, nullptr, ECmdNone);
    CListBox* list = List(popup, 2, 2);
    popup.InitPopupWnd(list, nullptr, false);
    for (INT16 key : {EKEYUP, EKEYUP, EKEYUP}) {
      rsEvent e = Click(key);
      TK_Send_Message(popup.GetWindowHandle(), &e, 0);
    }
    UNSIGNED message = 0, size = 0;
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(NU_Receive_From_Queue(LCDC_GetQueue(), &message, 1, &size, NU_NO_SUSPEND),
                NU_SUCCESS);
      EXPECT_EQ(message, static_cast<UNSIGNED>(LCD_ON));
    }
    EXPECT_NE(NU_Receive_From_Queue(LCDC_GetQueue(), &message, 1, &size, NU_NO_SUSPEND),
              NU_SUCCESS)
        << "the third key found the queue full and went on";
    NU_Delete_Queue(LCDC_GetQueue());
    delete list;
  });
}

}  // namespace
