// The camcorder's post-recording view on a board with drives, driven without its task: the
// typed name's checks, the option rows by recording mode, the standby keys that ask the camera
// for the viewfinder or open the menu, the delete question answered either way (the clip goes
// only once "Deleted" closes by itself, a locked or undeletable clip stays with its number),
// the rename answer (empty, refused, taken), the lock notice that no longer swallows later
// dialog answers, the camcorder's settings page over the view, and the screen's return in the
// standby, which ends the clip's play on the TV output.

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Apps/Camera/inc/CamcorderPostExpWnd.h"
#include "Apps/Camera/inc/CamcorderWnd.h"
#include "Apps/Camera/src/CameraPostShared.h"
#include "base/key_events.h"
#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/PMPDefs.h"
#include "Apps/Common/inc/option_wnd.h"
#include "base/ipc_categories.h"
#include "base/SysUtil/textconv.h"
#include "tests/Apps/Camera/window/camera_drive_board.h"
#include "tests/support/mutate.h"
#include "tests/support/tv_set.h"
#include "drivers/video/osd.h"
#include "base/base/superpage.h"

namespace {

constexpr const char16_t* kFolder = u"/a/Videos/My video clips/";

using camera_test::Wide;

std::u16string Str(const UNICHAR* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

TEST(ClipRenameName, TheTypedNameIsCheckedBeforeItNamesAPath) {
  struct Case {
    const char16_t* typed;
    bool taken;
    const char16_t* name;
  };
  const std::u16string longName(300, u'a');
  const Case kCases[] = {
      {u"Trip", true, u"Trip"},
      {u"Trip.mp4", true, u"Trip"},       // the extension typed is not doubled
      {u"Trip.MP4", true, u"Trip"},
      {u"Trip.v2", true, u"Trip.v2"},     // another dot stays part of the name
      {u"", false, u""},
      {u"../x", false, u""},
      {u"a/b", false, u""},
      {u"a:b", false, u""},
      {u"end.", false, u""},
      {u"end ", false, u""},
      {longName.c_str(), false, u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(camera_post::Narrow(c.typed).substr(0, 20));
    std::u16string name = u"unchanged";
    EXPECT_EQ(ClipRenameName(c.typed, kFolder, u".mp4", &name), c.taken);
    EXPECT_EQ(name, c.taken ? std::u16string(c.name) : u"unchanged");
  }
}

TEST(ClipOptionRows, OnlyAMessageClipOffersSendVia) {
  EXPECT_EQ(ClipOptionRows(ELIMITFORMULTIMEDIAMESSAGE, false),
            (std::vector<ENUM_LCamera>{LCAMERA_POPUP_SEND_VIA_S, LCAMERA_RENAME, LCAMERA_POPUP_LOCK,
                                       LCAMERA_POPUP_BT_VISIBILITY, LCAMERA_POPUP_DETAILS}));
  for (UINT8 mode : {TEN_SEC, THIRTY_SEC, FORFULLMEMORY}) {
    SCOPED_TRACE(int(mode));
    EXPECT_EQ(ClipOptionRows(mode, true), (std::vector<ENUM_LCamera>{LCAMERA_RENAME, LCAMERA_POPUP_UNLOCK,
                                                                     LCAMERA_POPUP_BT_VISIBILITY,
                                                                     LCAMERA_POPUP_DETAILS}));
  }
}

class CamcorderPostTest : public camera_test::CameraDriveBoard {
 protected:
  // A camera with its queue, the camcorder and the view over a clip of a few bytes named by the
  // counter, in standby.
  struct Setup {
    CCameraWnd camera;
    NU_QUEUE cameraQueue{};
    NU_QUEUE viewQueue{};
    CCamcorderWnd* cam = nullptr;
    CCamcorderPostExpWnd* view = nullptr;
    std::u16string name;
  };
  static void Open(Setup& s) {
    Prepare(&s.camera);
    s.camera.CreateCommandProc(&s.cameraQueue, "QCamera");
    CAppInterface::mAppQueue[EAppCamera] = s.camera.GetAppQueue();
    CCameraModel* model = s.camera.mCameraModel;
    model->LoadCamcorderSettings(nullptr, nullptr);
    model->GetRecordViewfinderOptions()->RecordingMode = FORFULLMEMORY;  // a ".mp4" clip
    s.cam = new CCamcorderWnd(s.camera.mCommonImpl, &s.camera, FALSE);
    s.camera.mCamcorderWnd = s.cam;
    s.cam->CreateWindow(nullptr, APPLICATION, u"CamcorderWnd", 0, 0, 320, 240, 0, 0);
    unsigned short name[260] = {};
    unsigned short base[31] = {};
    ASSERT_GE(Generate_File_Name(name, CT_CAM_VIDEO_MP4, base, 0), 0);
    s.name = Str(reinterpret_cast<const UNICHAR*>(name));
    const std::u16string path = kFolder + s.name;
    std::fill(std::begin(gVideoFilePath), std::end(gVideoFilePath), 0);
    std::fill(std::begin(gwVideoFileName), std::end(gwVideoFileName), 0);
    std::copy(path.begin(), path.end(), gVideoFilePath);
    std::copy(s.name.begin(), s.name.end(), gwVideoFileName);
    const t_int32 fd = qnv5_open(gVideoFilePath, O_RDWR | O_CREAT);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(qnv5_write(fd, "ftyp", 4), 4);
    ASSERT_EQ(qnv5_close(fd), 0);
    s.view = CCamcorderPostExpWnd::Initialize1st(s.camera.mCommonImpl, s.cam, &s.camera);
    s.view->CreateCommandProc(&s.viewQueue, "QCamcorder");
    s.view->PrepareNOpenWindow();
  }
  static void Close(Setup& s) {
    gDialogManager->DeleteAllAppDialog();
    s.view->DeleteCommandProc();
    delete CamcorderPostWnd;
    CamcorderPostWnd = nullptr;
    s.camera.DeleteCommandProc();
    CAppInterface::mAppQueue[EAppCamera] = nullptr;
  }
  static bool Exists(const std::u16string& path) {
    t_stat st{};
    return qnv5_stat(path.c_str(), &st) == 0;
  }
  static std::u16string AppDialogText(INT32 id) {
    CNode* node = gDialogManager->mAppDlgNodeMgr.SearchNode(id);
    if (node == nullptr) return u"";
    auto* record = static_cast<CDlgNode*>(node->mInstance);
    return Str(record->AppDlg->mDlgStruct.mDlgText);
  }
  // The commands the camera's queue holds, as {main, sub}.
  static std::vector<std::pair<UNSIGNED, UNSIGNED>> CameraCommands(NU_QUEUE* q) {
    std::vector<std::pair<UNSIGNED, UNSIGNED>> out;
    UNSIGNED words[80], n = 0;
    while (NU_Receive_From_Queue(q, words, 80, &n, NU_NO_SUSPEND) == NU_SUCCESS) out.push_back({words[0], words[1]});
    return out;
  }
  // Runs what the view's queue holds, as its task would.
  static void RunQueued(Setup& s) {
    UNSIGNED words[80], n = 0;
    while (NU_Receive_From_Queue(&s.viewQueue, words, 80, &n, NU_NO_SUSPEND) == NU_SUCCESS) {
      s.view->_CommandProc(words[0], words[1], n > 2 ? &words[2] : nullptr, n > 2 ? (n - 2) * 4 : 0);
    }
  }
  static void Click(CCamcorderPostExpWnd* view, INT16 key) {
    rsEvent e{};
    e.eventType = tkeyClick;
    e.eventButtons = key;
    view->GrafixWndCommandProc(view->mWindow, &e, 0);
  }
};

TEST_F(CamcorderPostTest, StandbyKeysAskForTheViewfinderOrOpenTheMenu) {
  RunWithDrives([&] {
    Setup s;
    Open(s);
    EXPECT_EQ(s.camera.mCameraModel->GetCamcorderState(), ECAMSTANDBY);
    for (INT16 key : {EKEYLEFT, EKEYDOWN}) {
      SCOPED_TRACE(key);
      Click(s.view, key);
      EXPECT_EQ(CameraCommands(&s.cameraQueue),
                (std::vector<std::pair<UNSIGNED, UNSIGNED>>{{ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_POPUP_CLOSE_AND_EXIT_APPLICATION}}));
      EXPECT_FALSE(mKeyBlocking);
    }
    Click(s.view, EKEYUP);
    ASSERT_NE(s.view->mOptionWnd, nullptr);
    EXPECT_TRUE(mKeyBlocking) << "keys belong to the menu";
    s.view->_HandleOptionWndEvent(EOptionWndCanceled, 0, 0);
    EXPECT_EQ(s.view->mOptionWnd, nullptr);
    EXPECT_FALSE(mKeyBlocking);
    EXPECT_TRUE(CameraCommands(&s.cameraQueue).empty());
    Close(s);
  });
}

TEST_F(CamcorderPostTest, TheClipGoesOnlyWhenDeletedClosesByItself) {
  RunWithDrives([&] {
    Setup s;
    Open(s);
    const std::u16string path = Str(gVideoFilePath);

    // No: the clip stays and the question is over.
    s.view->AskDelete(FALSE);
    EXPECT_EQ(s.view->mCommand, ECMD_CAMERA_DELETE);
    EXPECT_EQ(AppDialogText(s.view->mDeleteDlgId), Wide("Delete?"));
    s.view->_HandleDialogWndEvent(EDlgWndClose, EIDNO, s.view->mDeleteDlgId);
    EXPECT_EQ(s.view->mCommand, 0);
    EXPECT_TRUE(Exists(path));

    // Yes: "Deleted" first, the file still there; its closing deletes.
    s.view->AskDelete(TRUE);
    s.view->_HandleDialogWndEvent(EDlgWndClose, EIDYES, s.view->mDeleteDlgId);
    EXPECT_EQ(AppDialogText(s.view->mDeletedDlgId), Wide("Deleted"));
    EXPECT_TRUE(Exists(path));
    s.view->_HandleDialogWndEvent(EDlgWndAutoClose, 0, s.view->mDeletedDlgId);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(NextName(CT_CAM_VIDEO_MP4), s.name) << "the number is the next clip's";
    EXPECT_EQ(s.camera.mCameraModel->GetCamcorderState(), ECAMVIEWFINDER);
    Close(s);
  });
}

TEST_F(CamcorderPostTest, AClipThatCannotBeRemovedKeepsItsNumber) {
  RunWithDrives([&] {
    Setup s;
    Open(s);
    // A folder under the clip's name: the unlink fails and the entry stays.
    const std::u16string path = Str(gVideoFilePath);
    ASSERT_EQ(qnv5_unlink(gVideoFilePath), 0);
    ASSERT_EQ(qnv5_mkdir(gVideoFilePath, 0), 0);
    s.view->AskDelete(FALSE);
    s.view->_HandleDialogWndEvent(EDlgWndClose, EIDYES, s.view->mDeleteDlgId);
    s.view->_HandleDialogWndEvent(EDlgWndAutoClose, 0, s.view->mDeletedDlgId);
    EXPECT_TRUE(Exists(path));
    EXPECT_NE(NextName(CT_CAM_VIDEO_MP4), s.name) << "the number stays the clip's";
    EXPECT_EQ(s.camera.mCameraModel->GetCamcorderState(), ECAMSTANDBY) << "the view stays";
    EXPECT_TRUE(CameraCommands(&s.cameraQueue).empty()) << "no way back to the viewfinder";
    qnv5_rmdir(gVideoFilePath);
    Close(s);
  });
}

TEST_F(CamcorderPostTest, TheRenameAnswerIsTakenOnlyWhenItIsAName) {
  struct Case {
    const char* name;
    std::vector<UINT8> payload;
    const char16_t* file;  // the clip's name afterwards, nullptr: unchanged
  };
  auto utf16 = [](const char16_t* s) {
    std::vector<UINT8> out;
    for (; *s != 0; ++s) {
      out.push_back(static_cast<UINT8>(*s));
      out.push_back(static_cast<UINT8>(*s >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
  };
  const Case kCases[] = {
      {"empty", {}, nullptr},
      {"one byte", {'T'}, nullptr},
      {"zero first", {0, 'T', 0, 0}, nullptr},
      {"a climb", utf16(u"../x"), nullptr},
      {"a name", utf16(u"Trip"), u"Trip.mp4"},
      {"no terminator", {'G', 0, 'o'}, u"G.mp4"},
  };
  RunWithDrives([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Setup s;
      Open(s);
      const std::u16string before = Str(gwVideoFileName);
      s.view->receiveRename(static_cast<UINT>(c.payload.size()), c.payload.data());
      const std::u16string file = c.file != nullptr ? std::u16string(c.file) : before;
      EXPECT_EQ(Str(gwVideoFileName), file);
      EXPECT_EQ(Str(gVideoFilePath), kFolder + file);
      qnv5_unlink((kFolder + before).c_str());
      Cancel_File_Name(CT_CAM_VIDEO_MP4);
      Close(s);
    }
  });
}

TEST_F(CamcorderPostTest, TheLockNoticeClosingLetsLaterAnswersThrough) {
  RunWithDrives([&] {
    Setup s;
    Open(s);
    s.view->mCommand = ECMD_CAMERA_LOCK;
    s.view->_HandleDialogWndEvent(EDlgWndAutoClose, 0, 1);
    EXPECT_EQ(s.view->mCommand, 0);
    // The delete question after it is answered as usual.
    s.view->AskDelete(FALSE);
    s.view->_HandleDialogWndEvent(EDlgWndClose, EIDYES, s.view->mDeleteDlgId);
    EXPECT_NE(s.view->mDeletedDlgId, 0);
    Close(s);
  });
}

TEST_F(CamcorderPostTest, TheSettingsPageTakesTheKeysAndWritesTheCamcordersSettings) {
  RunWithDrives([&] {
    Setup s;
    Open(s);
    CCameraModel* model = s.camera.mCameraModel;
    s.view->_CommandProc(ECMD_MAIN_PMP_UIEVENT, ECMD_PMP_SETTINGS, nullptr, 0);
    ASSERT_NE(s.view->mSettingPage, nullptr);
    EXPECT_FALSE(s.view->mSettingPage->IsHidden());
    EXPECT_EQ(int(s.view->mSettingPage->GetCurrentAppId()), int(EAppCamcorder));
    EXPECT_TRUE(s.view->mControlPanel->mIsHidden);
    // Left is the page's now, not the way back to the viewfinder.
    Click(s.view, EKEYLEFT);
    EXPECT_TRUE(CameraCommands(&s.cameraQueue).empty());

    struct Case {
      const char* name;
      SettingPageEvent event;
      INT32 parent, child;
      INT gTflash;
      UINT8 quality, previewQuality, storage;
    };
    const Case kCases[] = {
        {"quality economy", ESettingPopupSavedAndClosed, 0, 2, 0, 2, 3, 0},
        {"quality fine, while stepping", ESettingPopupItemValueChanged, 0, 0, 0, 0, 1, 0},
        {"quality out of range", ESettingPopupSavedAndClosed, 0, 7, 0, 0, 1, 0},
        {"the card with one in", ESettingPopupSavedAndClosed, 1, 1, 1, 0, 1, 1},
        {"the card without one", ESettingPopupSavedAndClosed, 1, 1, 0, 0, 1, 0},
        {"a cancel", ESettingPopupCancelAndClosed, 0, 2, 0, 0, 1, 0},
    };
    const INT tflash = gTflashStatus;
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      gTflashStatus = c.gTflash;
      s.view->HandleSettingPageEvent(nullptr, c.event, 0, c.parent, c.child, nullptr, nullptr, -1, -1);
      RunQueued(s);
      EXPECT_EQ(model->GetRecordSettings()->Quality, c.quality);
      EXPECT_EQ(model->GetPreviewSettings()->Quality, c.previewQuality);
      EXPECT_EQ(model->GetRecordSettings()->DefaultStorage, c.storage);
    }
    gTflashStatus = tflash;

    // Down closes the page: gone, the control strip back, and the keys the view's again.
    Click(s.view, EKEYDOWN);
    RunQueued(s);
    EXPECT_EQ(s.view->mSettingPage, nullptr);
    EXPECT_FALSE(s.view->mControlPanel->mIsHidden);
    EXPECT_FALSE(mKeyBlocking);
    Click(s.view, EKEYLEFT);
    EXPECT_EQ(CameraCommands(&s.cameraQueue),
              (std::vector<std::pair<UNSIGNED, UNSIGNED>>{{ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_POPUP_CLOSE_AND_EXIT_APPLICATION}}));
    Close(s);
  });
}

// The display chip is on the bus: the OSD's windows are the chip's.
class CamcorderPostTvTest : public CamcorderPostTest {
 protected:
  void SetUp() override {
    CamcorderPostTest::SetUp();
    tv.Attach();
  }
  void TearDown() override {
    CamcorderPostTest::TearDown();
    tv.Detach();
  }
  testsupport::TvSet tv;
};

// With the cable in, the screen coming back over the post view ends the clip's play on the TV:
// video window 0, left in the panel's layout here, is laid out for the TV raster again.
TEST_F(CamcorderPostTvTest, TheScreenBackInStandbyEndsTheClipsPlayOnTheTv) {
  RunWithDrives([&] {
    Setup s;
    Open(s);
    s.camera.mCameraModel->GetPreviewSettings()->CamMode = 1;
    struct Case {
      const char* name;
      UINT8 screen;
      bool laidOutForTv;
    };
    const Case kCases[] = {{"taken", 16, false}, {"back", 17, true}};
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      TheSuperPage.TVout = 1;
      H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 960, 320);
      UINT8 payload[2] = {0, c.screen};
      s.view->_CommandProc(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, payload, sizeof payload);
      EXPECT_EQ(tv.ClipPlacedForTv(), c.laidOutForTv);
      TheSuperPage.TVout = 0;
      EXPECT_EQ(s.camera.mCameraModel->GetCamcorderState(), ECAMSTANDBY);
      EXPECT_FALSE(mKeyBlocking);
    }
    Close(s);
  });
}

TEST_F(CamcorderPostTest, HostileModemMessagesLeaveTheViewStanding) {
  RunWithDrives([&] {
    Setup s;
    Open(s);
    std::mt19937 random(static_cast<uint32_t>(testsupport::FuzzSeed(74)));
    const int rounds = testsupport::FuzzRounds(6000, 1200);
    const int every = rounds / 20;  // the view's state changes twenty times a run
    const std::pair<UNSIGNED, int> kKinds[] = {{IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING},
                                               {IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM},
                                               {IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY},
                                               {IPC_CMD_UI_EVENT, -1},
                                               {IPC_CMD_BLUETOOTH, -1},
                                               {IPC_CMD_INFO, -1}};
    std::vector<UINT8> payload;
    for (int i = 0; i < rounds; ++i) {
      // Every few hundred messages the view changes its state: standby, its menu, its details.
      if (i % every == 0) {
        s.view->_CloseOptionWnd();
        delete s.view->mDetailWnd;
        s.view->mDetailWnd = nullptr;
        if (i % (3 * every) == every) s.view->PopOptionWnd();
        if (i % (3 * every) == 2 * every) s.view->PopDetailWnd(gVideoFilePath);
      }
      const auto& kind = kKinds[random() % std::size(kKinds)];
      const UNSIGNED sub = kind.second >= 0 ? static_cast<UNSIGNED>(kind.second) : random() % 16;
      // Hostile lengths: empty, one byte, odd, and longer than any record the view reads.
      const size_t kLengths[] = {0, 1, 3, 86, 87, 520, 1100};
      payload.resize(random() % 2 ? kLengths[random() % std::size(kLengths)] : random() % 600);
      for (UINT8& b : payload) b = static_cast<UINT8>(random() % 4 == 0 ? '/' : random());
      s.view->_CommandProc(kind.first, sub, payload.empty() ? nullptr : payload.data(),
                           static_cast<UINT>(payload.size()));
      ASSERT_LT(std::u16string(reinterpret_cast<const char16_t*>(gVideoFilePath)).size(), std::size(gVideoFilePath));
    }
    const std::u16string path = Str(gVideoFilePath);
    EXPECT_EQ(path.rfind(kFolder, 0), 0u) << "the clip stays in its folder";
    EXPECT_EQ(path.find(u"/..", 1), std::u16string::npos);
    Close(s);
  });
}

}  // namespace
