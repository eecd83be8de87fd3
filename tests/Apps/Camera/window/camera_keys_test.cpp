// The camera window's keys and its timer's count-down, on the window without its task: the
// capture guards, the down key stopping a count-down or a multi shot instead of closing, the
// modem side's keypad mapped onto zoom and brightness, sweeps to the option menu and the
// settings page, the rotated layout with the cover closed, and the self-timer's steps.

#include <string>
#include <vector>

#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/key_events.h"
#include "tests/Apps/Camera/window/camera_window_board.h"

namespace {

class CameraKeysTest : public camera_test::CameraWindowBoard {
 protected:
  static rsEvent Click(INT16 key) {
    rsEvent e{};
    e.eventType = tkeyClick;
    e.eventButtons = key;
    return e;
  }
  static void Press(CCameraWnd* camera, INT16 key) {
    rsEvent e = Click(key);
    camera->GrafixWndCommandProc(camera->GetWindowHandle(), &e, 0);
  }
  static bool Visible(const CPictureBoxBase* box) {
    return box != nullptr && box->GetPictureBoxHandle() != nullptr &&
           (box->GetPictureBoxHandle()->cAttrib & HIDEATTR) == 0;
  }
};

TEST_F(CameraKeysTest, KeysActByTheirTableAndTheGuards) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    camera.DrawPreviewWindow();
    CCamViewfinderOptions* v = camera.mCameraModel->GetViewfinderOptions();
    v->Zoom = 5;
    v->Brightness = 4;
    camera.mCameraModel->GetPreviewSettings()->ZoomIndex = 5;
    camera.mCameraModel->GetPreviewSettings()->Brightness = 4;
    struct Case {
      const char* name;
      bool countDown, multiShot;
      INT16 key;
      UINT8 zoom, brightness;
      std::vector<std::string> opened;  // "shot", "jump menu"
    };
    const Case kCases[] = {
        {"centre: the shot", false, false, EKEYCENTER, 5, 4, {"shot"}},
        {"camera key: the shot", false, false, EKEYCAMERA, 5, 4, {"shot"}},
        {"centre during a count-down: nothing", true, false, EKEYCENTER, 5, 4, {}},
        {"up: the jump menu", false, false, EKEYUP, 5, 4, {"jump menu"}},
        {"up during a multi shot: nothing", false, true, EKEYUP, 5, 4, {}},
        {"right: the camcorder (queued)", false, false, EKEYRIGHT, 5, 4, {}},
        {"keypad 2: the zoom slider at the zoom there is", false, false, EKEYCP2, 5, 4, {}},
        {"keypad 2: zoom out", false, false, EKEYCP2, 4, 4, {}},
        {"side up: zoom in", false, false, EKEYCPSIDEUP, 5, 4, {}},
        {"keypad 3: zoom in", false, false, EKEYCP3, 6, 4, {}},
        {"side down: zoom out", false, false, EKEYCPSIDEDOWN, 5, 4, {}},
        {"keypad 0: the brightness slider in its place", false, false, EKEYCP0, 5, 4, {}},
        {"keypad 0: darker", false, false, EKEYCP0, 5, 3, {}},
        {"keypad #: lighter", false, false, EKEYCPPOUND, 5, 4, {}},
        {"keypad 2 during a count-down: nothing", true, false, EKEYCP2, 5, 4, {}},
        {"keypad 7: nothing", false, false, EKEYCP7, 5, 4, {}},
        {"keypad *: nothing in the plain viewfinder", false, false, EKEYCPSTAR, 5, 4, {}},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      camera.mCameraModel->SetCameraState(c.multiShot ? ECAPTURING : EPREVIEW);
      camera.mMultiShotToggle = c.multiShot;
      camera.mTimerCancel = c.countDown;
      mKeyBlocking = FALSE;
      Press(&camera, c.key);
      EXPECT_EQ(v->Zoom, c.zoom);
      EXPECT_EQ(v->Brightness, c.brightness);
      // A shot starts the capture: the post-capture window, which this viewfinder has not
      // made, would take it from there.
      std::vector<std::string> seen;
      if (!c.multiShot && camera.mCameraModel->GetCameraState() == ECAPTURING) seen.push_back("shot");
      if (camera.mOptionWnd != nullptr && !camera.mOptionWnd->IsHidden()) seen.push_back("jump menu");
      EXPECT_EQ(seen, c.opened);
      // Closing the jump menu refreshes the viewfinder, which puts a slider away.
      if (camera.mOptionWnd != nullptr) camera.CloseOptionWnd();
    }
    camera.mMultiShotToggle = FALSE;
    camera.mTimerCancel = FALSE;

    // Sweeps to the right open the option menu, to the left the settings page.
    for (INT16 state : {1, 2}) {
      camera.SweepProc(state);
      ASSERT_NE(camera.mOption, nullptr);
      EXPECT_FALSE(camera.mOption->IsHidden());
      camera.CameraOptionwndDelete();
    }
    camera.SweepProc(3);
    EXPECT_NE(camera.mSettingPage, nullptr);
    EXPECT_TRUE(gSettingOpened);
    delete camera.mSettingPage;
    camera.mSettingPage = nullptr;
    gSettingOpened = FALSE;
    // Zoom stops at its ends (the first sweep of each kind shows its slider).
    for (int i = 0; i < 20; ++i) camera.SweepProc(7);
    EXPECT_EQ(v->Zoom, kZoomSteps);
    for (int i = 0; i < 20; ++i) camera.SweepProc(6);
    EXPECT_EQ(v->Brightness, 0);
  });
}

TEST_F(CameraKeysTest, DownStopsACountDownOrAMultiShotWithoutClosing) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    camera.mTimerCancel = TRUE;
    Press(&camera, EKEYDOWN);
    EXPECT_TRUE(camera.mTimerBreak);
    EXPECT_FALSE(mCameraClosing);
    camera.mTimerCancel = FALSE;
    camera.mTimerBreak = FALSE;
    TheSuperPage.Camera.bCamStopOpp = false;
    camera.mMultiShotToggle = TRUE;
    camera.mCameraModel->SetCameraState(ECAPTURING);
    Press(&camera, EKEYDOWN);
    EXPECT_TRUE(TheSuperPage.Camera.bCamStopOpp);
    EXPECT_FALSE(mCameraClosing);
  });
}

TEST_F(CameraKeysTest, TheClosedCoverShowsTheKeypadHints) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    const struct {
      UINT8 mode;
      std::vector<int> shownKeys;  // of EID_RKey0 .. EID_RKeyPound
      bool rotatedHints;
    } kCases[] = {{FULL_SCREEN, {0, 1, 2, 3, 4, 5}, true},
                  {FULL_SCREEN_INDICATOR, {0, 1, 2, 3, 4, 5}, true},
                  {FULL_SCREEN_GUIDELINES, {1, 4}, false}};
    for (const auto& c : kCases) {
      SCOPED_TRACE(int(c.mode));
      camera.mCameraModel->GetViewfinderOptions()->ViewfinderMode = c.mode;
      camera.DrawPreviewWindow();
      TheSuperPage.HallSensing = 1;
      Press(&camera, EKEYCPHALLSENSINGON);
      std::vector<int> shown;
      for (int i = 0; i < 6; ++i)
        if (Visible(camera.mKeyPic[i])) shown.push_back(i);
      EXPECT_EQ(shown, c.shownKeys);
      EXPECT_EQ(Visible(camera.mRotateKeyPic[1]), c.rotatedHints);
      EXPECT_FALSE(Visible(camera.CameraPicA[EID_ArrowL])) << "the side hints give way";
      EXPECT_TRUE(camera.mRotateMode);
      TheSuperPage.HallSensing = 0;
      Press(&camera, EKEYCPHALLSENSINGOFF);
      EXPECT_FALSE(camera.mRotateMode);
      EXPECT_FALSE(Visible(camera.mKeyPic[1]));
    }
  });
}

TEST_F(CameraKeysTest, TheSelfTimerCountsItsSecondsAndShootsAtTheLast) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    camera.mCommonImpl->InitCountIndicator(nullptr, &camera);
    camera.mTimerActive = TRUE;
    camera.mTimerCountTal = 3;
    camera.mCameraModel->SetCameraState(EPREVIEW);
    auto shownCount = [&] {
      const INT32 offset = static_cast<INT32>(camera.mCommonImpl->CountDigit(1)->mPicStruct->mImageIndex) -
                           static_cast<INT32>(BMP_IMG_CAMERA_VIDEOPLAYER_TIME_00);
      return offset / gCountOffset;
    };
    Press(&camera, EKEYCENTER);
    EXPECT_EQ(camera.mTimerMode, 2);
    EXPECT_TRUE(camera.mTimerCancel);
    std::vector<int> counts;
    for (int step = 0; step < 4; ++step) {
      EXPECT_NE(camera.mCameraModel->GetCameraState(), ECAPTURING) << "no shot before step " << step;
      camera.TimerExpirationRoutineB();
      counts.push_back(step < 3 ? shownCount() : -1);
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(camera.mCameraModel->GetCameraState(), ECAPTURING) << "the shot at the last step";
    EXPECT_FALSE(camera.mTimerCancel);

    // The down key during the count-down: the next step puts the counter back, no shot.
    camera.mCameraModel->SetCameraState(EPREVIEW);
    Press(&camera, EKEYCENTER);
    camera.TimerExpirationRoutineB();
    camera.TimerExpirationRoutineB();
    Press(&camera, EKEYDOWN);
    camera.TimerExpirationRoutineB();
    EXPECT_EQ(shownCount(), 0);
    EXPECT_EQ(camera.mMulitCount, 0);
    EXPECT_FALSE(camera.mTimerCancel);
    EXPECT_EQ(camera.mTimerMode, 0) << "the idle timer runs again";
    EXPECT_EQ(camera.mOptionWnd, nullptr);
    EXPECT_EQ(camera.mCameraModel->GetCameraState(), EPREVIEW);
  });
}

}  // namespace
