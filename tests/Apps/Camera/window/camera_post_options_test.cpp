// The post view's option menu and its file commands: the rows of each option mode, the menu the
// Up key opens over a shot, the typed new name's checks, the modem side's rename request and the
// file service's rename command byte for byte, and lock, visibility and details of a picture
// the library does not know.

#include <string>
#include <vector>

#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CameraSetAsPopup.h"
#include "Apps/Camera/inc/CameraWnd.h"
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

std::vector<UINT8> Bytes(std::initializer_list<int> b) { return std::vector<UINT8>(b.begin(), b.end()); }

using camera_test::Utf16;

TEST(PostOptionMenu, EachModeListsItsRowsWithTheirCommands) {
  struct Case {
    const char* name;
    UINT8 mode;
    bool zoom, rotate, locked;
    std::vector<std::pair<ENUM_LCamera, INT32>> rows;
  };
  const Case kCases[] = {
      {"single, large, turnable", 0, true, true, false,
       {{LCAMERA_POPUP_SET_AS_S, 0}, {LCAMERA_POPUP_ZOOM, 1}, {LCAMERA_POPUP_ROTATE, 2}, {LCAMERA_RENAME, 3},
        {LCAMERA_POPUP_LOCK, 4}, {LCAMERA_POPUP_BT_VISIBILITY, 5}, {LCAMERA_POPUP_DETAILS, 6}}},
      {"single, locked, no zoom, no rotation", 0, false, false, true,
       {{LCAMERA_POPUP_SET_AS_S, 0}, {LCAMERA_POPUP_UNLOCK, 4}, {LCAMERA_POPUP_BT_VISIBILITY, 5},
        {LCAMERA_POPUP_DETAILS, 6}}},
      {"picture of a series", 1, true, true, false,
       {{LCAMERA_POPUP_VIEWFINDER, 0}, {LCAMERA_POPUP_DELETE, 1}, {LCAMERA_POPUP_SET_AS_S, 2},
        {LCAMERA_POPUP_ROTATE, 3}, {LCAMERA_RENAME, 4}, {LCAMERA_POPUP_LOCK, 5}, {LCAMERA_POPUP_BT_VISIBILITY, 6},
        {LCAMERA_POPUP_DETAILS, 7}}},
      {"picture of a series, locked", 1, false, false, true,
       {{LCAMERA_POPUP_VIEWFINDER, 0}, {LCAMERA_POPUP_DELETE, 1}, {LCAMERA_POPUP_SET_AS_S, 2},
        {LCAMERA_POPUP_UNLOCK, 5}, {LCAMERA_POPUP_BT_VISIBILITY, 6}, {LCAMERA_POPUP_DETAILS, 7}}},
      {"grid", 2, true, true, false,
       {{LCAMERA_POPUP_VIEW, 0}, {LCAMERA_POPUP_SEND_VIA_S, 1}, {LCAMERA_POPUP_SET_AS_S, 2}, {LCAMERA_RENAME, 3},
        {LCAMERA_POPUP_LOCK, 4}, {LCAMERA_POPUP_BT_VISIBILITY, 5}, {LCAMERA_POPUP_DETAILS, 6}}},
      {"grid, locked", 2, false, false, true,
       {{LCAMERA_POPUP_VIEW, 0}, {LCAMERA_POPUP_SEND_VIA_S, 1}, {LCAMERA_POPUP_SET_AS_S, 2},
        {LCAMERA_POPUP_UNLOCK, 4}, {LCAMERA_POPUP_BT_VISIBILITY, 5}, {LCAMERA_POPUP_DETAILS, 6}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<PostOptionRow> rows = PostOptionRows(c.mode, c.zoom, c.rotate, c.locked);
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].text, c.rows[i].first) << "row " << i;
      EXPECT_EQ(rows[i].command, c.rows[i].second) << "row " << i;
      std::vector<INT32> sub;
      for (const PostOptionRow& s : rows[i].subList) sub.push_back(s.command);
      if (rows[i].text == LCAMERA_POPUP_SET_AS_S) {
        EXPECT_EQ(sub, (std::vector<INT32>{58, 59}));
      } else if (rows[i].text == LCAMERA_POPUP_SEND_VIA_S) {
        EXPECT_EQ(sub, (std::vector<INT32>{67, 68, 69}));
      } else {
        EXPECT_TRUE(sub.empty());
      }
    }
  }
}

TEST(PostRename, TheTypedNameIsCheckedBeforeAnyPathIsMade) {
  const std::u16string folder = u"/a/Images/My photos/";
  struct Case {
    const char* name;
    std::u16string typed;
    bool ok;
    std::u16string kept;
  };
  const Case kCases[] = {
      {"plain", u"Holiday", true, u"Holiday"},
      {"typed extension not doubled", u"Holiday.jpg", true, u"Holiday"},
      {"inner dot kept", u"v1.2 beach", true, u"v1.2 beach"},
      {"empty", u"", false, u""},
      {"only the extension", u".jpg", false, u""},
      {"slash", u"../../c/fsdb", false, u""},
      {"backslash", u"a\\b", false, u""},
      {"dot dot", u"a..b", false, u""},
      {"colon", u"c:x", false, u""},
      {"star", u"a*", false, u""},
      {"question mark", u"a?", false, u""},
      {"quote", u"a\"b", false, u""},
      {"angle", u"a<b", false, u""},
      {"bar", u"a|b", false, u""},
      {"control character", std::u16string(u"a\x01") + u"b", false, u""},
      {"trailing dot", u"name.", false, u""},
      {"longest that fits", std::u16string(260 - 20 - 4 - 1, u'x'), true, std::u16string(235, u'x')},
      {"one too long", std::u16string(236, u'x'), false, u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::u16string name = u"unchanged";
    EXPECT_EQ(PostRenameName(c.typed, folder, &name), c.ok);
    EXPECT_EQ(name, c.ok ? c.kept : u"unchanged");
  }
}

TEST(PostRename, TheRequestAndTheCommandCarryTheNamesByteForByte) {
  struct Case {
    const char* name;
    std::u16string file;
    std::vector<UINT8> request;
  };
  const std::vector<UINT8> head = Bytes({1, 18});
  const Case kCases[] = {
      {"extension cut at the last dot", u"Photo_0001.jpg", {}},
      {"a name without an extension is whole", u"Photo", {}},
      {"a longer extension goes whole", u"Photo.jpeg", {}},
  };
  const std::u16string stems[] = {u"Photo_0001", u"Photo", u"Photo"};
  for (size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(kCases[i].name);
    std::vector<UINT8> expected = head;
    const std::vector<UINT8> wide = Utf16(stems[i]);
    expected.insert(expected.end(), wide.begin(), wide.end());
    EXPECT_EQ(PostRenameRequest(kCases[i].file), expected);
  }
  const std::u16string from = u"/a/Images/My photos/Photo_0001.jpg", to = u"/a/Images/My photos/Beach.jpg";
  std::vector<UINT8> command = Bytes({static_cast<int>(from.size()), 0});
  for (const std::u16string& p : {from, to}) {
    const std::vector<UINT8> w = Utf16(p);
    command.insert(command.end(), w.begin(), w.end());
  }
  EXPECT_EQ(PostRenameCommand(from, to), command);
}

class CameraPostOptionsTest : public camera_test::CameraWindowBoard {
 protected:
  // The texts of the application dialogs registered now.
  static std::vector<std::u16string> Dialogs() {
    std::vector<std::u16string> out;
    CNode* node = gDialogManager->mAppDlgNodeMgr.GetFirstNode();
    while (node != nullptr) {
      auto* record = static_cast<CDlgNode*>(node->mInstance);
      out.emplace_back(reinterpret_cast<const char16_t*>(record->AppDlg->mDlgStruct.mDlgText));
      if (!gDialogManager->mAppDlgNodeMgr.GetNextNode(node)) break;
    }
    return out;
  }
  static std::u16string T(ENUM_LCamera id) { return Wide(get_text(id, TheSetting.GetData(DATA_LANGUAGE))); }
  static std::u16string T(ENUM_LCommon id) { return Wide(get_text(id, TheSetting.GetData(DATA_LANGUAGE))); }
  static void Key(CCameraPostExpWnd* post, INT16 key) {
    rsEvent e{};
    e.eventType = tkeyClick;
    e.eventButtons = key;
    post->GrafixWndCommandProc(post->GetWindowHandle(), &e, 0);
  }
  static void Choose(CCameraPostExpWnd* post, INT32 command) {
    CamPostOptionReport r{EOptionItemSelected, 0, 0, command};
    post->CommandProc(ECMD_MAIN_CAMERA_POST_MUI, ECMD_HANDLE_OPTIONWND, &r, sizeof r);
  }
};

TEST_F(CameraPostOptionsTest, UpOpensTheMenuOfTheShotAndItsCommandsActOnThePicture) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    auto* post = OpenPostView(&camera);
    post->ShowFilename(u"Photo_0001.jpg");
    camera.mCameraModel->SetCameraState(ECAPTURE);

    struct Case {
      const char* name;
      INT32 width, height;
      bool rotate;
      std::vector<ENUM_LCamera> rows;
    };
    const Case kCases[] = {
        {"800 x 600", 800, 600, true,
         {LCAMERA_POPUP_SET_AS_S, LCAMERA_POPUP_ZOOM, LCAMERA_POPUP_ROTATE, LCAMERA_RENAME, LCAMERA_POPUP_LOCK,
          LCAMERA_POPUP_BT_VISIBILITY, LCAMERA_POPUP_DETAILS}},
        {"320 x 240: no zoom", 320, 240, true,
         {LCAMERA_POPUP_SET_AS_S, LCAMERA_POPUP_ROTATE, LCAMERA_RENAME, LCAMERA_POPUP_LOCK, LCAMERA_POPUP_BT_VISIBILITY,
          LCAMERA_POPUP_DETAILS}},
        {"1280 x 960: no rotation", 1280, 960, false,
         {LCAMERA_POPUP_SET_AS_S, LCAMERA_POPUP_ZOOM, LCAMERA_RENAME, LCAMERA_POPUP_LOCK, LCAMERA_POPUP_BT_VISIBILITY,
          LCAMERA_POPUP_DETAILS}},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      TheSuperPage.Camera.CaptureYUVWidth = c.width;
      TheSuperPage.Camera.CaptureYUVHeight = c.height;
      post->SetCameraRotateEnable(c.rotate);
      Key(post, EKEYUP);
      ASSERT_NE(post->OptionList(), nullptr);
      ASSERT_EQ(post->OptionList()->GetListBoxItemCount(), c.rows.size());
      for (size_t i = 0; i < c.rows.size(); ++i) {
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(post->OptionList()->GetItemText(i))),
                  T(c.rows[i]))
            << "row " << i;
      }
      // Keys wait while the menu is up; closing it gives them back.
      EXPECT_TRUE(mKeyBlocking);
      CamPostOptionReport closed{EOptionWndCanceled, 0, 0, 0};
      post->CommandProc(ECMD_MAIN_CAMERA_POST_MUI, ECMD_HANDLE_OPTIONWND, &closed, sizeof closed);
      EXPECT_EQ(post->OptionWnd(), nullptr);
      EXPECT_FALSE(mKeyBlocking);
    }

    // Lock and visibility of a picture the library does not know: the notices, no row.
    gDialogManager->DeleteAllAppDialog();
    Choose(post, 4);
    EXPECT_EQ(Dialogs(), std::vector<std::u16string>{T(LDLG_LOCKED)});
    gDialogManager->DeleteAllAppDialog();
    Choose(post, 5);
    EXPECT_EQ(Dialogs(), std::vector<std::u16string>{T(LDLG_BT_VISIBILITY_ENABLED)});
    gDialogManager->DeleteAllAppDialog();

    // Details: the window takes the keys until a back key closes it.
    Choose(post, 6);
    ASSERT_NE(post->DetailWnd(), nullptr);
    EXPECT_FALSE(post->DetailWnd()->IsHidden());
    Key(post, EKEYDOWN);
    EXPECT_TRUE(post->DetailWnd()->IsHidden());
    EXPECT_EQ(camera.mCameraModel->GetCameraState(), ECAPTURE) << "the key went to the details only";
  });
}

// A preview that cannot be encoded leaves no copy to name: "Saving failed", and the modem side
// hears nothing.
TEST_F(CameraPostOptionsTest, SetWithoutACopyShowsSavingFailedAndAsksNothing) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    auto* post = OpenPostView(&camera);
    post->ShowFilename(u"Missing.jpg");
    camera.mCameraModel->SetCameraState(ECAPTURE);
    Choose(post, ECMD_CAMERA_SET_AS_WALLPAPER);
    ASSERT_NE(post->SetAsPopup(), nullptr);
    EXPECT_TRUE(post->SetAsPopup()->IsOpen());
    EXPECT_EQ(post->SetAsPopup()->TempPath(), u"/a/Missing.jpg");
    gDialogManager->DeleteAllAppDialog();
    Key(post, EKEYLEFT);
    EXPECT_FALSE(post->SetAsPopup()->IsOpen());
    EXPECT_EQ(Dialogs(), std::vector<std::u16string>{T(LCAMERA_SAVING_FAIL)});
    gDialogManager->DeleteAllAppDialog();
    // Back closes the preview and keeps the view.
    Choose(post, ECMD_CAMERA_SET_AS_WALLPAPER);
    Key(post, EKEYRIGHT);
    EXPECT_FALSE(post->SetAsPopup()->IsOpen());
    EXPECT_EQ(camera.mCameraModel->GetCameraState(), ECAPTURE);
  });
}

// Damaged typed-name answers (32, 14) and wallpaper answers (32, 18) in each state of the post
// view: none may crash, and no name the view takes on holds a path step or a forbidden character.
TEST_F(CameraPostOptionsTest, DamagedModemAnswersInEveryPostViewStateLeaveASafeName) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    auto* post = OpenPostView(&camera);
    camera.mCameraModel->SetCameraState(ECAPTURE);
    const std::vector<UINT8> seed = Utf16(u"Beach_2026");
    testsupport::Rng rng{testsupport::FuzzSeed(0x5eed2026)};
    const int rounds = testsupport::FuzzRounds(2000, 200);
    for (int round = 0; round < rounds; ++round) {
      post->ShowFilename(u"Photo_0001.jpg");
      const int state = round % 3;
      if (state == 1) Key(post, EKEYUP);     // the option menu open
      if (state == 2) Choose(post, 6);       // the details open
      std::vector<UINT8> answer = testsupport::Mutate(seed, rng);
      const UNSIGNED sub = rng.next() % 2 == 0 ? IPC_SUB_CMD_RESPONSE_INPUTED_STRING : 18;
      camera.CommandProc(IPC_CMD_FILE, sub, answer.empty() ? nullptr : answer.data(),
                         static_cast<UINT>(answer.size()));
      const std::u16string name = gwImageName;
      ASSERT_EQ(name.find(u'/'), std::u16string::npos) << "round " << round;
      ASSERT_EQ(name.find(u".."), std::u16string::npos) << "round " << round;
      ASSERT_LT(name.size(), 260u);
      if (state == 1) {
        CamPostOptionReport closed{EOptionWndCanceled, 0, 0, 0};
        post->CommandProc(ECMD_MAIN_CAMERA_POST_MUI, ECMD_HANDLE_OPTIONWND, &closed, sizeof closed);
      }
      if (state == 2) Key(post, EKEYDOWN);
      gDialogManager->DeleteAllAppDialog();
    }
  });
}

}  // namespace
