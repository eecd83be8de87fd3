// The post-capture window's keys and dialogs on a running window system, without a capture:
// which key asks "Delete?" in which layout, what is dropped while the window is busy, what the
// answers do, and how a long name is cut.

#include <string>
#include <vector>

#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/command_bar.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "base/key_events.h"
#include "Apps/Common/inc/text_table.h"
#include "base/Settings/setting_manager.h"
#include "base/base/superpage.h"
#include "tests/Apps/Camera/window/camera_window_board.h"

namespace {

using camera_test::Wide;

class CameraPostTest : public camera_test::CameraWindowBoard {
 protected:
  struct Dialog {
    std::u16string text;
    int bar = -1;
  };
  static Dialog AppDialog(INT32 id) {
    CNode* node = gDialogManager->mAppDlgNodeMgr.SearchNode(id);
    if (node == nullptr) return {};
    auto* record = static_cast<CDlgNode*>(node->mInstance);
    return {std::u16string(reinterpret_cast<const char16_t*>(record->AppDlg->mDlgStruct.mDlgText)),
            record->AppDlg->mDlgStruct.mCmdType};
  }
  static void Key(CCameraPostExpWnd* post, INT16 key, UINT8 type = tkeyClick) {
    rsEvent e{};
    e.eventType = type;
    e.eventButtons = key;
    post->GrafixWndCommandProc(post->GetWindowHandle(), &e, 0);
  }
  static void Answer(CCameraPostExpWnd* post, DialogWndEvent event, INT16 op) {
    CamPostDialogReport r{static_cast<UINT8>(event), 0, op, 0};
    post->CommandProc(ECMD_MAIN_CAMERA_POST_MUI, ECMD_HANDLE_DIALOGWND, &r, sizeof r);
  }
  static std::u16string Label(CTRL* c) {
    return c != nullptr ? std::u16string(static_cast<const char16_t*>(c->data)) : u"";
  }
};

TEST_F(CameraPostTest, TheDeleteKeysAskInTheLayoutOfTheMomentAndBusyStatesDropKeys) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    auto* post = OpenPostView(&camera);
    post->ShowFilename(u"Photo_0001.jpg");
    const std::u16string deleteText = Wide(get_text(LDLG_IS_DELETE, TheSetting.GetData(DATA_LANGUAGE)));

    struct Case {
      const char* name;
      BOOL keypad;
      BOOL blocked;
      CameraState state;
      INT16 key;
      UINT8 type;
      int bar;  // -1: no question
    };
    const Case kCases[] = {
        {"right", FALSE, FALSE, ECAPTURE, EKEYRIGHT, tkeyClick, ECmdYesNo},
        {"key *", FALSE, FALSE, ECAPTURE, EKEYCPSTAR, tkeyClick, ECmdYesNo},
        {"right held", FALSE, FALSE, ECAPTURE, EKEYRIGHT, tkeyLongPressNHold, ECmdYesNo},
        {"right, keypad mode", TRUE, FALSE, ECAPTURE, EKEYRIGHT, tkeyClick, ECmdRotateYesNo},
        {"right while saving", FALSE, FALSE, ESAVED, EKEYRIGHT, tkeyClick, -1},
        {"right while blocked", FALSE, TRUE, ECAPTURE, EKEYRIGHT, tkeyClick, -1},
        {"key 0", FALSE, FALSE, ECAPTURE, EKEYCP0, tkeyClick, -1},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      gDialogManager->DeleteAllAppDialog();
      camera.mCameraModel->SetCameraState(c.state);
      TheSuperPage.HallSensing = c.keypad;
      if (c.keypad) Key(post, EKEYCPHALLSENSINGON);
      mKeyBlocking = c.blocked;
      const INT32 before = post->DeleteDialogId();
      Key(post, c.key, c.type);
      if (c.bar < 0) {
        EXPECT_EQ(post->DeleteDialogId(), before);
      } else {
        const Dialog d = AppDialog(post->DeleteDialogId());
        EXPECT_EQ(d.text, deleteText);
        EXPECT_EQ(d.bar, c.bar);
      }
      mKeyBlocking = FALSE;
      if (c.keypad) {
        TheSuperPage.HallSensing = 0;
        Key(post, EKEYCPHALLSENSINGOFF);
      }
    }

    // Opening and closing the phone while "Delete?" is up asks again in the other layout.
    camera.mCameraModel->SetCameraState(ECAPTURE);
    Key(post, EKEYRIGHT);
    Answer(post, EDlgWndClose, EIDHALLSEINGON);
    EXPECT_EQ(AppDialog(post->DeleteDialogId()).bar, ECmdRotateYesNo);
    Answer(post, EDlgWndClose, EIDHALLSEINGOFF);
    EXPECT_EQ(AppDialog(post->DeleteDialogId()).bar, ECmdYesNo);
    // No keeps the view, also when a notice later closes itself.
    Answer(post, EDlgWndClose, EIDNO);
    EXPECT_FALSE(post->DeleteToggle());
    EXPECT_EQ(camera.mCameraModel->GetCameraState(), ECAPTURE);
    EXPECT_FALSE(mKeyBlocking);

    // The keypad mode shows the keypad hints over the view and hides the bottom icons.
    TheSuperPage.HallSensing = 1;
    Key(post, EKEYCPHALLSENSINGON);
    EXPECT_TRUE(post->KeypadMode());
    ASSERT_NE(post->KeypadPicture(0), nullptr);
    EXPECT_TRUE(post->KeypadPicture(0)->isControlDraw());
    TheSuperPage.HallSensing = 0;
    Key(post, EKEYCPHALLSENSINGOFF);
    EXPECT_FALSE(post->KeypadMode());
  });
}

TEST_F(CameraPostTest, ANameWiderThanTheScreenIsCutAfterItsThirtyEighthCharacter) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    auto* post = OpenPostView(&camera);
    const std::u16string longName = u"A_very_long_default_name_for_the_pictures_0001.jpg";
    const struct {
      std::u16string name, shown;
    } kCases[] = {
        {u"Photo_0001.jpg", u"Photo_0001.jpg"},
        {longName, longName.substr(0, 38) + u"..."},
        // Narrow characters: 40 of them still fit, so nothing is cut.
        {std::u16string(40, u'i'), std::u16string(40, u'i')},
    };
    for (const auto& c : kCases) {
      post->ShowFilename(c.name.c_str());
      EXPECT_EQ(Label(post->FileNameLabel()), c.shown);
      EXPECT_EQ(std::u16string(gwImageName), c.name) << "the name itself stays whole";
    }
  });
}

}  // namespace
