// What the camera window does with the option menu's and the settings page's choices: the
// model's fields, the shooting toggles and the settings the capture interface is given (read
// back from the interface's trace, the only place they leave the window).

#include <cstdio>
#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/spin_control.h"
#include "base/DBGUTL/debug.h"
#include "tests/Apps/Camera/window/camera_window_board.h"
#include "tests/support/history.h"

namespace {

// The capture interface's settings since the last call, as "index=value".
std::vector<std::string> ControlCalls() {
  std::vector<std::string> calls;
  for (const std::string& t : testsupport::HistoryTexts()) {
    int index = 0, value = 0;
    const size_t at = t.find("CI_Control(");
    if (at != std::string::npos && std::sscanf(t.c_str() + at, "CI_Control(%d, %d)", &index, &value) == 2) {
      calls.push_back(std::to_string(index) + "=" + std::to_string(value));
    }
  }
  testsupport::FreshHistory();
  return calls;
}

class CameraChoiceTest : public camera_test::CameraWindowBoard {
 protected:
  void StartInTask() override {
    CameraWindowBoard::StartInTask();
    gDebugMask |= KCOMMON;
    testsupport::FreshHistory();
  }
};

TEST_F(CameraChoiceTest, MenuChoicesReachTheModelAndTheSensor) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    camera.DrawPreviewWindow();
    CCamViewfinderOptions* v = camera.mCameraModel->GetViewfinderOptions();
    CamSetting_t* p = camera.mCameraModel->GetPreviewSettings();
    struct Case {
      const char* name;
      INT32 menu, first, second;
      std::vector<std::string> controls;
    };
    const Case kCases[] = {
        {"size 640 x 480", 1, 4, -1, {"11=4"}},
        {"timer 5 s", 2, 2, -1, {}},
        {"effect sepia", 3, 2, -1, {"8=2"}},
        {"white balance cloudy", 5, 1, -1, {"6=1"}},
        {"ISO 400", 6, 2, -1, {"4=2"}},
        {"viewfinder with guide lines", 9, 2, -1, {}},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      ControlCalls();
      camera._HandleCameraOptionEvent(ECameraOptionItemSelected, c.menu, c.first, c.second);
      EXPECT_EQ(ControlCalls(), c.controls);
    }
    EXPECT_EQ(v->Size, 4);
    EXPECT_EQ(p->Size, 4u);
    EXPECT_EQ(v->CAMTimer, 2);
    EXPECT_EQ(v->Effects, 2);
    EXPECT_EQ(p->Effect, 2u);
    EXPECT_EQ(v->WhiteBalance, 1);
    EXPECT_EQ(p->WhiteBalance, 1u);
    EXPECT_EQ(v->ISO, 2);
    EXPECT_EQ(p->ISO, 2u);
    EXPECT_EQ(v->ViewfinderMode, 2);

    // The timer's count for each row.
    const struct {
      INT32 row;
      BOOL active;
      UINT8 count;
    } kTimers[] = {{1, TRUE, 3}, {2, TRUE, 5}, {3, TRUE, 10}, {0, FALSE, 0}};
    for (const auto& t : kTimers) {
      camera._HandleCameraOptionEvent(ECameraOptionItemSelected, 2, t.row, -1);
      EXPECT_EQ(camera.mTimerActive, t.active);
      EXPECT_EQ(camera.mTimerCountTal, t.count);
    }
  });
}

TEST_F(CameraChoiceTest, ShootingModesSetTheirToggles) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    camera.DrawPreviewWindow();
    CCamViewfinderOptions* v = camera.mCameraModel->GetViewfinderOptions();
    CCamSettings* s = camera.mCameraModel->GetCameraSettings();
    // Self shot: the sub-mode only; the self shot itself waits for the menu to close.
    camera._HandleCameraOptionEvent(ECameraOptionItemSelected, 0, 0, 2);
    EXPECT_TRUE(camera.mSelfShotActive);
    EXPECT_EQ(v->SingleSotMode, 2);
    EXPECT_EQ(s->SingleShotMode, 2);
    // Multi-shot after a self shot: the single shot's sub-mode goes back to 0 in both records.
    const struct {
      INT32 second;
      UINT8 count;
    } kSeries[] = {{0, 6}, {1, 9}, {2, 15}};
    for (const auto& c : kSeries) {
      camera._HandleCameraOptionEvent(ECameraOptionItemSelected, 0, 1, c.second);
      EXPECT_EQ(camera.mMultiCountNum, c.count);
      EXPECT_EQ(v->MultiShotMode, c.second);
    }
    EXPECT_TRUE(camera.mMultiShotToggle);
    EXPECT_FALSE(camera.mSelfShotActive);
    EXPECT_EQ(s->SingleShotMode, 0);
    EXPECT_EQ(v->SingleSotMode, 255);
    // The size list is fixed during a series: a size choice changes nothing.
    const UINT8 size = v->Size;
    ControlCalls();
    camera._HandleCameraOptionEvent(ECameraOptionItemSelected, 1, 0, -1);
    EXPECT_EQ(v->Size, size);
    EXPECT_TRUE(ControlCalls().empty());
    // Closing in multi-shot mode shows the counter at 0 of the series.
    camera._HandleCameraOptionEvent(ECameraOptionClosed, -1, -1, -1);
    EXPECT_FALSE(camera.mCommonImpl->IsCountHidden());
    EXPECT_FALSE(mKeyBlocking);
    // The mosaic clears the series.
    camera._HandleCameraOptionEvent(ECameraOptionItemSelected, 0, 2, -1);
    EXPECT_TRUE(camera.mMosaicShotToggle);
    EXPECT_FALSE(camera.mMultiShotToggle);
  });
}

TEST_F(CameraChoiceTest, TheSettingsPageStoresItsValuesAndSendsThreeOnClosing) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    camera.DrawPreviewWindow();
    CCamSettings* s = camera.mCameraModel->GetCameraSettings();
    CamSetting_t* p = camera.mCameraModel->GetPreviewSettings();
    struct Case {
      const char* name;
      INT32 item, value;
      INT tflash;
      UINT8 CCamSettings::*field;
      UINT8 stored;
    };
    const Case kCases[] = {
        {"quality economy", 0, 3, 0, &CCamSettings::Quality, 3},
        {"spot metering", 1, 1, 0, &CCamSettings::ExposureMetering, 1},
        {"night shot on", 2, 1, 0, &CCamSettings::NightShot, 1},
        {"zoom sound off", 4, 1, 0, &CCamSettings::ZoomSound, 1},
        {"card storage without a card", 6, 1, 0, &CCamSettings::DefaultStorage, 0},
        {"card storage with a card", 6, 1, 1, &CCamSettings::DefaultStorage, 1},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      gTflashStatus = c.tflash;
      camera._HandleSettingPageEvent(nullptr, ESettingPopupSavedAndClosed, 0, c.item, c.value);
      EXPECT_EQ(s->*(c.field), c.stored);
    }
    EXPECT_EQ(gSelectedTflash, 1);
    EXPECT_EQ(p->Quality, 3u);
    EXPECT_EQ(p->Metering_Exposure, 1u);
    EXPECT_EQ(p->NightShot, 1u);
    gTflashStatus = 0;
    gSelectedTflash = 0;

    // Closed during a call: the three sensor values go out, no indicator changes, OSD stays off.
    gCallStatus = 1;
    gSettingOpened = TRUE;
    ControlCalls();
    camera._HandleSettingPageEvent(nullptr, ESettingWndClosed, 0, 0, 0);
    EXPECT_EQ(ControlCalls(), (std::vector<std::string>{"9=1", "10=3", "5=1"}));
    EXPECT_FALSE(gSettingOpened);
    EXPECT_FALSE(camera.TmpQuality);
    gCallStatus = 0;
  });
}

TEST_F(CameraChoiceTest, AHeldZoomSoundsOnceAndTheSliderGoesAfterItsTime) {
  Run([&] {
    gDebugMask |= KGRAFIX;
    CCameraWnd camera;
    Prepare(&camera);
    camera.DrawPreviewWindow();
    camera.mCameraModel->GetCameraSettings()->ZoomSound = 0;
    camera.mCameraModel->GetViewfinderOptions()->Zoom = 0;
    auto sounds = [] {
      int n = 0;
      for (const std::string& t : testsupport::HistoryTexts()) n += t.find("CameraSound ON") != std::string::npos;
      testsupport::FreshHistory();
      return n;
    };
    sounds();
    mKeyBlocking = FALSE;
    gLongZoomON = 1;
    for (int i = 0; i < 4; ++i) camera.SweepProc(ESweepLeftBottomToTop);
    EXPECT_EQ(sounds(), 1);
    gLongZoomON = 0;
    camera.SweepProc(ESweepLeftBottomToTop);
    EXPECT_EQ(sounds(), 1);
    // The first sweep only shows the slider; the four after it step.
    EXPECT_EQ(camera.mCameraModel->GetPreviewSettings()->ZoomIndex, 4u);
    EXPECT_EQ(camera.mCameraModel->GetViewfinderOptions()->Zoom, 4);
    EXPECT_EQ(BrightZoomvalue, 4);
    ASSERT_NE(camera.mSpinControl, nullptr);
    EXPECT_EQ(camera.mSpinControl->GetCurrentValue(), 4u);
    // Three seconds after the last step the slider goes.
    EXPECT_TRUE(camera.SliderShown());
    EXPECT_EQ(camera.mTimerMode, 1);
    EXPECT_EQ(camera.mTimerTime, 3000u);
    camera.TimerExpirationRoutineB();
    EXPECT_FALSE(camera.SliderShown());
  });
}

}  // namespace
