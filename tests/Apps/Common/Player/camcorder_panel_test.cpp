// The camcorder's control strip: which picture stands where in the recording, standby and play
// modes, normal and turned; turning in the standby swaps the seek pictures for the keypad hints
// at the same places and back; the auto-hide timer is reset but not started for stop and the
// searches and left alone for the back and exit states.

#include <optional>

#include "Apps/Common/inc/CamcorderControlPanel.h"
#include "tests/Apps/Common/Player/player_board.h"

namespace {

using namespace player_test;
using controls_test::TestWnd;

class CamcorderPanelTest : public PlayerBoard {};

struct Placed {
  IMAGE_INDEX image;
  INT32 x, y, w, h;
};

// The box's picture and rectangle, or nothing for a missing box.
std::optional<Placed> Where(const CPictureBoxBase* aBox) {
  if (aBox == nullptr || aBox->mPicStruct == nullptr) return std::nullopt;
  const CPictureStruct& p = *aBox->mPicStruct;
  return Placed{p.mImageIndex, p.mXPos, p.mYPos, p.mWidth, p.mHeight};
}

void ExpectAt(const char* aName, const CPictureBoxBase* aBox, std::optional<Placed> aWant) {
  SCOPED_TRACE(aName);
  const std::optional<Placed> got = Where(aBox);
  ASSERT_EQ(got.has_value(), aWant.has_value());
  if (!got) return;
  EXPECT_EQ(got->image, aWant->image);
  EXPECT_EQ(got->x, aWant->x);
  EXPECT_EQ(got->y, aWant->y);
  EXPECT_EQ(got->w, aWant->w);
  EXPECT_EQ(got->h, aWant->h);
}

constexpr auto kNone = std::nullopt;

TEST_F(CamcorderPanelTest, EachModePlacesItsPictures) {
  struct Case {
    const char* name;
    CamcorderControlPanelMode mode;
    BOOL turned;
    bool play;  // built as standby, then moved to play
    std::optional<Placed> rew, ff, play_, save, viewfinder, del, hint1, hint2, one, back;
  };
  const Case kCases[] = {
      {"recording", ECamcorderRecording, FALSE, false,
       Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW_PUSH, 2, 216, 18, 13},
       Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_FF_PUSH, 298, 216, 18, 13},
       Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PAUSE, 150, 216, 16, 21},
       Placed{BMP_IMG_CAMERA_BOT_CENTER_SAVE, 23, 214, 21, 21},
       Placed{BMP_IMG_CAMERA_BOT_CENTER_VIEWFINDER, 272, 214, 21, 21}, kNone, kNone, kNone, kNone, kNone},
      {"recording turned", ECamcorderRecording, TRUE, false, kNone, kNone,
       Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PAUSE, 150, 216, 16, 21},
       Placed{BMP_IMG_CAMERA_BOT_CENTER_SAVE, 23, 214, 21, 21},
       Placed{BMP_IMG_CAMERA_BOT_CENTER_VIEWFINDER, 272, 214, 21, 21}, kNone,
       Placed{BMP_IMG_CAMERA_ROTATE_NUM_01, 2, 214, 16, 18}, Placed{BMP_IMG_CAMERA_ROTATE_NUM_STAR, 298, 214, 16, 18},
       kNone, kNone},
      {"standby", ECamcorderPlayerStandby, FALSE, false,
       Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW_PUSH, 70, 221, 18, 13},
       Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_FF_PUSH, 230, 221, 18, 13},
       Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PLAY, 150, 216, 16, 21}, kNone,
       Placed{BMP_IMG_CAMERA_BOT_CENTER_VIEWFINDER, 89, 216, 21, 21},
       Placed{BMP_IMG_CAMERA_BOT_CENTER_DELECT, 208, 216, 21, 21}, kNone, kNone, kNone, kNone},
      {"standby turned", ECamcorderPlayerStandby, TRUE, false, kNone, kNone,
       Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PLAY, 150, 216, 16, 21}, kNone,
       Placed{BMP_IMG_CAMERA_BOT_CENTER_VIEWFINDER, 89, 216, 21, 21},
       Placed{BMP_IMG_CAMERA_BOT_CENTER_DELECT, 208, 216, 21, 21},
       Placed{BMP_IMG_CAMERA_ROTATE_NUM_01, 70, 216, 16, 18}, Placed{BMP_IMG_CAMERA_ROTATE_NUM_STAR, 230, 216, 16, 18},
       kNone, kNone},
      {"play", ECamcorderPlayerStandby, FALSE, true,
       Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW, 120, 221, 18, 13},
       Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_FF, 180, 221, 18, 13},
       Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PLAY, 150, 216, 16, 21}, kNone, kNone, kNone, kNone, kNone,
       kNone, kNone},
      {"play turned", ECamcorderPlayerStandby, TRUE, true, kNone, kNone,
       Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PLAY, 150, 216, 16, 21}, kNone, kNone, kNone, kNone, kNone,
       Placed{BMP_IMG_CAMERA_ROTATE_NUM_01, 64, 220, 16, 18}, Placed{BMP_IMG_CAMERA_ROTATE_BACK, 80, 220, 16, 18}},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      TestWnd wnd;
      wnd.Show();
      CCamcorderControlPanel panel(&wnd, nullptr, c.turned);
      panel.SetData(CRect{0, 208, 320, 40}, ECamcorderControlPanelStyle, c.mode);
      panel.InitControlPanel();
      panel.CreateControls();
      if (c.play) panel.RedrawControls(ECamcorderPlayerPlay, c.turned);
      ExpectAt("background", panel.mControlBgPicBox,
               Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_BG, 0, 208, 320, 32});
      ExpectAt("rewind", panel.mRewPicBox, c.rew);
      ExpectAt("forward", panel.mFfPicBox, c.ff);
      ExpectAt("play", panel.mPlayPicBox, c.play_);
      ExpectAt("save", panel.mSavePicBox, c.save);
      ExpectAt("viewfinder", panel.mViewfinderPicBox, c.viewfinder);
      ExpectAt("delete", panel.mDeletePicBox, c.del);
      ExpectAt("first hint", panel.mRotatePicBox[0], c.hint1);
      ExpectAt("second hint", panel.mRotatePicBox[1], c.hint2);
      ExpectAt("key 1", panel.mOnePicBox, c.one);
      ExpectAt("back", panel.mBackPicBox, c.back);
      if (c.mode == ECamcorderPlayerStandby && !c.play) {
        ASSERT_NE(panel.mTimeLabel, nullptr);
        ASSERT_NE(panel.mProgressBar, nullptr);
      }
    }
  });
}

TEST_F(CamcorderPanelTest, TurningInTheStandbySwapsSeekPicturesAndHintsInPlace) {
  Run([&] {
    TestWnd wnd;
    wnd.Show();
    CCamcorderControlPanel panel(&wnd, nullptr, FALSE);
    panel.SetData(CRect{0, 208, 320, 40}, ECamcorderControlPanelStyle, ECamcorderPlayerStandby);
    panel.CreateControls();
    panel.RedrawControls(ECamcorderPlayerStandby, TRUE);
    EXPECT_EQ(panel.mRewPicBox, nullptr);
    ExpectAt("first hint", panel.mRotatePicBox[0], Placed{BMP_IMG_CAMERA_ROTATE_NUM_01, 70, 216, 16, 18});
    ExpectAt("second hint", panel.mRotatePicBox[1], Placed{BMP_IMG_CAMERA_ROTATE_NUM_STAR, 230, 216, 16, 18});
    panel.RedrawControls(ECamcorderPlayerStandby, FALSE);
    EXPECT_EQ(panel.mRotatePicBox[0], nullptr);
    ExpectAt("rewind", panel.mRewPicBox, Placed{BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW_PUSH, 70, 221, 18, 13});

    // Playing turned: hiding and showing the panel leave the key-1 and back hints alone.
    panel.RedrawControls(ECamcorderPlayerPlay, TRUE);
    ASSERT_NE(panel.mOnePicBox, nullptr);
    panel.mOnePicBox->ShowControl();
    panel.HideWindow();
    EXPECT_TRUE(panel.mOnePicBox->isControlDraw());
    panel.mOnePicBox->HideControl();
    panel.UnHideWindow();
    EXPECT_FALSE(panel.mOnePicBox->isControlDraw());
    panel.HideWindow();
    EXPECT_TRUE(panel.mIsHidden);
    // Playing normal while hidden brings no seek pictures.
    panel.RedrawControls(ECamcorderPlayerPlay, FALSE);
    EXPECT_EQ(panel.mRewPicBox, nullptr);
    panel.UnHideWindow();
    EXPECT_FALSE(panel.mIsHidden);
  });
}

TEST_F(CamcorderPanelTest, TheAutoHideTimerFollowsTheState) {
  struct Case {
    PMP_STATE_MACHINE state;
    bool hidden;
  };
  const Case kCases[] = {{PMP_STATE_START, true}, {PMP_STATE_PAUSE, true}, {PMP_STATE_STOP, false},
                         {PMP_STATE_FF, false},   {PMP_STATE_REW, false},  {PMP_STATE_BACK_IN_PROGRESS, false},
                         {PMP_STATE_EXIT, false}};
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.state);
      TestWnd wnd;
      wnd.Show();
      CCamcorderControlPanel panel(&wnd, nullptr, FALSE);
      panel.SetData(CRect{0, 208, 320, 40}, ECamcorderControlPanelStyle, ECamcorderPlayerStandby);
      panel.CreateControls();
      panel.SetTimer(3000);
      panel.ShowControlPanel(c.state, FALSE);
      EXPECT_FALSE(panel.mIsHidden);
      NU_Sleep(3100);
      EXPECT_EQ(static_cast<bool>(panel.mIsHidden), c.hidden);
    }
  });
}

}  // namespace
