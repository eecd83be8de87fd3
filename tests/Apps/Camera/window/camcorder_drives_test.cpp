// The camcorder with its drives: the start under the counter's next name (a message clip as
// ".3gp" in H.263 at the sensor's quality code 3, any other as ".mp4"), a drive one cluster
// short of 2,000,000 free bytes refused with "Memory full", a refused start that keeps the
// viewfinder and the name, and the completions whose write failed or came too short: no row,
// no view, the name back for the next clip.

#include <cstring>
#include <string>
#include <vector>

#include "Apps/Camera/inc/CamcorderWnd.h"
#include "BRISVEL/camera/CI_Camera.h"
#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "VOZarod/src/movie_engine.h"
#include "base/SysUtil/textconv.h"
#include "base/base/panic.h"
#include "Apps/Camera/inc/CamcorderPostExpWnd.h"
#include "tests/Apps/Camera/window/camera_drive_board.h"

namespace {

constexpr const char16_t* kFolder = u"/a/Videos/My video clips/";

using camera_test::Wide;

class CamcorderDrivesTest : public camera_test::CameraDriveBoard {
 protected:
  static CCamcorderWnd* Open(CCameraWnd* camera) { return OpenCamcorder(camera); }
  // Takes what the recording interface posted to the movie control task: its words.
  static std::vector<UNSIGNED> Posted() {
    std::vector<UNSIGNED> words;
    UNSIGNED word = 0, n = 0;
    while (NU_Receive_From_Queue(&GetQueueInfoPtr(Q_MOVCTRL)->queue, &word, 1, &n, NU_NO_SUSPEND) == NU_SUCCESS)
      words.push_back(word);
    return words;
  }
  static void RemoveFiller() { qnv5_unlink(u"/a/filler.bin"); }
  // The next clip's name taken as a recording takes it, with a file holding `content` under it.
  static void TakeClipName(std::u16string* name, const std::string& content) {
    std::fill(std::begin(gwVideoFileName), std::end(gwVideoFileName), 0);
    unsigned short base[31] = {};
    ASSERT_GE(Generate_File_Name(reinterpret_cast<unsigned short*>(gwVideoFileName), CT_CAM_VIDEO_MP4, base, 0), 0);
    *name = reinterpret_cast<const char16_t*>(gwVideoFileName);
    const std::u16string path = kFolder + *name;
    std::fill(std::begin(gVideoFilePath), std::end(gVideoFilePath), 0);
    std::copy(path.begin(), path.end(), gVideoFilePath);
    const t_int32 fd = qnv5_open(gVideoFilePath, O_RDWR | O_CREAT);
    ASSERT_GE(fd, 0);
    if (!content.empty()) {
      ASSERT_EQ(qnv5_write(fd, content.data(), content.size()), static_cast<t_int32>(content.size()));
    }
    ASSERT_EQ(qnv5_close(fd), 0);
  }
};

TEST_F(CamcorderDrivesTest, TheStartTable) {
  struct Case {
    const char* name;
    RecordingModeValue mode;
    INT32 free;          // bytes left on /a/; -1 the drive as made (about 4 MB)
    bool overlap;        // the interface still holds an earlier start: it refuses with -1
    bool records;
    const char16_t* extension;
    const char* dialog;  // nullptr: none
  };
  const Case kCases[] = {
      {"full memory mode", FORFULLMEMORY, -1, false, true, u".mp4", nullptr},
      {"ten seconds", TEN_SEC, -1, false, true, u".mp4", nullptr},
      {"message", ELIMITFORMULTIMEDIAMESSAGE, -1, false, true, u".3gp", nullptr},
      {"one cluster short of 2,000,000 free", FORFULLMEMORY, 1999872, false, false, u".mp4", "Memory full"},
      {"one cluster over", FORFULLMEMORY, 2000384, false, true, u".mp4", nullptr},
      {"message, one cluster short", ELIMITFORMULTIMEDIAMESSAGE, 1999872, false, false, u".3gp", "Memory full"},
      {"refused by the interface", FORFULLMEMORY, -1, true, false, u".mp4", "Saving failed"},
  };
  RunWithDrives([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      RemoveFiller();
      if (c.free >= 0) LeaveFree(static_cast<UINT32>(c.free));
      CCameraWnd camera;
      CCamcorderWnd* cam = Open(&camera);
      cam->mViewfinderOption->RecordingMode = c.mode;
      const int type = c.mode == ELIMITFORMULTIMEDIAMESSAGE ? CT_CAM_VIDEO_3GP : CT_CAM_VIDEO_MP4;
      const std::u16string name = NextName(type);
      ASSERT_EQ(name.substr(name.size() - 4), c.extension);
      if (c.overlap) {
        ASSERT_EQ(Cam_Start(u"/a/elsewhere.mp4", 0, 0, &cam->mReports), 0);
        Posted();
      }
      g_status.cam_settings.Quality = QUALITY_GOOD;
      Mov.VideoType = 9;
      cam->mDialogId = 0;
      // The interface answers a repeated start with -1 only with assertions off; on they halt.
      if (c.overlap) ThePanic.m_PanicMode = TRUE;
      cam->StartRecording();
      if (c.overlap) ThePanic.m_PanicMode = FALSE;

      EXPECT_EQ(camera.mCameraModel->GetCamcorderState(), c.records ? ECAMRECORDING : ECAMVIEWFINDER);
      EXPECT_EQ(AppDialogText(cam->mDialogId), c.dialog != nullptr ? Wide(c.dialog) : u"");
      const std::vector<UNSIGNED> posted = Posted();
      if (c.records) {
        EXPECT_EQ(posted, std::vector<UNSIGNED>{0}) << "the start word";
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(gVideoFilePath)), kFolder + name);
        EXPECT_EQ(Mov.VideoType, c.mode == ELIMITFORMULTIMEDIAMESSAGE ? 1u : 0u) << "H.263 only for a message";
        EXPECT_EQ(g_status.cam_settings.Quality, c.mode == ELIMITFORMULTIMEDIAMESSAGE ? QUALITY_BAD : QUALITY_GOOD);
        EXPECT_NE(NextName(type), name) << "the name is the clip's";
        Cancel_File_Name(type);
      } else {
        EXPECT_TRUE(posted.empty());
        EXPECT_EQ(NextName(type), name) << "the name is the next clip's";
        EXPECT_FALSE(cam->mRecordingWndCreated);
      }
      Cam_ResetState();
      gDialogManager->DeleteAllAppDialog();
    }
  });
}

TEST_F(CamcorderDrivesTest, AFailedOrTooShortClipAddsNoRowOpensNoViewAndGivesItsNameBack) {
  struct Case {
    RecordingCmd command;
    UINT8 error;
    const char* dialog;  // nullptr: none
    bool closes;         // a forced close still closes the camera
  };
  const Case kCases[] = {
      {ECMDCPSWITCH, kRecordWriteFailed, nullptr, false},
      {ECMDCPSWITCH, kRecordTooShort, nullptr, false},
      {ECMDForceClose, kRecordWriteFailed, nullptr, true},
      {ECMDForceClose, kRecordTooShort, nullptr, true},
      {ECMDNONE, kRecordWriteFailed, "Saving failed", false},
      {ECMDNONE, kRecordTooShort, "Recording time is too short", false},
      {ECMDSAVE, kRecordWriteFailed, "Saving failed", false},
      {ECMDSAVE, kRecordTooShort, "Recording time is too short", false},
      {ECMDCALL, kRecordWriteFailed, nullptr, false},
      {ECMDBT, kRecordTooShort, "Recording time is too short", false},
  };
  RunWithDrives([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << "stop " << int(c.command) << " error " << int(c.error));
      CCameraWnd camera;
      CCamcorderWnd* cam = Open(&camera);
      // The clip's name is taken and a partial file lies under it, as after a failed write.
      std::u16string name;
      ASSERT_NO_FATAL_FAILURE(TakeClipName(&name, "ftyp"));

      camera.mCameraModel->SetCamcorderState(c.command == ECMDCPSWITCH ? ECAMRECSTOP : ECAMSAVING);
      cam->DrawRecordingWindow();
      gEndStatus = FALSE;
      gCheckvideoDBStatus = 77;  // what ParsingDB would overwrite
      mSelectedCommand = c.command;
      cam->mDialogId = 0;
      cam->RecordComplete(c.error);

      EXPECT_FALSE(ViewOpened());
      EXPECT_EQ(gCheckvideoDBStatus, 77) << "no row";
      // The partial file aside (the name search steps over names in use), the counter is back.
      qnv5_unlink(gVideoFilePath);
      EXPECT_EQ(NextName(CT_CAM_VIDEO_MP4), name) << "the name is the next clip's";
      EXPECT_EQ(AppDialogText(cam->mDialogId), c.dialog != nullptr ? Wide(c.dialog) : u"");
      EXPECT_EQ(gEndStatus, c.closes ? TRUE : FALSE);
      EXPECT_EQ(mSelectedCommand, ECMDNONE);
      gDialogManager->DeleteAllAppDialog();
      BT_pairing_state = 0;
    }
    // The same stop that saved: the row is entered and the name stays the clip's.
    CCameraWnd camera;
    CCamcorderWnd* cam = Open(&camera);
    std::u16string name;
    ASSERT_NO_FATAL_FAILURE(TakeClipName(&name, ""));
    gCheckvideoDBStatus = 77;
    mSelectedCommand = ECMDForceClose;
    cam->RecordComplete(0);
    EXPECT_NE(gCheckvideoDBStatus, 77) << "the row was tried";
    EXPECT_NE(NextName(CT_CAM_VIDEO_MP4), name);
    gEndStatus = FALSE;
    mSelectedCommand = ECMDNONE;
  });
}

}  // namespace
