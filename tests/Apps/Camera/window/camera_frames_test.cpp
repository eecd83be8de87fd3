// The frame and mosaic pictures of the resource image as the camera chooses them: the number
// to picture mapping (picture 07 is never used), and every mosaic frame painted with exactly
// its number of key-coloured areas and no stray key pixel.

#include <set>

#include "BRISVEL/camera/CI_Camera.h"
#include "base/GLib/bmp_holder.h"
#include "tests/Apps/Camera/window/camera_window_board.h"

namespace {

class CameraFramesTest : public camera_test::CameraWindowBoard {};

TEST_F(CameraFramesTest, NumbersChooseTheirPictures) {
  const struct {
    UINT8 mode;
    UINT32 number;
    IMAGE_INDEX picture;
  } kCases[] = {
      {0, 7, BMP_IMG_CAMERA_FRAME_10_FRAME_08},
      {0, 6, BMP_IMG_CAMERA_FRAME_10_FRAME_06},
      {0, 28, BMP_IMG_CAMERA_FRAME_10_FRAME_29},
      {0, 0, BMP_IMG_CAMERA_FRAME_10_FRAME_01},
      {0, 29, BMP_IMG_CAMERA_FRAME_10_FRAME_01},
      {1, 12, BMP_IMG_CAMERA_MOSAIC_10_CAMERA_MOSAIC_FRAME12_S},
      {1, 0, BMP_IMG_CAMERA_MOSAIC_10_CAMERA_MOSAIC_FRAME01_S},
  };
  for (const auto& c : kCases) EXPECT_EQ(GetFrameImageIndex(c.mode, c.number), c.picture) << c.number;
  EXPECT_EQ(GetFrameThumbImageIndex(0, 0, 7), BMP_IMG_CAMERA_FRAME_THUMNAIL_71X42_THUMBNAIL_FRAME_08);
  EXPECT_EQ(GetFrameThumbImageIndex(0, 1, 0), BMP_IMG_CAMERA_FRAME_THUMNAIL_75X59_THUMBNAIL_FRAME_MULTI_THUMB00);
  EXPECT_EQ(GetFrameThumbImageIndex(1, 0, 18), BMP_IMG_CAMERA_MOSAIC_71X42_THUMBNAIL_10_CAMERA_MOSAIC_FRAME_18);
  EXPECT_EQ(GetFrameThumbImageIndex(1, 1, 3), BMP_IMG_CAMERA_MOSAIC_75X59_THUMBNAIL_10_CAMERA_MOSAIC_FRAME_03);
}

TEST_F(CameraFramesTest, EachMosaicFrameHasItsAreasInTheKeys) {
  Run([&] {
    for (UINT8 n = 1; n <= 18; ++n) {
      SCOPED_TRACE(n);
      image* picture = nullptr;
      palData* palette = nullptr;
      ASSERT_TRUE(GetBmpImage(GetFrameImageIndex(1, n), &picture, &palette));
      ASSERT_EQ(picture->imWidth, 320);
      ASSERT_EQ(picture->imHeight, 240);
      const UINT16* px = reinterpret_cast<const UINT16*>(picture + 1);
      std::set<UINT16> keys;
      size_t firstArea = 0;
      for (int i = 0; i < 320 * 240; ++i) {
        for (UINT8 a = 1; a <= 9; ++a) {
          if (px[i] == CMR_Get_BMPColorKey(a)) keys.insert(a);
        }
        firstArea += px[i] == CMR_Get_BMPColorKey(1);
      }
      std::set<UINT16> expected;
      for (UINT8 a = 1; a <= GetMosaicImgSliceNum(n); ++a) expected.insert(a);
      EXPECT_EQ(keys, expected);
      EXPECT_GT(firstArea, 2000u) << "an area large enough to frame a shot";
    }
  });
}

}  // namespace
