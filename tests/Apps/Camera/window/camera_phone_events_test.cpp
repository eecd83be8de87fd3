// The phone's events during the camera and the camcorder, on the board with drives (the movie
// control task's queue takes the recording interface's words; nobody runs them): the screen
// going to the modem side stops what runs in every camera and camcorder state, its return
// brings the viewfinder back unless a call, an alarm or the settings page holds it; a call
// pauses a recording and its end stops and keeps it; a Bluetooth pairing ends a recording for
// Bluetooth in the state whose screen return opens the post view; an alarm pauses and its end
// restarts the camera's preview; a Bluetooth confirmation answered either way ends the recording
// its request paused, and brings the camera's viewfinder back. The screen's return over the
// post view ends the clip's play on the TV output.

#include <cstring>
#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Camera/inc/CamcorderPostExpWnd.h"
#include "Apps/Camera/inc/CamcorderWnd.h"
#include "Apps/Camera/inc/CameraIPCHandler.h"
#include "base/base/superpage.h"
#include "tests/Apps/Camera/window/camera_drive_board.h"
#include "drivers/video/osd.h"
#include "tests/support/tv_set.h"

namespace {

class CameraPhoneEventsTest : public camera_test::CameraDriveBoard {
 protected:
  // The display chip is on the bus: the TV output and the OSD's windows are the chip's.
  void SetUp() override {
    CameraDriveBoard::SetUp();
    tv.Attach();
  }
  void TearDown() override {
    CameraDriveBoard::TearDown();
    tv.Detach();
  }
  testsupport::TvSet tv;
  // The camera in its viewfinder, or the camcorder in its own over it.
  static CCamcorderWnd* Open(CCameraWnd* camera, bool aCamcorder) {
    Prepare(camera);
    camera->mCameraModel->SetCameraState(EPREVIEW);
    if (!aCamcorder) return nullptr;
    return MakeCamcorder(camera, true);
  }
  // The recording interface as if a recording ran.
  static void Recording(CCameraWnd* camera, CCamcorderWnd* cam, CamcorderState aState) {
    ASSERT_EQ(Cam_Start(u"/a/clip.mp4", 0, 0, &cam->mReports), 0);
    if (aState == ECAMPAUSE) {
      ASSERT_EQ(Cam_Pause(), 0);
    }
    camera->mCameraModel->SetCamcorderState(aState);
    cam->DrawRecordingWindow();
  }
  // Checks each case on a fresh camera, the phone's state reset before each and after all.
  template <typename Case, size_t N, typename Check>
  void EachCase(const Case (&cases)[N], Check check) {
    RunWithDrives([&] {
      for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        CCameraWnd camera;
        check(c, camera);
      }
      Reset();
    });
  }
  // The camcorder over the camera, recording.
  static CCamcorderWnd* OpenRecording(CCameraWnd* camera) {
    CCamcorderWnd* cam = Open(camera, true);
    Recording(camera, cam, ECAMRECORDING);
    return cam;
  }
  static void Reset() {
    Cam_ResetState();
    UNSIGNED word = 0, n = 0;
    while (NU_Receive_From_Queue(&GetQueueInfoPtr(Q_MOVCTRL)->queue, &word, 1, &n, NU_NO_SUSPEND) == NU_SUCCESS) {
    }
    gCallStatus = 0;
    gAlarmstatus = 0;
    gSwitchKeyON = 0;
    gSettingOpened = FALSE;
    mSelectedCommand = ECMDNONE;
    mKeyBlocking = FALSE;
    BT_pairing_state = 0;
    TheSuperPage.Camera.bCamStopOpp = false;
  }
};

TEST_F(CameraPhoneEventsTest, TheScreenTakenStopsWhatRunsInEachCameraState) {
  struct Case {
    const char* name;
    CameraState state;
    bool series;
    CameraState after;
    bool stopSeries;
  };
  const Case kCases[] = {
      {"viewfinder", EPREVIEW, false, EPREVIEWSTOP, false},
      {"a series being taken", ECAPTURING, true, ECAPTURING, true},
      {"the grid", EGridActive, false, EGridActive, false},
      {"the album", EAlbumView, false, EAlbumView, false},
  };
  EachCase(kCases, [&](const Case& c, CCameraWnd& camera) {
    Open(&camera, false);
    camera.mCameraModel->SetCameraState(c.state);
    camera.mMultiShotToggle = c.series;
    camera.IPCLockProcess(0);
    EXPECT_EQ(camera.mCameraModel->GetCameraState(), c.after);
    EXPECT_EQ(TheSuperPage.Camera.bCamStopOpp, c.stopSeries);
    camera.mMultiShotToggle = FALSE;
  });
}

TEST_F(CameraPhoneEventsTest, TheScreenTakenStopsTheCamcorderAndKeepsTheClip) {
  struct Case {
    const char* name;
    CamcorderState state;
    bool call;
    CamcorderState after;
    RecordingCmd stop;
  };
  const Case kCases[] = {
      {"viewfinder", ECAMVIEWFINDER, false, ECAMVIEWSTOP, ECMDNONE},
      {"recording", ECAMRECORDING, false, ECAMRECSTOP, ECMDCPSWITCH},
      {"paused", ECAMPAUSE, false, ECAMRECSTOP, ECMDCPSWITCH},
      {"paused by a call", ECAMPAUSE, true, ECAMPAUSE, ECMDCALL},
  };
  EachCase(kCases, [&](const Case& c, CCameraWnd& camera) {
    CCamcorderWnd* cam = Open(&camera, true);
    if (c.state != ECAMVIEWFINDER) Recording(&camera, cam, c.state);
    gCallStatus = c.call ? 1 : 0;
    camera.IPCLockProcess(0);
    EXPECT_EQ(camera.mCameraModel->GetCamcorderState(), c.after);
    EXPECT_EQ(mSelectedCommand, c.stop);
  });
}

TEST_F(CameraPhoneEventsTest, TheScreenBackRestartsTheViewfinderUnlessSomethingHoldsIt) {
  struct Case {
    const char* name;
    INT32 call, alarm;
    bool page;
    CameraState after;
  };
  const Case kCases[] = {
      {"nothing holds it", 0, 0, false, EPREVIEW},
      {"a call", 1, 0, false, EPREVIEWSTOP},
      {"an alarm", 0, 1, false, EPREVIEWSTOP},
      {"the settings page", 0, 0, true, EPREVIEWSTOP},
  };
  EachCase(kCases, [&](const Case& c, CCameraWnd& camera) {
    Open(&camera, false);
    camera.mCameraModel->SetCameraState(EPREVIEWSTOP);
    gSettingOpened = c.page ? TRUE : FALSE;
    gCallStatus = c.call;
    gAlarmstatus = c.alarm;
    camera.IPCLockProcess(1);
    EXPECT_EQ(camera.mCameraModel->GetCameraState(), c.after);
  });
}

TEST_F(CameraPhoneEventsTest, TheScreenBackOverThePostViewEndsTheClipsPlayOnTheTv) {
  // With the cable in, the clip's play on the TV ends with video window 0 laid out for the TV
  // raster again (it was left in the panel's layout here).
  struct Case {
    const char* name;
    CamcorderState state;
    INT32 call;
    bool laidOutForTv;
    CamcorderState after;
  };
  const Case kCases[] = {
      {"the post view", ECAMSTANDBY, 0, true, ECAMSTANDBY},
      {"the post view during a call", ECAMSTANDBY, 1, false, ECAMSTANDBY},
      {"the stopped viewfinder", ECAMVIEWSTOP, 0, false, ECAMVIEWFINDER},
  };
  EachCase(kCases, [&](const Case& c, CCameraWnd& camera) {
    Open(&camera, true);
    camera.mCameraModel->SetCamcorderState(c.state);
    gCallStatus = c.call;
    TheSuperPage.TVout = 1;
    H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 960, 320);
    camera.IPCLockProcess(1);
    EXPECT_EQ(tv.ClipPlacedForTv(), c.laidOutForTv);
    TheSuperPage.TVout = 0;
    EXPECT_EQ(camera.mCameraModel->GetCamcorderState(), c.after);
  });
}

TEST_F(CameraPhoneEventsTest, ACallPausesARecordingAndItsEndStopsAndKeepsIt) {
  RunWithDrives([&] {
    Reset();
    CCameraWnd camera;
    OpenRecording(&camera);
    camera.IPCHandler()->CallHandleCommand(ECALLOFFERING);
    EXPECT_EQ(camera.mCameraModel->GetCamcorderState(), ECAMPAUSE);
    EXPECT_EQ(mSelectedCommand, ECMDNONE) << "only paused";

    // While the modem side holds the screen the end changes nothing.
    gSwitchKeyON = 1;
    camera.IPCHandler()->CallHandleCommand(ECALLDISCONNECT);
    EXPECT_EQ(mSelectedCommand, ECMDNONE);
    gSwitchKeyON = 0;
    camera.IPCHandler()->CallHandleCommand(ECALLDISCONNECT);
    EXPECT_EQ(mSelectedCommand, ECMDCALL) << "stopped, and the completion keeps the clip";
    Reset();
  });
}

TEST_F(CameraPhoneEventsTest, APairingEndsARecordingSoThatTheScreenReturnOpensItsView) {
  RunWithDrives([&] {
    Reset();
    CCameraWnd camera;
    OpenRecording(&camera);
    camera.IPCHandler()->Bt_Pairing_HandleCommand();
    EXPECT_EQ(mSelectedCommand, ECMDBT);
    EXPECT_EQ(camera.mCameraModel->GetCamcorderState(), ECAMRECSTOP);
    EXPECT_EQ(camera.mCameraModel->GetCameraState(), ERECORDING) << "the camera's own state is left alone";
    // The completion for Bluetooth, then the screen's return: the clip's view.
    BT_pairing_state = 1;
    mSelectedCommand = ECMDNONE;
    camera.IPCLockProcess(1);
    EXPECT_NE(CamcorderPostWnd, nullptr);
    delete CamcorderPostWnd;
    CamcorderPostWnd = nullptr;
    Reset();
  });
}

TEST_F(CameraPhoneEventsTest, AnAlarmPausesAndItsEndRestartsTheCamerasPreview) {
  RunWithDrives([&] {
    Reset();
    {
      CCameraWnd camera;
      OpenRecording(&camera);
      camera.IPCHandler()->AlarmHandleCommand(EAlarm);
      EXPECT_EQ(camera.mCameraModel->GetCamcorderState(), ECAMPAUSE);
      EXPECT_EQ(AlarmDialogAckState, 1);
    }
    Reset();
    CCameraWnd camera;
    Open(&camera, false);
    camera.IPCHandler()->AlarmHandleCommand(EAlarm);
    EXPECT_EQ(camera.mCameraModel->GetCameraState(), EPREVIEWSTOP);
    gAlarmstatus = 1;
    camera.IPCHandler()->AlarmHandleCommand(EAlarm_End);
    EXPECT_EQ(camera.mCameraModel->GetCameraState(), EPREVIEW);
    EXPECT_EQ(gAlarmstatus, 0);
    AlarmDialogAckState = 0;
    Reset();
  });
}

// The alarm's answer handed over by the manager (any of its keys, a key it does not know
// logged): the alarm is over and a viewfinder the alarm stopped runs again with its keys; a
// camera doing anything else keeps doing it, and an answer without its byte is dropped.
TEST_F(CameraPhoneEventsTest, TheAlarmsAnswerRestartsTheViewfinderTheAlarmStopped) {
  RunWithDrives([&] {
    const struct {
      const char* what;
      CameraState before;
      std::vector<UINT8> answer;
      CameraState after;
      INT32 alarm;
    } kCases[] = {
        {"snooze over the stopped viewfinder", EPREVIEWSTOP, {EIDSNOOZE}, EPREVIEW, 0},
        {"OK over the stopped viewfinder", EPREVIEWSTOP, {EIDOK}, EPREVIEW, 0},
        {"an unknown key still ends the alarm", EPREVIEWSTOP, {77}, EPREVIEW, 0},
        {"a running viewfinder is left alone", EPREVIEW, {EIDOK}, EPREVIEW, 0},
        {"a photo being saved is left alone", ECAPTURE, {EIDOK}, ECAPTURE, 0},
        {"an answer without its byte", EPREVIEWSTOP, {}, EPREVIEWSTOP, 1},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.what);
      Reset();
      CCameraWnd camera;
      Open(&camera, false);
      camera.mCameraModel->SetCameraState(c.before);
      gAlarmstatus = 1;
      mKeyBlocking = TRUE;
      std::vector<UINT8> answer = c.answer;
      camera._CommandProc(ECMD_MAIN_SYS_CMD, ECMD_SYS_ALRAM, answer.empty() ? nullptr : answer.data(),
                          static_cast<UINT>(answer.size()));
      EXPECT_EQ(camera.mCameraModel->GetCameraState(), c.after);
      EXPECT_EQ(gAlarmstatus, c.alarm);
      if (c.before == EPREVIEWSTOP && c.after == EPREVIEW) {
        EXPECT_FALSE(mKeyBlocking);
      }
    }
    Reset();
  });
}

TEST_F(CameraPhoneEventsTest, ABluetoothConfirmationAnsweredEitherWayEndsThePausedRecording) {
  RunWithDrives([&] {
    for (UINT8 answer : {EIDYES, EIDNO}) {
      SCOPED_TRACE(int(answer));
      Reset();
      {
        CCameraWnd camera;
        CCamcorderWnd* cam = Open(&camera, true);
        Recording(&camera, cam, ECAMRECORDING);
        camera.IPCHandler()->Bt_HandleCommand();
        EXPECT_EQ(camera.mCameraModel->GetCamcorderState(), ECAMPAUSE) << "paused, not stopped";
        camera.Bt_DialogHandleCommand(answer);
        EXPECT_EQ(mSelectedCommand, ECMDSAVE) << "stopped, the clip kept";
        EXPECT_EQ(camera.mCameraModel->GetCamcorderState(), ECAMSAVING);
      }
      Reset();
      CCameraWnd camera;
      Open(&camera, false);
      camera.IPCHandler()->Bt_HandleCommand();
      EXPECT_EQ(camera.mCameraModel->GetCameraState(), EPREVIEWSTOP);
      camera.Bt_DialogHandleCommand(answer);
      EXPECT_EQ(camera.mCameraModel->GetCameraState(), EPREVIEW) << "the viewfinder back";
    }
    AlarmDialogAckState = 0;
    Reset();
  });
}

}  // namespace
