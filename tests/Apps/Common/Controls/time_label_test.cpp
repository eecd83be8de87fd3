// Durations as digit pictures: hours, minutes and seconds from milliseconds; each digit the
// picture of 0 plus the digit times the record size, which only holds because each digit set
// lies in one run of the resource image; the two displays of a player change independently.

#include "Apps/Common/inc/image_label.h"
#include "Apps/Common/inc/time_label.h"

#include "tests/Apps/Common/Controls/controls_board.h"

namespace {

using controls_test::AppWnd;
using controls_test::ControlsBoard;

class TimeLabelTest : public ControlsBoard {
 protected:
  // The label placed at (x, y) with its digits made.
  static void Init(CTimeLabel& label, INT32 x, INT32 y) {
    label.SetData(x, y);
    label.InitTimeLabel();
  }
};

struct Duration {
  UINT32 ms;
  int digits[6];
};
const Duration kDurations[] = {
    {0, {0, 0, 0, 0, 0, 0}},
    {999, {0, 0, 0, 0, 0, 0}},
    {3599999, {0, 0, 5, 9, 5, 9}},
    {3600000, {0, 1, 0, 0, 0, 0}},
    {359999999, {9, 9, 5, 9, 5, 9}},
};

TEST_F(TimeLabelTest, DigitPicturesLieAtTheFirstPlusTheDigitTimesTheRecordSize) {
  const IMAGE_INDEX camera[10] = {
      BMP_IMG_CAMERA_VIDEOPLAYER_TIME_00, BMP_IMG_CAMERA_VIDEOPLAYER_TIME_01,
      BMP_IMG_CAMERA_VIDEOPLAYER_TIME_02, BMP_IMG_CAMERA_VIDEOPLAYER_TIME_03,
      BMP_IMG_CAMERA_VIDEOPLAYER_TIME_04, BMP_IMG_CAMERA_VIDEOPLAYER_TIME_05,
      BMP_IMG_CAMERA_VIDEOPLAYER_TIME_06, BMP_IMG_CAMERA_VIDEOPLAYER_TIME_07,
      BMP_IMG_CAMERA_VIDEOPLAYER_TIME_08, BMP_IMG_CAMERA_VIDEOPLAYER_TIME_09};
  const IMAGE_INDEX video[10] = {
      BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_00, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_01,
      BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_02, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_03,
      BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_04, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_05,
      BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_06, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_07,
      BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_08, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_09};
  const IMAGE_INDEX music[10] = {
      BMP_IMG_MUSICPLAYER_CATEGORY_NUM_00, BMP_IMG_MUSICPLAYER_CATEGORY_NUM_01,
      BMP_IMG_MUSICPLAYER_CATEGORY_NUM_02, BMP_IMG_MUSICPLAYER_CATEGORY_NUM_03,
      BMP_IMG_MUSICPLAYER_CATEGORY_NUM_04, BMP_IMG_MUSICPLAYER_CATEGORY_NUM_05,
      BMP_IMG_MUSICPLAYER_CATEGORY_NUM_06, BMP_IMG_MUSICPLAYER_CATEGORY_NUM_07,
      BMP_IMG_MUSICPLAYER_CATEGORY_NUM_08, BMP_IMG_MUSICPLAYER_CATEGORY_NUM_09};
  Run([&] {
    AppWnd wnd;
    wnd.Create();
    CTimeLabel label(&wnd);
    Init(label, 100, 50);
    CImageTimeLabelEx videoLabel(&wnd), musicLabel(&wnd);
    videoLabel.SetData(CRect(6, 221, 60, 8), CRect(260, 221, 60, 8), EVideoPlayerTimeLabelStyle);
    musicLabel.SetData(CRect(6, 221, 60, 8), CRect(260, 221, 60, 8), EMusicPlayerTimeLabelStyle);
    EXPECT_EQ(videoLabel.GetNumberImage(10), BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_DOT);
    EXPECT_EQ(musicLabel.GetNumberImage(10), BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_TIME_DOT);
    for (int d = 0; d < 10; ++d) {
      SCOPED_TRACE(d);
      label.SetTimeLabel(static_cast<UINT32>(d) * 1000);
      EXPECT_EQ(Shown(label.mTimeLabel[5]), camera[d]);
      EXPECT_EQ(videoLabel.GetNumberImage(d), video[d]);
      EXPECT_EQ(musicLabel.GetNumberImage(d), music[d]);
    }
  });
}

TEST_F(TimeLabelTest, TheCamcorderLabelShowsHoursMinutesAndSeconds) {
  Run([&] {
    AppWnd wnd;
    wnd.Create();
    CTimeLabel label(&wnd);
    Init(label, 100, 50);
    const INT32 xs[6] = {100, 110, 128, 138, 156, 166};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(label.mTimeLabel[i]->mPicStruct->mXPos, xs[i]);
    EXPECT_EQ(label.mDotLabel[0]->mPicStruct->mXPos, 120);
    EXPECT_EQ(label.mDotLabel[1]->mPicStruct->mXPos, 148);
    EXPECT_EQ(label.mCurTimeRect.Xmax, 176);
    for (const Duration& d : kDurations) {
      SCOPED_TRACE(d.ms);
      label.SetTimeLabel(d.ms);
      for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Shown(label.mTimeLabel[i]),
                  BMP_IMG_CAMERA_VIDEOPLAYER_TIME_00 + d.digits[i] * label.TIME_LABEL_OFFSET)
            << "digit " << i;
      }
    }
  });
}

TEST_F(TimeLabelTest, ThePlayerDisplaysChangeOneAtATime) {
  Run([&] {
    AppWnd wnd;
    wnd.Create();
    CImageTimeLabelEx label(&wnd);
    label.SetData(CRect(6, 221, 60, 8), CRect(260, 221, 60, 8), EVideoPlayerTimeLabelStyle);
    label.InitTimeLabel();
    EXPECT_EQ(label.mCurTimeLabel[1]->mPicStruct->mXPos, 14);
    EXPECT_EQ(label.mFullTimeLabel[5]->mPicStruct->mXPos, 308);
    EXPECT_EQ(label.mDotLabel[3]->mPicStruct->mXPos, 295);
    label.SetTimeLabel(359999999, FALSE);
    for (const Duration& d : kDurations) {
      SCOPED_TRACE(d.ms);
      label.SetTimeLabel(d.ms, TRUE);
      for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Shown(label.mCurTimeLabel[i]), label.GetNumberImage(d.digits[i]));
        EXPECT_EQ(Shown(label.mFullTimeLabel[i]), label.GetNumberImage(i % 2 == 0 && i > 0 ? 5 : 9))
            << "the total stays 99:59:59";
      }
    }
    const rect r = label.GetRect();
    EXPECT_EQ(r.Xmin, 6);
    EXPECT_EQ(r.Xmax, 320);
    EXPECT_EQ(r.Ymax, 229);
  });
}

}  // namespace
