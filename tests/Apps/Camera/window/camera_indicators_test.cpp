// The camera's shared indicators and counter over a live window: lists end at -1, a key
// without a picture is skipped, a filled slot is kept, a key drawn twice is replaced, the
// counter shows two digits capped at 99 and stands still while hidden, a toggle ignores values
// past its pictures, the multi-shot toggle's pictures, the remembered window handle, switching
// the camera off in each state, and the card indicator's place beside the night-shot and
// self-timer indicators.

#include <string>

#include "Apps/Camera/inc/CameraWnd.h"
#include "tests/Apps/Camera/window/camera_window_board.h"

namespace {

using controls_test::ControlBoard;
using controls_test::TestWnd;

IMAGE_INDEX Shown(const CPictureBoxBase* box) { return box->mPicStruct->mImageIndex; }

// The camera's settings as a first start makes them, without a database.
void LoadDefaults(CCameraCommonImpl* common) { common->GetCameraModel()->LoadCameraSettings(nullptr, nullptr); }

class CameraIndicatorsTest : public camera_test::CameraWindowBoard {};

TEST_F(CameraIndicatorsTest, FixedPicturesFollowTheirListsAndKeys) {
  Run([&] {
    TestWnd wnd;
    CCameraCommonImpl common(nullptr);
    LoadDefaults(&common);
    CPictureBoxBase* pics[17] = {};
    INT none[] = {EID_NULL, EID_Dot1, EID_NULL};
    common.DrawIndicator(nullptr, pics, &wnd, none);
    EXPECT_EQ(common.Manager()->SearchNode(EID_Dot1), nullptr) << "a list that starts with -1 draws nothing";

    INT two[] = {EID_Dot1, EID_Zoom, EID_NULL};
    common.DrawIndicator(nullptr, pics, &wnd, two);
    ASSERT_NE(pics[EID_Zoom], nullptr);
    CPictureBoxBase* kept = pics[EID_Zoom];
    common.DrawIndicator(nullptr, pics, &wnd, two);
    EXPECT_EQ(pics[EID_Zoom], kept) << "a filled slot keeps its control";

    // Hiding skips a key without a picture and goes on with the next.
    INT hide[] = {EID_TFCard, EID_Zoom, EID_NULL};
    common.UpdateIndicator(hide, EHIDE, &wnd);
    EXPECT_NE(kept->GetPictureBoxHandle()->cAttrib & HIDEATTR, 0u);
    common.UpdateIndicator(hide, EUNHIDE, &wnd);
    EXPECT_EQ(kept->GetPictureBoxHandle()->cAttrib & HIDEATTR, 0u);

    // A key drawn again through the second path replaces its node with the new control.
    CPictureBoxBase* card = nullptr;
    CPictureStruct pic{BMP_IMG_CAMERA_TOP_TF_MEMORY, 230, 2, 28, 25};
    common.drawIndicator2(&pic, &card, &wnd, EID_TFCard);
    CTRL* first = card->GetPictureBoxHandle();
    common.drawIndicator2(&pic, &card, &wnd, EID_TFCard);
    EXPECT_EQ(common.Manager()->SearchNode(EID_TFCard)->mInstance, card->GetPictureBoxHandle());
    EXPECT_NE(card->GetPictureBoxHandle(), nullptr);
    (void)first;
    INT gone[] = {EID_Dot1, EID_Zoom, EID_TFCard, EID_NULL};
    common.UpdateIndicator(gone, EDELETE, &wnd);
    for (auto* p : pics) delete p;
    delete card;
  });
}

TEST_F(CameraIndicatorsTest, TheCounterShowsTwoDigitsAndStandsStillWhileHidden) {
  Run([&] {
    TestWnd wnd;
    CCameraCommonImpl common(nullptr);
    LoadDefaults(&common);
    common.InitCountIndicator(nullptr, &wnd);
    auto digits = [&] {
      std::string s;
      for (int i = 0; i < 4; ++i) {
        const INT32 offset = static_cast<INT32>(Shown(common.CountDigit(i))) -
                             static_cast<INT32>(BMP_IMG_CAMERA_VIDEOPLAYER_TIME_00);
        s += offset % gCountOffset == 0 && offset / gCountOffset < 10 ? char('0' + offset / gCountOffset) : '?';
      }
      return s;
    };
    const struct {
      INT32 current, total;
      const char* shown;
    } kCases[] = {{7, 3, "0703"}, {150, 10, "9910"}, {0, 0, "0000"}};
    for (const auto& c : kCases) {
      common.UpdateCountBar(c.current, c.total);
      EXPECT_EQ(digits(), c.shown) << c.current << "/" << c.total;
    }
    common.HideCountBar();
    common.UpdateCountBar(5, 5);
    EXPECT_EQ(digits(), "0000") << "a hidden counter keeps its digits";
    common.UnhideCountBar();
    common.UpdateCountBar(5, 5);
    EXPECT_EQ(digits(), "0505");
  });
}

TEST_F(CameraIndicatorsTest, TogglesShowTheSettingsAndIgnoreValuesPastTheirPictures) {
  Run([&] {
    TestWnd wnd;
    CCameraCommonImpl common(nullptr);
    LoadDefaults(&common);
    CCamViewfinderOptions* v = common.GetCameraModel()->GetViewfinderOptions();
    v->Size = SIZE_SVGA;
    v->ISO = 3;
    CPictureBoxMultiToggle* toggles[11] = {};
    INT all[] = {EID_Cam_Mode, EID_Size, EID_Quality, EID_ISO, EID_ExpMetering, EID_WB, EID_Shooting_Mode,
                 EID_Timer, EID_BotPicL, EID_BotPicR, EID_BotPicC, EID_Tog_NULL};
    common.DrawToggleIndicator(nullptr, toggles, &wnd, all);
    EXPECT_EQ(Shown(toggles[EID_Size]), BMP_IMG_CAMERA_TOP_SIZE_800X600);
    EXPECT_EQ(Shown(toggles[EID_ISO]), BMP_IMG_CAMERA_TOP_ISO_AUTO);
    EXPECT_EQ(Shown(toggles[EID_WB]), BMP_IMG_CAMERA_TOP_WB_AUTO);
    INT size[] = {EID_Size, EID_Tog_NULL};
    common.UpdateToggleIndicator(size, 255, ETOGGLE, toggles);
    EXPECT_EQ(Shown(toggles[EID_Size]), BMP_IMG_CAMERA_TOP_SIZE_800X600) << "255 is no picture of it";
    common.UpdateToggleIndicator(size, 5, ETOGGLE, toggles);
    EXPECT_EQ(Shown(toggles[EID_Size]), BMP_IMG_CAMERA_TOP_SIZE_320X240);

    // The multi shot's three counts show the last three pictures, from the end back.
    v->ShootingMode = MULTISHOT;
    for (UINT8 mode : {0, 1, 2}) {
      CMultiToggleStruct entry = gCamTogglePic[EID_Shooting_Mode];
      v->MultiShotMode = mode;
      common.SetDefaultSetting(EID_Shooting_Mode, &entry);
      EXPECT_EQ(entry.mCurrentIndexCount, 8 - mode);
    }
    CMultiToggleStruct entry = gCamTogglePic[EID_Shooting_Mode];
    v->Frames = 1;
    common.SetDefaultSetting(EID_Shooting_Mode, &entry);
    EXPECT_EQ(entry.mCurrentIndexCount, common.GetCameraModel()->GetCameraSettings()->SingleShotMode);
    for (auto* t : toggles) delete t;
  });
}

TEST_F(CameraIndicatorsTest, GetWindowOfAnotherTypeAnswersTheLastHandle) {
  Run([&] {
    CCameraCommonImpl common(nullptr);
    TestWnd wnd;
    common.SetWindow(wnd.GetWindowHandle(), EPOSTCAPTUREWND);
    common.SetWindow(wnd.GetWindowHandle(), ESETTINGWND);  // not one of the four: ignored
    EXPECT_EQ(common.GetWindow(ESETTINGWND), nullptr);
    EXPECT_EQ(common.GetWindow(EPOSTCAPTUREWND), wnd.GetWindowHandle());
    EXPECT_EQ(common.GetWindow(ESETTINGWND), wnd.GetWindowHandle());
    EXPECT_EQ(common.GetWindow(EPREVIEWWND), nullptr);
    EXPECT_EQ(common.GetWindow(EOPTIONWND), nullptr);
  });
}

// Switching the camera off stops the preview first, except where a capture or a save already
// has (the preview's stop ends the sensor's discharge check).
TEST_F(CameraIndicatorsTest, CameraStopLeavesAStoppedPreviewAlone) {
  Run([&] {
    CCameraCommonImpl common(nullptr);
    LoadDefaults(&common);
    for (CameraState state : {EPREVIEW, ECAPTURE, ESAVING, EPREVIEWSTOP}) {
      SCOPED_TRACE(int(state));
      common.GetCameraModel()->SetCameraState(state);
      gPowerStatus = 1;
      gCameraSleepStatus = 1;
      TheSuperPage.Camera.bESDTimerEnable = 1;
      EXPECT_EQ(common.CameraStop(), state);
      EXPECT_EQ(TheSuperPage.Camera.bESDTimerEnable, state == ECAPTURE || state == ESAVING ? 1 : 0);
      EXPECT_EQ(gPowerStatus, 0);
      EXPECT_EQ(gCameraSleepStatus, 0);
      EXPECT_EQ(common.GetCameraModel()->GetCameraState(), EPOWEROFF);
    }
  });
}

// The camera window without its task: the card indicator's place.
TEST_F(CameraIndicatorsTest, TheCardIndicatorMovesRightOfTheNightShotAndTimer) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    camera.mCameraModel->GetViewfinderOptions()->ViewfinderMode = FULL_SCREEN_INDICATOR;
    const struct {
      UINT8 night, timer, storage;
      INT32 x;
      bool shown;
    } kCases[] = {{0, 0, 1, 228, true}, {1, 0, 0, 254, false}, {1, FIVESEC, 1, 286, true}, {0, TENSEC, 1, 260, true}};
    for (const auto& c : kCases) {
      camera.mCameraModel->GetCameraSettings()->NightShot = c.night;
      camera.mCameraModel->GetCameraSettings()->DefaultStorage = c.storage;
      camera.mCameraModel->GetViewfinderOptions()->CAMTimer = c.timer;
      camera.checkTFMemory();
      EXPECT_EQ(camera.mTFCardPic[0]->mPicStruct->mXPos, c.x);
      EXPECT_EQ(camera.mTFCardPic[1]->mPicStruct->mXPos, c.x + 2);
      EXPECT_EQ((camera.mTFCardPic[1]->GetPictureBoxHandle()->cAttrib & HIDEATTR) == 0, c.shown);
    }
  });
}

}  // namespace
