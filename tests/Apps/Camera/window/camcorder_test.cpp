// The camcorder window on the camera window without its task (no drive, no recording engine):
// the completion table's rows that keep the clip (the view only after a save or a hand-over to
// the modem side, "Memory full", the stop command cleared), the time-limited modes stop at
// exactly 10 and 30 s, two idle minutes post the exit key to the camera's queue (or close a
// paused recording), sweeps during a recording step zoom and brightness at once up to their
// ends, the viewfinder's slider shows on the first sweep and steps on the second, the exit key
// cancels a self-timer countdown instead of closing the camera, the message
// mode's size rule and two-row size list, the self-timer's totals, the storage choice
// without a card, the memory-card mark's place beside the self-timer's, and the rotated key
// hints per viewfinder mode.

#include <cstring>
#include <string>

#include "Apps/Camera/inc/CamcorderWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/DataManager.h"
#include "base/key_events.h"
#include "base/Settings/setting_manager.h"
#include "Apps/Camera/inc/CamcorderPostExpWnd.h"
#include "tests/Apps/Camera/window/camera_window_board.h"

namespace {

using camera_test::Wide;
using camera_test::Text;

class CamcorderTest : public camera_test::CameraWindowBoard {
 protected:
  static CCamcorderWnd* Open(CCameraWnd* camera) { return OpenCamcorder(camera); }
  static void Option(CCamcorderWnd* c, CameraOptionEvent event, INT32 menu, INT32 first) {
    INT32 report[4] = {event, menu, first, 0};
    c->CommandProc(ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_HANDLE_CAM_OPTION, report, sizeof report);
  }
};

TEST_F(CamcorderTest, TheCompletionOpensTheViewOnlyForASavedClip) {
  // The rows that keep the clip's name (the others give it back to the name counter on /c/,
  // which this board lacks; the recording scenario covers the discard).
  struct Case {
    RecordingCmd command;
    UINT8 error;
    bool view;
    const char* dialog;  // nullptr: none
    CamcorderState state;
  };
  const Case kCases[] = {
      {ECMDNONE, 0, true, nullptr, ECAMSAVING},
      {ECMDSAVE, 0, true, nullptr, ECAMSAVING},
      {ECMDCPSWITCH, 0, true, nullptr, ECAMRECSTOP},
      {ECMDForceClose, 0, false, nullptr, ECAMVIEWFINDER},
      {ECMDCALL, 0, false, nullptr, ECAMVIEWFINDER},
      {ECMDBT, 0, false, nullptr, ECAMSAVING},
      {ECMDSAVE, 9, false, "Memory full", ECAMSAVING},
      {ECMDNONE, 9, false, "Memory full", ECAMSAVING},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << "stop " << int(c.command) << " error " << int(c.error));
      CCameraWnd camera;
      CCamcorderWnd* cam = Open(&camera);
      camera.mCameraModel->SetCamcorderState(c.command == ECMDCPSWITCH ? ECAMRECSTOP : ECAMSAVING);
      cam->DrawRecordingWindow();
      gEndStatus = FALSE;
      BT_pairing_state = 0;
      mSelectedCommand = c.command;
      cam->mDialogId = 0;
      cam->RecordComplete(c.error);
      EXPECT_EQ(ViewOpened(), c.view);
      EXPECT_EQ(AppDialogText(cam->mDialogId), c.dialog != nullptr ? Wide(c.dialog) : u"");
      EXPECT_EQ(camera.mCameraModel->GetCamcorderState(), c.state);
      EXPECT_EQ(mSelectedCommand, c.error == 9 ? c.command : ECMDNONE) << "cleared after all but a full drive";
      EXPECT_EQ(gEndStatus, c.command == ECMDForceClose || c.error == 9 ? TRUE : FALSE);
      EXPECT_EQ(cam->mMemoryFullDlgOpened, c.error == 9 ? TRUE : FALSE);
      EXPECT_EQ(BT_pairing_state, c.command == ECMDBT ? 1 : 0);
      if (cam->mDialogId > 0) gDialogManager->DeleteAllAppDialog();
      mSelectedCommand = ECMDNONE;
    }
    gEndStatus = FALSE;
    BT_pairing_state = 0;
  });
}

TEST_F(CamcorderTest, TheTimeLimitedModesStopAtTheirSecond) {
  struct Case {
    RecordingModeValue mode;
    UINT32 seconds;
    bool stops;
  };
  const Case kCases[] = {{TEN_SEC, 9, false},        {TEN_SEC, 10, true},         {THIRTY_SEC, 10, false},
                         {THIRTY_SEC, 30, true},     {FORFULLMEMORY, 30, false},  {ELIMITFORMULTIMEDIAMESSAGE, 10, false}};
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " at " << c.seconds);
      CCameraWnd camera;
      CCamcorderWnd* cam = Open(&camera);
      cam->mViewfinderOption->RecordingMode = c.mode;
      camera.mCameraModel->SetCamcorderState(ECAMRECORDING);
      cam->DrawRecordingWindow();
      cam->mRecordingWndCreated = TRUE;
      mSelectedCommand = ECMDNONE;
      cam->RecordingTime(c.seconds);
      EXPECT_EQ(cam->mRecordTime, static_cast<INT32>(c.seconds * 1000));
      EXPECT_EQ(camera.mCameraModel->GetCamcorderState(), c.stops ? ECAMSAVING : ECAMRECORDING);
      EXPECT_EQ(mSelectedCommand, c.stops ? ECMDSAVE : ECMDNONE);
      EXPECT_EQ(cam->mTextLabel != nullptr, c.stops) << "the saving label";
      mSelectedCommand = ECMDNONE;
      mKeyBlocking = FALSE;
    }
  });
}

TEST_F(CamcorderTest, SweepsDuringARecordingStepAtOnceUpToTheEnds) {
  Run([&] {
    CCameraWnd camera;
    CCamcorderWnd* cam = Open(&camera);
    camera.mCameraModel->SetCamcorderState(ECAMRECORDING);
    const CamSetting_t* p = camera.mCameraModel->GetPreviewSettings();
    struct Case {
      INT16 report;
      int times;
      UINT8 zoom, brightness;
    } kCases[] = {{7, 1, 1, 4}, {7, 20, 12, 4}, {5, 13, 0, 4}, {8, 1, 0, 5}, {8, 9, 0, 8}, {6, 10, 0, 0}};
    for (const auto& c : kCases) {
      SCOPED_TRACE(testing::Message() << "report " << c.report << " x" << c.times);
      for (int i = 0; i < c.times; ++i) cam->SweepProc(c.report);
      EXPECT_EQ(cam->mViewfinderOption->Zoom, c.zoom);
      EXPECT_EQ(p->ZoomIndex, c.zoom);
      EXPECT_EQ(cam->mViewfinderOption->Brightness, c.brightness);
      EXPECT_EQ(p->Brightness, c.brightness);
    }
    EXPECT_EQ(cam->mSpinControl, nullptr) << "no slider while recording";
    EXPECT_TRUE(cam->mZoomValueChanged);
    EXPECT_TRUE(cam->mBrightnessValueChanged);
  });
}

TEST_F(CamcorderTest, TheViewfinderSliderShowsFirstAndStepsOnTheSecondSweep) {
  Run([&] {
    CCameraWnd camera;
    CCamcorderWnd* cam = Open(&camera);
    const CamSetting_t* p = camera.mCameraModel->GetPreviewSettings();
    cam->SweepProc(8);
    ASSERT_NE(cam->mSpinControl, nullptr);
    EXPECT_FALSE(cam->mSpinControl->IsHide());
    EXPECT_EQ(p->Brightness, 4) << "the first sweep only shows the slider";
    cam->SweepProc(8);
    EXPECT_EQ(p->Brightness, 5);
    EXPECT_EQ(cam->mViewfinderOption->Brightness, 5);
    EXPECT_EQ(cam->mZoomBrightSound, BIN_SOUND_CAMERA_BRIGHTNESS_LIGHT);
  });
}

TEST_F(CamcorderTest, TwoIdleMinutesPostTheExitKeyToTheCameraOrCloseAPausedRecording) {
  Run([&] {
    CCameraWnd camera;
    NU_QUEUE raw{};
    camera.CreateCommandProc(&raw, "QCamera");
    CCamcorderWnd* cam = Open(&camera);
    cam->Timer120Sec(TRUE);
    cam->TimerExpirationRoutineB();
    UNSIGNED words[80];
    UNSIGNED n = 0;
    ASSERT_EQ(NU_Receive_From_Queue(&raw, words, 80, &n, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(words[0], ECMD_MAIN_CAMERA_MUI);
    EXPECT_EQ(words[1], ECMD_KEY_OPERATION);
    CameraKeyOperation op{};
    std::memcpy(&op, &words[2], sizeof op);
    EXPECT_EQ(op.target, 2u) << "to the camcorder, through the camera's own queue";
    EXPECT_EQ(op.event.eventType, tkeyClick);
    EXPECT_EQ(op.event.eventButtons, EKEYDOWN);
    EXPECT_NE(NU_Receive_From_Queue(&raw, words, 80, &n, NU_NO_SUSPEND), NU_SUCCESS);

    // Paused: the camera closes at once, keeping the clip.
    camera.mCameraModel->SetCamcorderState(ECAMPAUSE);
    cam->TimerExpirationRoutineB();
    EXPECT_EQ(mSelectedCommand, ECMDForceClose);
    EXPECT_TRUE(gEmergencyClose);
    EXPECT_NE(NU_Receive_From_Queue(&raw, words, 80, &n, NU_NO_SUSPEND), NU_SUCCESS) << "no exit key then";
    mSelectedCommand = ECMDNONE;
    gEmergencyClose = FALSE;
    camera.DeleteCommandProc();
  });
}

TEST_F(CamcorderTest, TheExitKeyDuringTheCountdownCancelsIt) {
  Run([&] {
    CCameraWnd camera;
    CCamcorderWnd* cam = Open(&camera);
    Option(cam, ECameraOptionItemSelected, 1, THREESEC);
    auto click = [&](INT16 key) {
      rsEvent e{};
      e.eventType = tkeyClick;
      e.eventButtons = key;
      cam->GrafixWndCommandProc(cam->mWindow, &e, 0);
    };
    click(EKEYCENTER);
    EXPECT_EQ(cam->mTimerMode, 2);
    EXPECT_EQ(camera.mCameraModel->GetCamcorderState(), ECAMVIEWFINDER) << "the countdown runs first";
    for (UINT8 step = 1; step <= 2; ++step) {
      cam->TimerExpirationRoutineB();
      EXPECT_EQ(cam->mMulitCount, step);
    }
    click(EKEYDOWN);
    EXPECT_TRUE(cam->mTimerCancel);
    EXPECT_FALSE(gEndStatus) << "the exit key cancels the countdown, not the camera";
    click(EKEYCENTER);  // refused until the next step has reset it
    EXPECT_EQ(cam->mMulitCount, 2);
    cam->TimerExpirationRoutineB();
    EXPECT_EQ(cam->mMulitCount, 0);
    EXPECT_FALSE(cam->mTimerCancel);
    EXPECT_EQ(cam->mTimerMode, 0);
    EXPECT_EQ(camera.mCameraModel->GetCamcorderState(), ECAMVIEWFINDER);
  });
}

TEST_F(CamcorderTest, TheMessageModeRowsAndSizeRule) {
  Run([&] {
    CCameraWnd camera;
    CCamcorderWnd* cam = Open(&camera);
    CRecordViewfinderOptions* v = cam->mViewfinderOption;
    const CamSetting_t* p = camera.mCameraModel->GetPreviewSettings();
    v->Size = RECORDSIZE_QVGA;
    v->RecordingMode = FORFULLMEMORY;
    Option(cam, ECameraOptionItemSelected, 5, ELIMITFORMULTIMEDIAMESSAGE);
    EXPECT_EQ(v->Size, RECORDSIZE_QVGA) << "the rule waits for the menu to close";
    Option(cam, ECameraOptionClosed, 5, 0);
    EXPECT_EQ(v->Size, RECORDSIZE_QCIF);
    EXPECT_EQ(p->Size, RECORDSIZE_QCIF);
    // The message mode's size list has two rows: 176 x 144 and 128 x 96.
    Option(cam, ECameraOptionItemSelected, 0, 1);
    EXPECT_EQ(v->Size, RECORDSIZE_SQCIF);
    Option(cam, ECameraOptionItemSelected, 0, 0);
    EXPECT_EQ(v->Size, RECORDSIZE_QCIF);
    v->RecordingMode = TEN_SEC;
    Option(cam, ECameraOptionItemSelected, 0, 0);
    EXPECT_EQ(v->Size, RECORDSIZE_QVGA);
    // The self-timer's totals.
    const UINT8 kTotals[] = {0, 3, 5, 10};
    for (INT32 n = 0; n < 4; ++n) {
      Option(cam, ECameraOptionItemSelected, 1, n);
      EXPECT_EQ(cam->mTimerCountTal, kTotals[n]);
      EXPECT_EQ(cam->mTimerActive, n != 0 ? TRUE : FALSE);
    }
  });
}

TEST_F(CamcorderTest, TheCardIsTheStorageOnlyWhileOneIsIn) {
  struct Report {
    rsEvent* event;
    INT32 kind, tab, parent, child;
  };
  Run([&] {
    CCameraWnd camera;
    CCamcorderWnd* cam = Open(&camera);
    for (INT card : {0, 1}) {
      gTflashStatus = card;
      Report r{nullptr, ESettingPopupSavedAndClosed, 0, 1, 1};
      cam->CommandProc(ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_HANDLE_SETTINGPAGE, &r, sizeof r);
      EXPECT_EQ(cam->mSetting->DefaultStorage, card) << "card " << card;
    }
    Report quality{nullptr, ESettingPopupItemValueChanged, 0, 0, 2};
    cam->CommandProc(ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_HANDLE_SETTINGPAGE, &quality, sizeof quality);
    EXPECT_EQ(cam->mSetting->Quality, 2);
    EXPECT_EQ(camera.mCameraModel->GetPreviewSettings()->Quality, 3);
    gTflashStatus = 0;
  });
}

// An indicator's state as the camera's node table holds it: -1 absent, 0 hidden, 1 shown.
int Indicator(CCameraWnd& camera, INT id) {
  CNode* node = camera.mCommonImpl->Manager()->SearchNode(id);
  if (node == nullptr) return -1;
  return (static_cast<CTRL*>(node->mInstance)->cAttrib & HIDEATTR) != 0 ? 0 : 1;
}

TEST_F(CamcorderTest, TheCardMarkStandsBesideTheSelfTimerAndShowsOnlyForTheCard) {
  struct Case {
    UINT8 timer, storage;
    INT32 x;
  } const kCases[] = {{Timer_OFF, 1, 158}, {THREESEC, 1, 190}, {TENSEC, 1, 190}, {Timer_OFF, 0, 158}, {FIVESEC, 0, 190}};
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << "timer " << int(c.timer) << " storage " << int(c.storage));
      CCameraWnd camera;
      CCamcorderWnd* cam = Open(&camera);
      cam->mViewfinderOption->ViewfinderMode = FULL_SCREEN_INDICATOR;
      cam->mViewfinderOption->Timer = c.timer;
      cam->mSetting->DefaultStorage = c.storage;
      cam->checkTFMemory();
      ASSERT_NE(cam->mTFCardPic[0], nullptr);
      ASSERT_NE(cam->mTFCardPic[1], nullptr);
      const rect line = cam->mTFCardPic[0]->GetPictureBoxHandle()->cRect;
      const rect card = cam->mTFCardPic[1]->GetPictureBoxHandle()->cRect;
      EXPECT_EQ(line.Xmin, c.x);
      EXPECT_EQ(line.Xmax - line.Xmin, 2);
      EXPECT_EQ(card.Xmin, c.x + 2);
      EXPECT_EQ(card.Xmax - card.Xmin, 28);
      EXPECT_EQ(card.Ymax - card.Ymin, 25);
      EXPECT_EQ(Indicator(camera, EID_TFCard), c.storage == 1 ? 1 : 0);
      EXPECT_EQ(Indicator(camera, EID_Dot9), c.storage == 1 ? 1 : 0);
      // Drawn again, it moves rather than doubles.
      cam->mViewfinderOption->Timer = c.timer == Timer_OFF ? THREESEC : Timer_OFF;
      cam->checkTFMemory();
      EXPECT_EQ(cam->mTFCardPic[0]->GetPictureBoxHandle()->cRect.Xmin, c.timer == Timer_OFF ? 190 : 158);
    }
  });
}

TEST_F(CamcorderTest, TurnedTheViewfinderShowsTheKeyHintsItsModeAllows) {
  struct Case {
    Cam_Viewfinder_Mode mode;
    int side, bottom;  // the side hints (0, 2, 3, #) and the bottom ones (1, *): -1 never drawn
  } const kCases[] = {
      {FULL_SCREEN, 1, 1},
      {FULL_SCREEN_INDICATOR, 1, 1},
      {FULL_SCREEN_GUIDELINES, 0, 1},
      {STANDAD_RATIO, -1, -1},
  };
  const INT kSide[] = {EID_CamRKey0, EID_CamRKey2, EID_CamRKey3, EID_CamRKeyPound};
  const INT kBottom[] = {EID_CamRKey1, EID_CamRKeyStar};
  const INT kHiddenWhenTurned[] = {9, 11, 13, 14, 16, 5, 6, 7, 8};
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << "viewfinder mode " << int(c.mode));
      CCameraWnd camera;
      CCamcorderWnd* cam = Open(&camera);
      cam->mViewfinderOption->ViewfinderMode = c.mode;
      cam->UpdatePreviewWindow();
      cam->RotateMode(1);
      EXPECT_TRUE(cam->mRotateMode);
      for (INT id : kSide) EXPECT_EQ(Indicator(camera, id), c.side) << "side hint " << id;
      for (INT id : kBottom) EXPECT_EQ(Indicator(camera, id), c.bottom) << "bottom hint " << id;
      for (INT id : kHiddenWhenTurned) EXPECT_NE(Indicator(camera, id), 1) << "picture " << id;
      cam->RotateMode(0);
      EXPECT_FALSE(cam->mRotateMode);
      for (INT id : kSide) EXPECT_NE(Indicator(camera, id), 1) << "side hint " << id << " back upright";
      for (INT id : kBottom) EXPECT_NE(Indicator(camera, id), 1) << "bottom hint " << id << " back upright";
    }
  });
}

}  // namespace
