// The spin control: each style's range, step and pictures; the arrow's place follows the
// value; the ends of the range refuse a step; the auto-hide comes one interval after the last
// change.

#include "Apps/Common/inc/spin_control.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/Apps/Common/Controls/controls_board.h"

namespace {

using controls_test::AppWnd;
using controls_test::ControlsBoard;

class SpinTest : public ControlsBoard {};

// The RGB565 pixels and width of the resource image's picture at aIndex.
std::vector<uint16_t> PicturePixels(IMAGE_INDEX aIndex, uint32_t* aWidth) {
  std::ifstream in(RESOURCE_IMAGE_PATH, std::ios::binary);
  const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const size_t at = static_cast<size_t>(aIndex);
  if (at + 20 > image.size()) return {};
  auto word = [&](size_t o) {
    return uint32_t(image[o]) | uint32_t(image[o + 1]) << 8 | uint32_t(image[o + 2]) << 16 | uint32_t(image[o + 3]) << 24;
  };
  *aWidth = word(at);
  const size_t count = size_t(word(at)) * word(at + 4);
  if (at + 20 + count * 2 > image.size()) return {};
  std::vector<uint16_t> pixels(count);
  for (size_t i = 0; i < count; ++i) pixels[i] = uint16_t(image[at + 20 + 2 * i] | image[at + 21 + 2 * i] << 8);
  return pixels;
}

// The middle column of the white "+" on a zoom bar's picture: the white column that runs
// furthest down ("-" is two rows high, the "+" stroke eight).
int PlusColumn(IMAGE_INDEX aAxis) {
  uint32_t width = 0;
  const std::vector<uint16_t> pixels = PicturePixels(aAxis, &width);
  if (width == 0) return -1;
  int best = -1, bestRows = 0;
  for (uint32_t x = 0; x < width; ++x) {
    int rows = 0;
    for (size_t y = 0; y < pixels.size() / width; ++y) rows += pixels[y * width + x] == 0xFFFF;
    if (rows > bestRows) bestRows = rows, best = static_cast<int>(x);
  }
  return bestRows >= 5 ? best : -1;
}

// A zoom bar reads the way its marker moves: the marker goes toward the bar's "+" as the zoom
// level rises, level by level, and stands nearest it at the largest level.
TEST_F(SpinTest, ZoomBarsMarkerMovesTowardTheirPlusAsTheLevelRises) {
  struct Case {
    const char* name;
    SpinControlStyle style;
    IMAGE_INDEX axis;
    INT32 arrowWidth;
  };
  const Case kCases[] = {
      {"album zoom", EAlbumZoomSpinStyle, BMP_IMG_ALBUM_ALBUM_ZOOM, 7},
      {"document zoom", EPixelViewerSpinStyle, BMP_IMG_DOCUMENTS_ALBUM_ZOOM_BAR_BG, 13},
  };
  Run([&] {
    AppWnd wnd;
    wnd.Create();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const int plus = PlusColumn(c.axis);
      ASSERT_GE(plus, 0) << "the bar's picture has a \"+\"";
      CSpinControl spin(&wnd, container_);
      spin.SetData(CRect(57, 12, 200, 39), c.style);
      spin.SetInitValue(0);
      spin.InitControl();
      // Distance from the marker's middle to the "+", at each level.
      auto distance = [&] {
        const int middle = spin.mArrowPicBox->mPicStruct->mXPos - 57 + c.arrowWidth / 2;
        return std::abs(middle - plus);
      };
      int last = distance();
      for (UINT32 level = 1; level <= static_cast<UINT32>(spin.mFinalValue); ++level) {
        ASSERT_TRUE(spin.Up());
        ASSERT_EQ(spin.GetCurrentValue(), level);
        EXPECT_LT(distance(), last) << "level " << level;
        last = distance();
      }
      EXPECT_LE(last, 20) << "at the largest level the marker stands by the \"+\"";
    }
  });
}

TEST_F(SpinTest, EachStyleHasItsRangeStepAndPicturesAndTheArrowFollowsTheValue) {
  struct Case {
    const char* name;
    SpinControlStyle style;
    INT32 final, step;
    IMAGE_INDEX axis, arrow;
    // The arrow picture's place at value 0 from the origin (20, 30), and the move of one step
    // up: vertical styles up, horizontal ones left.
    INT32 dx, dy;
    bool horizontal;
  };
  const Case kCases[] = {
      {"player brightness", EPMPPlayerBrightnessSpinStyle, 5, 14, BMP_IMG_SETTING_BRIGHTNESS_BAR,
       BMP_IMG_SETTING_BRIGHTNESS_SCALE, -2, 69, false},
      {"camcorder brightness", ECamcorderBrightenessSpinStyle, 8, 13,
       BMP_IMG_CAMERA_SIDE_BRIGHT_BAR, BMP_IMG_CAMERA_SIDE_BRIGHT_BAR_FOCUS, 30, 106, false},
      {"camcorder zoom", ECamcorderZoomSpinStyle, 12, 9, BMP_IMG_CAMERA_SIDE_ZOOM_BAR,
       BMP_IMG_CAMERA_SIDE_ZOOM_BAR_FOCUS, 8, 108, false},
      {"album zoom", EAlbumZoomSpinStyle, 14, 12, BMP_IMG_ALBUM_ALBUM_ZOOM,
       BMP_IMG_ALBUM_ALBUM_ZOOM_BAR, 183, 0, true},
      {"document zoom", EPixelViewerSpinStyle, 14, 13, BMP_IMG_DOCUMENTS_ALBUM_ZOOM_BAR_BG,
       BMP_IMG_DOCUMENTS_ALBUM_ZOOM_BAR_STEP, 185, 2, true},
  };
  Run([&] {
    AppWnd wnd;
    wnd.Create();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      CSpinControl spin(&wnd, container_);
      spin.SetData(CRect(20, 30, 60, 120), c.style);
      EXPECT_EQ(spin.mStartValue, 0);
      EXPECT_EQ(spin.mFinalValue, c.final);
      EXPECT_EQ(spin.mMoveDistance, c.step);
      spin.SetInitValue(3);
      spin.InitControl();
      EXPECT_EQ(Shown(spin.mAxisPicBox), c.axis);
      EXPECT_EQ(Shown(spin.mArrowPicBox), c.arrow);
      const CPictureStruct* at = spin.mArrowPicBox->mPicStruct;
      if (c.horizontal) {
        EXPECT_EQ(at->mXPos, 20 + c.dx - 3 * c.step);
      } else {
        EXPECT_EQ(at->mYPos, 30 + c.dy - 3 * c.step) << "one pixel below the arrow's rectangle";
      }
      EXPECT_TRUE(spin.Down());
      EXPECT_EQ(spin.GetCurrentValue(), 2u);
      const CPictureStruct* down = spin.mArrowPicBox->mPicStruct;
      EXPECT_EQ(c.horizontal ? down->mXPos : down->mYPos,
                (c.horizontal ? 20 + c.dx : 30 + c.dy) - 2 * c.step);
      for (INT32 v = 2; v < c.final; ++v) EXPECT_TRUE(spin.Up());
      const CPictureBoxBase* arrowAtTop = spin.mArrowPicBox;
      EXPECT_FALSE(spin.Up()) << "the final value refuses a step";
      EXPECT_EQ(spin.mArrowPicBox, arrowAtTop) << "and nothing is drawn again";
      EXPECT_EQ(spin.GetCurrentValue(), static_cast<UINT32>(c.final));
    }
  });
}

TEST_F(SpinTest, AValueOutsideTheRangeIsIgnoredAndTheStartRefusesAStepDown) {
  Run([&] {
    AppWnd wnd;
    wnd.Create();
    CSpinControl spin(&wnd, container_);
    spin.SetData(CRect(10, 200, 206, 14), EAlbumZoomSpinStyle);
    spin.SetInitValue(3);
    spin.SetInitValue(20);
    EXPECT_EQ(spin.GetCurrentValue(), 3u);
    spin.InitControl();
    EXPECT_EQ(spin.mArrowPicBox->mPicStruct->mXPos, 10 + 183 - 36);
    EXPECT_EQ(Shown(spin.mZoomPicBox), BMP_IMG_ALBUM_ALBUM_ZOOM_MODE);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(spin.Down());
    EXPECT_FALSE(spin.Down());
    EXPECT_EQ(spin.GetCurrentValue(), 0u);

    // The album viewer's own zoom steps replace the table's.
    spin.SetEtcData(0, 4, 40);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(spin.Up());
    EXPECT_FALSE(spin.Up());
    EXPECT_EQ(spin.mArrowPicBox->mPicStruct->mXPos, 10 + 183 - 160);
  });
}

TEST_F(SpinTest, TheControlHidesOneIntervalAfterTheLastChangeAndNeverWithoutATimer) {
  Run([&] {
    AppWnd wnd;
    wnd.Create();
    CSpinControl timed(&wnd, container_);
    timed.SetData(CRect(250, 50, 51, 118), ECamcorderZoomSpinStyle);
    timed.SetTimer(3000);
    timed.SetInitValue(0);
    timed.InitControl();
    CSpinControl untimed(&wnd, container_);
    untimed.SetData(CRect(20, 50, 51, 118), ECamcorderBrightenessSpinStyle);
    untimed.SetTimer(0);
    untimed.SetInitValue(0);
    untimed.InitControl();

    NU_Sleep(2000);
    EXPECT_TRUE(timed.Up());
    untimed.Up();
    NU_Sleep(2990);
    EXPECT_FALSE(timed.IsHide()) << "the step restarted the interval";
    NU_Sleep(30);
    EXPECT_TRUE(timed.IsHide());
    EXPECT_FALSE(Visible(timed.mArrowPicBox));
    EXPECT_FALSE(Visible(timed.mAxisPicBox));
    NU_Sleep(5000);
    EXPECT_FALSE(untimed.IsHide());

    timed.UnHideControl();
    EXPECT_FALSE(timed.IsHide());
    EXPECT_TRUE(Visible(timed.mArrowPicBox));
    NU_Sleep(3020);
    EXPECT_TRUE(timed.IsHide()) << "shown again, it hides again after the interval";
  });
}

}  // namespace
