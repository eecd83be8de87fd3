// The frame and mosaic pictures of the resource image as the camera chooses them: the number
// to picture mapping (picture 07 is never used), and every mosaic frame painted with exactly
// its number of key-coloured areas and no stray key pixel.

#include <set>

#include "Apps/Camera/inc/CameraFrameGuideWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "base/key_events.h"
#include "Apps/Common/inc/text_table.h"
#include "BRISVEL/camera/CI_Camera.h"
#include "base/Settings/setting_manager.h"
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

std::u16string Wide(const char* utf8) {
  UNICHAR* w = UTF8toUCS2_String(utf8);
  std::u16string s(reinterpret_cast<const char16_t*>(w));
  delete[] w;
  return s;
}

// The picker: its items and title line, what the centre key does with a frame and with "no
// frame", and the other kind of picker asked for afterwards.
TEST_F(CameraFramesTest, ThePickerLaysTheChosenFrameOverTheViewfinderWithItsGuide) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    camera.DrawPreviewWindow();
    const std::u16string frame = Wide(get_text(LCAMERA_FRAME, TheSetting.GetData(DATA_LANGUAGE)));
    const std::u16string mosaic = Wide(get_text(LCAMERA_SHOOTING_MODE_MOSAIC_SHOT, TheSetting.GetData(DATA_LANGUAGE)));

    camera.PrepareFrameGuideWnd(0);
    CFrameGuideWnd* picker = camera.mFrameGuideWnd;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->GetNumberOfItems(), 15u);
    EXPECT_EQ(picker->TitleText(), frame + u" 00");
    EXPECT_FALSE(picker->IsHidden() == EHIDEGRID);
    EXPECT_EQ(camera.mCameraKeyProc, EFrameWnd);

    // Position 7: picture 08 over the viewfinder and the guide "Frame07"; the picker hides.
    picker->SetFrameIndex(7);
    picker->SelectedFileName();
    EXPECT_EQ(picker->TitleText(), frame + u" 07");
    rsEvent centre{};
    centre.eventType = tkeyClick;
    centre.eventButtons = EKEYCENTER;
    picker->GrafixWndProc(picker->GetWindowHandle(), &centre, 0);
    EXPECT_EQ(picker->GetSelectItemIndex(), 7u);
    ASSERT_NE(picker->FramePicture(), nullptr);
    image* eighth = nullptr;
    palData* palette = nullptr;
    ASSERT_TRUE(GetBmpImage(BMP_IMG_CAMERA_FRAME_10_FRAME_08, &eighth, &palette));
    EXPECT_EQ(picker->FramePicture()->mImage, eighth);
    EXPECT_EQ(picker->GuideText(), frame + u"07");
    ASSERT_NE(picker->GuideLabel(), nullptr);
    EXPECT_EQ(picker->GuideLabel()->cRect.Xmin, 78);
    EXPECT_EQ(picker->GuideLabel()->cRect.Ymin, 184);

    // Shown again, position 0 ("no frame") lays nothing and asks for the viewfinder.
    camera.RedrawGrid(0);
    EXPECT_EQ(camera.mFrameGuideWnd, picker);
    picker->SetFrameIndex(0);
    picker->DeleteGridPic();
    picker->GrafixWndProc(picker->GetWindowHandle(), &centre, 0);
    EXPECT_EQ(picker->FramePicture(), nullptr);
    EXPECT_EQ(picker->GetFrameIndex(), 0u);

    // The mosaic patterns in the same picker: 19 of them, titled "Mosaic shot NN".
    camera.RedrawGrid(1);
    EXPECT_EQ(picker->GetMode(), 1);
    EXPECT_EQ(picker->GetNumberOfItems(), 19u);
    picker->SetFrameIndex(12);
    picker->SelectedFileName();
    EXPECT_EQ(picker->TitleText(), mosaic + u" 12");

    // The way back to the viewfinder removes the picker and gives the keys back.
    camera.frameWndToPreview();
    EXPECT_EQ(camera.mFrameGuideWnd, nullptr);
    EXPECT_EQ(camera.mCameraKeyProc, ECameraWnd);
  });
}

}  // namespace
