// What the camera window does with the option menu's and the settings page's choices: the
// model's fields, the shooting toggles and the settings the capture interface is given (read
// back from the interface's trace, the only place they leave the window).

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/spin_control.h"
#include "base/DBGUTL/debug.h"
#include "tests/Apps/Camera/window/camera_window_board.h"
#include "tests/support/history.h"
#include "tools/resimage/manifest.h"
#include "tools/resimage/painter.h"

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

// The RGB565 pixels of the resource image's picture at aIndex, as the firmware is given them.
std::vector<uint16_t> ImagePixels(IMAGE_INDEX aIndex) {
  std::ifstream in(RESOURCE_IMAGE_PATH, std::ios::binary);
  const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const size_t at = static_cast<size_t>(aIndex);
  if (at + 20 > image.size()) return {};
  auto word = [&](size_t o) { return uint32_t(image[o]) | uint32_t(image[o + 1]) << 8 | uint32_t(image[o + 2]) << 16 |
                                     uint32_t(image[o + 3]) << 24; };
  const size_t count = size_t(word(at)) * word(at + 4);
  if (at + 20 + count * 2 > image.size()) return {};
  std::vector<uint16_t> pixels(count);
  for (size_t i = 0; i < count; ++i) pixels[i] = uint16_t(image[at + 20 + 2 * i] | image[at + 21 + 2 * i] << 8);
  return pixels;
}

// The pixels of the one top-strip camera picture the manifest draws with aWords.
std::vector<uint16_t> PictureWithWords(const resimage::Manifest& aManifest, const std::string& aWords) {
  std::vector<uint16_t> found;
  int count = 0;
  for (const resimage::Item& item : aManifest.items) {
    if (item.kind != resimage::ItemKind::kPicture || item.name.rfind("IMG_CAMERA_TOP_", 0) != 0) continue;
    for (const resimage::DrawOp& op : item.ops) {
      if (op.kind == resimage::DrawOp::Kind::kText && op.text == aWords) {
        found = resimage::paint_picture(item);
        ++count;
        break;
      }
    }
  }
  EXPECT_EQ(count, 1) << "pictures drawn with " << aWords;
  return found;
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

// The shooting-mode indicator, once the menu has closed and when the viewfinder draws it
// afresh, shows the picture whose words name the mode chosen.
TEST_F(CameraChoiceTest, EachShootingModeShowsThePictureOfItsWords) {
  resimage::Manifest manifest;
  std::vector<std::string> errors;
  ASSERT_TRUE(resimage::load_manifest(RESIMAGE_MANIFEST_PATH, &manifest, &errors));
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    camera.mCameraModel->GetViewfinderOptions()->ViewfinderMode = FULL_SCREEN_INDICATOR;
    camera.DrawPreviewWindow();
    const struct {
      INT32 first, second;
      const char* words;
    } kModes[] = {
        {0, 0, "TAK"}, {0, 1, "AUTO"}, {1, 0, "X6"}, {1, 1, "X9"}, {1, 2, "X15"}, {0, 0, "TAK"},
    };
    for (const auto& m : kModes) {
      SCOPED_TRACE(m.words);
      camera._HandleCameraOptionEvent(ECameraOptionItemSelected, 0, m.first, m.second);
      camera._HandleCameraOptionEvent(ECameraOptionClosed, -1, -1, -1);
      const std::vector<uint16_t> expected = PictureWithWords(manifest, m.words);
      ASSERT_FALSE(expected.empty());
      const CPictureBoxMultiToggle* toggle = camera.mToggleCamPic[EID_Shooting_Mode];
      ASSERT_NE(toggle, nullptr);
      EXPECT_EQ(ImagePixels(toggle->mPicStruct->mImageIndex), expected) << "after the menu";
      CMultiToggleStruct entry = gCamTogglePic[EID_Shooting_Mode];
      camera.mCommonImpl->SetDefaultSetting(EID_Shooting_Mode, &entry);
      EXPECT_EQ(ImagePixels(entry.mImageIndex[entry.mCurrentIndexCount]), expected) << "drawn afresh";
    }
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
