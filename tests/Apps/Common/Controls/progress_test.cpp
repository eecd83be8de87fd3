// Progress bars grow with the elapsed time (never thinner than 3 pixels once started, full from
// the last second, empty without a length); the brightness control keeps its level within 1 to
// 5; the loading window plays its style's frames and, asked to end, gives up waiting for an
// animation that never stops after about 160 ticks.

#include "Apps/Common/inc/loading_wnd.h"
#include "Apps/Common/inc/progress_bar.h"
#include "tests/Apps/Common/Controls/control_board.h"

namespace {

using controls_test::ControlBoard;
using controls_test::TestWnd;

class ProgressTest : public ControlBoard {};

TEST_F(ProgressTest, TheBarGrowsWithTheElapsedTime) {
  struct Case {
    const char* name;
    INT32 full, now;  // ms
    INT32 width;      // pixels
  };
  const Case kCases[] = {
      {"half a second: nothing yet", 200000, 500, 0},
      {"one second: 1.54 - 0.6 rounds up to 1, shown as 3", 200000, 1000, 3},
      {"one hundred seconds", 200000, 100000, 154},
      {"199.5 s", 200000, 199500, 307},
      {"199 s of 199.5: full from the start of the last second", 199500, 199000, 308},
      {"the end", 200000, 200000, 308},
      {"no length yet: empty, not a division by zero", 0, 5000, 0},
  };
  Run([&] {
    TestWnd wnd;
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      CProgressBar bar(&wnd);
      bar.SetData(CRect(6, 200, 308, 7), EMusicPlayerProgressBarStyle);
      bar.PrepareControl();
      bar.SetFullTime(c.full);
      bar.SetCurTime(c.now);
      EXPECT_EQ(bar.mBarWidth, c.width);
      bar.DrawProgressBar();
      const rect r = bar.mProgBarPicBox->GetPictureBoxHandle()->cRect;
      EXPECT_EQ(r.Xmax - r.Xmin, c.width) << "only the bar's left columns show";
    }
  });
}

TEST_F(ProgressTest, HidingTwiceThenShowingOnceShowsTheBarAgain) {
  Run([&] {
    TestWnd wnd;
    CProgressBar bar(&wnd);
    bar.SetData(CRect(6, 200, 308, 7), EPMPPlayerProgressBarStyle);
    bar.PrepareControl();
    bar.Hide();
    bar.Hide();
    EXPECT_NE(bar.mProgBgPicBox->GetPictureBoxHandle()->cAttrib & HIDEATTR, 0u);
    bar.UnHide();
    EXPECT_EQ(bar.mProgBgPicBox->GetPictureBoxHandle()->cAttrib & HIDEATTR, 0u);
    EXPECT_EQ(bar.mProgBarPicBox->GetPictureBoxHandle()->cAttrib & HIDEATTR, 0u);
  });
}

TEST_F(ProgressTest, BrightnessStaysWithinItsFiveLevels) {
  struct Case {
    const char* name;
    INT16 from;
    int step;  // +1 Up, -1 Down, 0 SetLevel(from)
    INT16 level;
    IMAGE_INDEX bar;
  };
  const Case kCases[] = {
      {"up from 5 stays at 5", 5, +1, 5, BMP_IMG_SETTING_BRIGHTNESS_LEVEL_STEP_10},
      {"down from 1 stays at 1", 1, -1, 1, BMP_IMG_SETTING_BRIGHTNESS_LEVEL_STEP_02},
      {"up from 2", 2, +1, 3, BMP_IMG_SETTING_BRIGHTNESS_LEVEL_STEP_06},
      {"9 is taken as 5", 9, 0, 5, BMP_IMG_SETTING_BRIGHTNESS_LEVEL_STEP_10},
      {"0 is taken as 1", 0, 0, 1, BMP_IMG_SETTING_BRIGHTNESS_LEVEL_STEP_02},
  };
  Run([&] {
    TestWnd wnd;
    wnd.Show();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      CBrightnessControl control(&wnd);
      control.SetData(CRect(83, 60, 154, 111));
      control.SetLevel(c.from, FALSE);
      if (c.step > 0) control.Up();
      if (c.step < 0) control.Down();
      EXPECT_EQ(control.GetCurrentValue(), c.level);
      EXPECT_EQ(control.mBarPicBox->mPicStruct->mImageIndex, c.bar);
      const rect bar = control.mBarPicBox->GetPictureBoxHandle()->cRect;
      EXPECT_EQ(bar.Xmin, 83 + 154 - 25);
      EXPECT_EQ(bar.Ymin, 64);
    }
  });
}

TEST_F(ProgressTest, TheLoadingWindowPlaysItsFramesAndGivesUpOnAnAnimationThatNeverStops) {
  Run([&] {
    struct Style {
      LoadingWndStyle style;
      IMAGE_INDEX first, last;
      INT32 height;
    };
    const Style kStyles[] = {
        {ELoadingWndNormalStyle, BMP_IMG_LOADING_WAIT_LOADING_WAIT_BLACK_01,
         BMP_IMG_LOADING_WAIT_LOADING_WAIT_BLACK_12, 240},
        {ELoadingWndPMPPlayerStyle, BMP_IMG_VIDEO_LOADING_ANI_VIDEO_LOADING_ANI_01,
         BMP_IMG_VIDEO_LOADING_ANI_VIDEO_LOADING_ANI_04, 208},
        {ELoadingWndEndingCamcorderStyle, BMP_IMG_LOADING_CAMCORDER_ANI_01,
         BMP_IMG_LOADING_CAMCORDER_ANI_12, 240},
        {static_cast<LoadingWndStyle>(7), BMP_IMG_LOADING_WAIT_LOADING_WAIT_BLACK_01,
         BMP_IMG_LOADING_WAIT_LOADING_WAIT_BLACK_12, 240},
    };
    for (const Style& s : kStyles) {
      SCOPED_TRACE(static_cast<int>(s.style));
      auto* w = new CLoadingWnd();
      MGrafixProc::ObtainUILock();
      w->SetWindow(0, 0, 320, 240, s.style);
      MGrafixProc::ReleaseUILock();
      const CAnimationStruct& a = w->mAnimationStruct;
      EXPECT_EQ(a.mImageIndex[0], s.first);
      INT32 frames = 0;
      while (frames < 20 && a.mImageIndex[frames] != 0) ++frames;
      EXPECT_EQ(a.mImageIndex[frames - 1], s.last);
      EXPECT_EQ(a.mHeight, s.height);
      MGrafixProc::ObtainUILock();
      w->LoadingStart(-1);
      MGrafixProc::ReleaseUILock();
      EXPECT_TRUE(w->IsActiveWnd());
      if (s.style == ELoadingWndNormalStyle) {
        // Never stopped: the end gives up after 16 looks, 10 ticks apart, and leaves the
        // window, hidden, to its owner.
        const UNSIGNED start = NU_Retrieve_Clock();
        MGrafixProc::ObtainUILock();
        w->AnimationEndedV2();
        MGrafixProc::ReleaseUILock();
        EXPECT_GE(NU_Retrieve_Clock() - start, 160u);
        EXPECT_LE(NU_Retrieve_Clock() - start, 180u);
        EXPECT_EQ(gLoadingIsDeleted, TRUE);
        EXPECT_NE(w->GetWindowHandle()->wAttrib & HIDEATTR, 0u);
        delete w;
        continue;
      }
      // Stopped first: the end deletes the window itself.
      MGrafixProc::ObtainUILock();
      w->LoadingStop();
      w->AnimationEndedV2();
      MGrafixProc::ReleaseUILock();
      EXPECT_EQ(gLoadingIsDeleted, FALSE);
    }
  });
}

}  // namespace
