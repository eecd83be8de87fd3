// The series' grid, its single-picture view and name line, and its multiple-delete window on a
// running window system, without files:
// the grid's delete popup, the check-box grid of a series (the select-all item first, every
// picture checked), what Left asks with and without pictures checked and in the keypad mode,
// the "Locked items" answer, and the window's end given back to the grid.

#include <string>

#include "Apps/Camera/inc/CameraMultiDeleteWnd.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/command_bar.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "base/key_events.h"
#include "Apps/Common/inc/text_table.h"
#include "base/Settings/setting_manager.h"
#include "base/base/superpage.h"
#include "base/ipc_categories.h"
#include "tests/Apps/Camera/window/camera_window_board.h"
#include "tests/support/mutate.h"

namespace {

using camera_test::Wide;

class CameraMultiDeleteTest : public camera_test::CameraWindowBoard {
 protected:
  struct Dialog {
    std::u16string text;
    int bar = -1;
  };
  // The newest application dialog.
  static Dialog LastDialog() {
    Dialog d;
    CNode* n = gDialogManager->mAppDlgNodeMgr.GetFirstNode();
    for (bool more = n != nullptr; more; more = gDialogManager->mAppDlgNodeMgr.GetNextNode(n)) {
      auto* record = static_cast<CDlgNode*>(n->mInstance);
      d = {std::u16string(reinterpret_cast<const char16_t*>(record->AppDlg->mDlgStruct.mDlgText)),
           record->AppDlg->mDlgStruct.mCmdType};
    }
    return d;
  }
  static void Key(CCameraPostExpWnd* post, INT16 key) {
    rsEvent e{};
    e.eventType = tkeyClick;
    e.eventButtons = key;
    post->GrafixWndCommandProc(post->GetWindowHandle(), &e, 0);
  }
  static void PopupAnswer(CCameraPostExpWnd* post, PopupWndEvent event, INT32 index) {
    CamPostPopupReport r{static_cast<UINT32>(event), index, 0};
    post->CommandProc(ECMD_MAIN_CAMERA_POST_MUI, ECMD_HANDLE_POPUPWND, &r, sizeof r);
  }
  static void DialogAnswer(CCameraPostExpWnd* post, DialogWndEvent event, INT16 op) {
    CamPostDialogReport r{static_cast<UINT8>(event), 0, op, 0};
    post->CommandProc(ECMD_MAIN_CAMERA_POST_MUI, ECMD_HANDLE_DIALOGWND, &r, sizeof r);
  }
  // A post view showing the grid of a series of aCount pictures named Photo_000N.jpg.
  static CCameraPostExpWnd* SeriesView(CCameraWnd* camera, int aCount) {
    auto* post = OpenPostView(camera);
    post->UnHideWindow(false);
    post->InitGridWnd(post, nullptr, FALSE, ENoDeleteMode, GMULTISHOT);
    for (int i = 0; i < aCount; ++i) {
      CGridItem item{};
      const std::u16string name = u"Photo_000" + std::u16string(1, static_cast<char16_t>(u'1' + i)) + u".jpg";
      item.mImagePath = new UNICHAR[512]();
      std::copy(name.begin(), name.end(), item.mImagePath);
      item.mGridItemType = EThumbnail | ELockImage;
      item.mOriginalItemIndex = i;
      post->Grid()->AddItem(item);
    }
    post->Grid()->DrawGrid();
    post->SetShotMode(GMULTISHOT);
    post->SetMultiCountNum(static_cast<UINT8>(aCount));
    return post;
  }
};

TEST_F(CameraMultiDeleteTest, MultipleOpensTheCheckedSeriesAndLeftAsksAsTheMomentWants) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    CCameraPostExpWnd* post = SeriesView(&camera, 6);

    // Right over the grid asks which pictures: "Selected", "Multiple", "All".
    Key(post, EKEYRIGHT);
    ASSERT_NE(post->Popup(), nullptr);
    EXPECT_EQ(post->PopupType(), ECamMultiDeletePopup);
    EXPECT_EQ(post->OptionList(), nullptr);
    PopupAnswer(post, EPopupSavedAndClosed, 1);
    CMultiDeleteWnd* multi = post->MultiDeleteWnd();
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(post->MultiDeleteMode(), 1);

    // Seven items: the select-all item and the six pictures, all checked, the names kept.
    ASSERT_EQ(multi->GetNumberOfItems(), 7u);
    CGridModel* model = multi->GetGridModel();
    EXPECT_TRUE(model->GetGridItem(0)->mIsAllImage);
    for (INT32 i = 0; i < 7; ++i) EXPECT_TRUE(model->GetGridItem(i)->mFrontChecked) << i;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(model->GetGridItem(6)->mImagePath)), u"Photo_0006.jpg");
    EXPECT_EQ(multi->GetFrontSelectedItemCount(), 6u) << "the select-all item is never counted";
    ASSERT_NE(multi->Title(), nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(multi->Title()->data)),
              Wide(get_text(LALBUM_POPUP_DEL_MUL, TheSetting.GetData(DATA_LANGUAGE))));

    // Left with pictures checked: the "Delete" popup, its one row "Locked items" checked.
    Key(post, EKEYLEFT);
    ASSERT_NE(multi->Popup(), nullptr);
    ASSERT_NE(multi->PopupList(), nullptr);
    EXPECT_TRUE(multi->PopupList()->IsItemChecked(0));
    // The popup's answer with the row unchecked keeps locked pictures and asks "Delete?".
    UINT32 mask = 0;
    multi->HandlePopupWndEvent(EPopupSavedAndClosed, -1, &mask);
    EXPECT_FALSE(multi->DeleteLockedItems());
    EXPECT_EQ(LastDialog().text, Wide(get_text(LDLG_IS_DELETE, TheSetting.GetData(DATA_LANGUAGE))));
    EXPECT_EQ(LastDialog().bar, ECmdYesNo);
    // No leaves the grid as it was.
    DialogAnswer(post, EDlgWndClose, EIDNO);
    EXPECT_EQ(multi->Popup(), nullptr);
    EXPECT_EQ(multi->GetFrontSelectedItemCount(), 6u);

    // The centre key on the select-all item unchecks everything: Left then says so and stays.
    Key(post, EKEYCENTER);
    EXPECT_EQ(multi->GetFrontSelectedItemCount(), 0u);
    EXPECT_FALSE(model->GetGridItem(0)->mFrontChecked);
    gDialogManager->DeleteAllAppDialog();
    Key(post, EKEYLEFT);
    EXPECT_EQ(multi->Popup(), nullptr);
    EXPECT_EQ(LastDialog().text, Wide(get_text(LDLG_NO_FILES_SELECTED, TheSetting.GetData(DATA_LANGUAGE))));
    DialogAnswer(post, EDlgWndAutoClose, 0);
    EXPECT_EQ(post->MultiDeleteWnd(), multi) << "the window stays after the notice";

    // Key 0 moves the focus to the first picture; checking it counts one.
    Key(post, EKEYCP0);
    EXPECT_EQ(multi->GetSelectedITem(), 1);
    Key(post, EKEYCENTER);
    EXPECT_EQ(multi->GetFrontSelectedItemCount(), 1u);
    Key(post, EKEYCPPOUND);
    EXPECT_EQ(multi->GetSelectedITem(), 0);

    // With the keypad open, Key 1 asks "Delete?" at once in the keypad's layout.
    TheSuperPage.HallSensing = 1;
    Key(post, EKEYCPHALLSENSINGON);
    ASSERT_NE(multi->KeypadBar(), nullptr);
    gDialogManager->DeleteAllAppDialog();
    Key(post, EKEYCP1);
    EXPECT_EQ(multi->Popup(), nullptr);
    EXPECT_EQ(LastDialog().text, Wide(get_text(LDLG_IS_DELETE, TheSetting.GetData(DATA_LANGUAGE))));
    EXPECT_EQ(LastDialog().bar, ECmdRotateYesNo);
    TheSuperPage.HallSensing = 0;

    // The window's end: the grid of the series is the post view's again, focused on item 0.
    post->CommandProc(ECMD_MAIN_CAMERA_POST_MUI, ECMD_MULTIDELETE_WND_CLOSE, nullptr, 0);
    EXPECT_EQ(post->MultiDeleteWnd(), nullptr);
    EXPECT_EQ(post->GetNumberOfItems(), 6u);
    EXPECT_EQ(post->GetSelectedITem(), 0);
    gDialogManager->DeleteAllAppDialog();
  });
}

TEST_F(CameraMultiDeleteTest, AllAsksForLockedItemsFirstExceptWithTheKeypadOpen) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    CCameraPostExpWnd* post = SeriesView(&camera, 3);
    struct Case {
      const char* name;
      UINT8 hall;
      bool popup;  // the "Delete all" popup with "Locked items" first
      int bar;     // the question's soft keys when asked at once
    };
    const Case kCases[] = {
        {"keypad closed", 0, true, -1},
        {"keypad open", 1, false, ECmdRotateYesNo},
    };
    const std::u16string deleteAll = Wide(get_text(LDLG_IS_DELETE_ALL, TheSetting.GetData(DATA_LANGUAGE)));
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      TheSuperPage.HallSensing = c.hall;
      gDialogManager->DeleteAllAppDialog();
      Key(post, EKEYRIGHT);
      PopupAnswer(post, EPopupSavedAndClosed, 2);
      if (c.popup) {
        EXPECT_EQ(post->PopupType(), ECamDeleteAllPopup);
        // "Locked items" left checked: locked pictures go too, then "Delete all?".
        CamPostPopupReport r{static_cast<UINT32>(EPopupSavedAndClosed), -1, 0x1};
        post->CommandProc(ECMD_MAIN_CAMERA_POST_MUI, ECMD_HANDLE_POPUPWND, &r, sizeof r);
        EXPECT_EQ(LastDialog().text, deleteAll);
        EXPECT_EQ(LastDialog().bar, ECmdYesNo);
      } else {
        EXPECT_EQ(LastDialog().text, deleteAll);
        EXPECT_EQ(LastDialog().bar, c.bar);
      }
      // Opening or closing the phone asks "Delete all?" again, not the one-picture question.
      DialogAnswer(post, EDlgWndClose, c.hall ? EIDHALLSEINGOFF : EIDHALLSEINGON);
      EXPECT_EQ(LastDialog().text, deleteAll);
      DialogAnswer(post, EDlgWndClose, EIDNO);
    }
    TheSuperPage.HallSensing = 0;
    gDialogManager->DeleteAllAppDialog();
  });
}

TEST_F(CameraMultiDeleteTest, PicturesThatCannotGoGiveTheFailureNotice) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    // No drive holds the series: no checked picture can be deleted.
    CCameraPostExpWnd* post = SeriesView(&camera, 3);
    post->OpenMultiDelWnd();
    CMultiDeleteWnd* multi = post->MultiDeleteWnd();
    ASSERT_NE(multi, nullptr);
    Key(post, EKEYLEFT);
    UINT32 mask = 0x1;
    multi->HandlePopupWndEvent(EPopupSavedAndClosed, -1, &mask);
    EXPECT_TRUE(multi->DeleteLockedItems());
    DialogAnswer(post, EDlgWndClose, EIDYES);
    EXPECT_EQ(LastDialog().text, Wide(get_text(LDLG_LOCKED_ITEM_CANNOT_DELETE, TheSetting.GetData(DATA_LANGUAGE))));
    EXPECT_FALSE(multi->AllDeleted());
    // The notice's end is posted for the post view to carry out.
    DialogAnswer(post, EDlgWndAutoClose, 0);
    EXPECT_EQ(post->MultiDeleteWnd(), multi);
    gDialogManager->DeleteAllAppDialog();
  });
}

// One picture of the series full screen, and the grid's name line.
class CameraSeriesViewTest : public CameraMultiDeleteTest {
 protected:
  // Each taken picture of the series as a flat grey of its own (UYVY, luma aLuma + 40 x i).
  static void FillSeries(int aCount) {
    for (int i = 0; i < aCount; ++i) {
      auto* p = U32_TO_PTR(UINT8*, CI_Multishot_YUVAddr(static_cast<UINT8>(i)));
      for (int b = 0; b < 320 * 240 * 2; b += 2) {
        p[b] = 128;
        p[b + 1] = static_cast<UINT8>(40 + 40 * i);
      }
    }
  }
  // The red of the shown picture's middle pixel, as 5 bits.
  static int MiddleRed(const CCameraPostExpWnd* post) {
    const image* pic = post->BigImage();
    if (pic == nullptr) return -1;
    const auto* px = reinterpret_cast<const UINT16*>(reinterpret_cast<const UINT8*>(pic) + sizeof(image));
    return px[120 * pic->imWidth + 160] >> 11;
  }
  static std::u16string LabelText(const CTRL* c) {
    return c != nullptr && c->data != nullptr ? std::u16string(static_cast<const char16_t*>(c->data)) : u"";
  }
};

TEST_F(CameraSeriesViewTest, CentreShowsThePictureAndLeftRightWrapThroughTheSeries) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    FillSeries(4);
    CCameraPostExpWnd* post = SeriesView(&camera, 4);
    post->SelectedFileName();
    EXPECT_EQ(LabelText(post->GridNameLabel()), u"Photo_0001.jpg");

    // Centre over the grid: the focused picture full screen, its name and the series' icons.
    post->SetFocus(2);
    Key(post, EKEYCENTER);
    EXPECT_EQ(post->MultiKeyID(), 10);
    EXPECT_EQ(post->OptionMode(), 1);
    ASSERT_NE(post->BigImage(), nullptr);
    EXPECT_EQ(post->BigImage()->imWidth, 320);
    EXPECT_NEAR(MiddleRed(post), (40 + 80) >> 3, 1) << "the third picture's own frame";
    EXPECT_EQ(LabelText(post->CaptionLabel()), u"Photo_0003.jpg");
    ASSERT_NE(post->SeriesPicture(0), nullptr);
    EXPECT_NE(post->SeriesPicture(1)->GetPictureBoxHandle()->cAttrib & HIDEATTR, 0u) << "the save icon waits for a turn";
    EXPECT_EQ(post->SeriesPicture(2)->GetPictureBoxHandle()->cAttrib & HIDEATTR, 0u);

    // Right and Left step, wrapping at both ends.
    struct Step {
      INT16 key;
      INT32 item;
    };
    const Step kSteps[] = {{EKEYRIGHT, 3}, {EKEYRIGHT, 0}, {EKEYLEFT, 3}, {EKEYCPSTAR, 0}, {EKEYCP1, 3}};
    for (const Step& s : kSteps) {
      SCOPED_TRACE(s.key);
      Key(post, s.key);
      EXPECT_EQ(post->GetSelectedITem(), s.item);
      EXPECT_NEAR(MiddleRed(post), (40 + 40 * s.item) >> 3, 1);
      const std::u16string name = u"Photo_000" + std::u16string(1, static_cast<char16_t>(u'1' + s.item)) + u".jpg";
      EXPECT_EQ(LabelText(post->CaptionLabel()), name);
      EXPECT_EQ(post->MultiKeyID(), 10);
    }

    // Up: the series picture's menu, "Viewfinder" first.
    Key(post, EKEYUP);
    ASSERT_NE(post->OptionList(), nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(post->OptionList()->GetItemText(0))),
              Wide(get_text(LCAMERA_POPUP_VIEWFINDER, TheSetting.GetData(DATA_LANGUAGE))));
    post->_HandleOptionWndEvent(EOptionWndCanceled, 0);

    // Down: the grid again, the picture focused and named on the name line.
    Key(post, EKEYDOWN);
    EXPECT_EQ(post->MultiKeyID(), 0);
    EXPECT_EQ(post->OptionMode(), 2);
    EXPECT_EQ(post->GetSelectedITem(), 3);
    EXPECT_EQ(post->CaptionLabel(), nullptr);
    EXPECT_EQ(post->SeriesPicture(0), nullptr);
    EXPECT_EQ(LabelText(post->GridNameLabel()), u"Photo_0004.jpg");
    // Left over the grid leaves for the viewfinder, as before.
    Key(post, EKEYLEFT);
    EXPECT_EQ(post->Grid(), nullptr);
    EXPECT_EQ(post->GridNameLabel(), nullptr);
    gDialogManager->DeleteAllAppDialog();
  });
}

TEST_F(CameraSeriesViewTest, TheNameLineFollowsTheFocusAndCutsALongName) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    CCameraPostExpWnd* post = SeriesView(&camera, 2);
    const std::u16string longName = u"A very long name of a picture taken on a holiday.jpg";
    CGridItem* second = post->GetGridModel()->GetGridItem(1);
    std::fill(second->mImagePath, second->mImagePath + 512, 0);
    std::copy(longName.begin(), longName.end(), second->mImagePath);
    post->SelectedFileName();
    EXPECT_EQ(LabelText(post->GridNameLabel()), u"Photo_0001.jpg");
    // A sweep moves the focus; the grid tells the window, which names the new picture.
    post->SetFocus(1);
    post->ItemChanged(second->mImagePath, 0);
    EXPECT_EQ(LabelText(post->GridNameLabel()), longName.substr(0, 38) + u"...");
    gDialogManager->DeleteAllAppDialog();
  });
}

// Damaged typed names and memory answers from the modem side over the series' grid and over one
// of its pictures full screen: the picture's name never gains a path step.
TEST_F(CameraSeriesViewTest, DamagedModemAnswersOverTheSeriesLeaveSafeNames) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    FillSeries(3);
    CCameraPostExpWnd* post = SeriesView(&camera, 3);
    camera.mCameraModel->SetCameraState(ECAPTURE);
    const std::vector<UINT8> seed = camera_test::Utf16(u"Beach_2026");
    testsupport::Rng rng{testsupport::FuzzSeed(0x5e12e5)};
    const int rounds = testsupport::FuzzRounds(2000, 200);
    for (int round = 0; round < rounds; ++round) {
      const bool single = round / 100 % 2 == 1;  // a hundred rounds in each view in turn
      if (single && post->MultiKeyID() != 10) Key(post, EKEYCENTER);
      if (!single && post->MultiKeyID() == 10) Key(post, EKEYDOWN);
      std::vector<UINT8> answer = testsupport::Mutate(seed, rng);
      const UNSIGNED sub = rng.next() % 2 == 0 ? IPC_SUB_CMD_RESPONSE_INPUTED_STRING : 18;
      camera.CommandProc(IPC_CMD_FILE, sub, answer.empty() ? nullptr : answer.data(),
                         static_cast<UINT>(answer.size()));
      for (INT32 i = 0; i < 3; ++i) {
        const std::u16string name(reinterpret_cast<const char16_t*>(post->GetGridModel()->GetGridItem(i)->mImagePath));
        ASSERT_EQ(name.find(u'/'), std::u16string::npos) << "round " << round;
        ASSERT_EQ(name.find(u".."), std::u16string::npos) << "round " << round;
        ASSERT_LT(name.size(), 260u);
      }
      ASSERT_EQ(post->GetNumberOfItems(), 3u);
      gDialogManager->DeleteAllAppDialog();
    }
  });
}

}  // namespace
