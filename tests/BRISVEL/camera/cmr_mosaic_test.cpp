// Mosaics on the board: a frame picture with key-coloured areas, one shot of a different scene
// per area. The finished JPEG is judged against ImageMagick composing the same shots (read as
// UYVY, the pair order of the firmware's YUV) into masks of the key areas.

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BRISVEL/camera/CI_Camera.h"
#include "base/base/memory_map.h"
#include "base/base/superpage.h"
#include "platform/board/scene_file.h"
#include "platform/port/sdram.h"
#include "tests/BRISVEL/camera/camera_board.h"
#include "tests/support/temp_dir.h"

namespace camera_test {
namespace {


constexpr UINT16 kBackground = 0x3A8F, kBlack = 0x0000;

// A frame of aAreas side-by-side areas on a background, each with a black line through it
// that belongs to the frame.
std::vector<UINT16> Frame(int aAreas) {
  std::vector<UINT16> px(320 * 240, kBackground);
  const int cols = aAreas > 4 ? 3 : 2, rows = (aAreas + cols - 1) / cols;
  const int cw = 320 / cols, ch = 240 / rows;
  for (int a = 0; a < aAreas; ++a) {
    const int x0 = (a % cols) * cw + 6, y0 = (a / cols) * ch + 6;
    for (int y = y0; y < y0 + ch - 12; ++y) {
      for (int x = x0; x < x0 + cw - 12; ++x) px[y * 320 + x] = CMR_Get_BMPColorKey(static_cast<UINT8>(a + 1));
    }
  }
  for (int x = 0; x < 320; ++x) px[120 * 320 + x] = kBlack;
  return px;
}

class MosaicTest : public CameraBoard {
 protected:
  void Scene(int aIndex) {
    const char* kScenes[] = {"gradient:red-yellow", "gradient:navy-cyan", "plasma:green-white",
                             "gradient:purple-orange", "xc:teal", "gradient:white-black",
                             "xc:gold", "gradient:blue-pink", "xc:salmon"};
    const std::string path = dir_.path().string() + "/scene" + std::to_string(aIndex) + ".png";
    ASSERT_EQ(std::system(("convert -size 400x300 -seed 3 " + std::string(kScenes[aIndex]) + " " + path).c_str()), 0);
    std::string why;
    scenes_.push_back(board::FileScene::open(path, &why));
    ASSERT_NE(scenes_.back(), nullptr) << why;
    Sensor().set_source(scenes_.back().get());
  }
  std::string Dump(const std::string& name, UINT32 addr, size_t bytes) {
    const std::string path = dir_.path().string() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(dm340::sdram_ptr(addr)),
                                                static_cast<std::streamsize>(bytes));
    return path;
  }

  testsupport::TempDir dir_;
  std::vector<std::unique_ptr<board::FileScene>> scenes_;
};

TEST_F(MosaicTest, FourShotsComposeLikeImageMagickAndOnlyTheLastEncodes) {
  Run([&] {
    ASSERT_EQ(CI_PowerOn(CMR_INITSETTING_CAMERA), UICAM_OK);
    ASSERT_EQ(CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, TRUE), UICAM_OK);
    set_quality_level(QUALITY_VERY_GOOD);
    const std::vector<UINT16> frame = Frame(4);
    CI_MosaicPrepareFrame(1, frame.data(), 320, 240);
    const std::string dir = dir_.path().string();
    // The frame as the firmware shows it, through YUV: the composite's background.
    const std::string base = Dump("frame.uyvy", get_ImgMosaicYUVBuff_adrs(0), 320 * 240 * 2);
    std::string composite = "convert -size 320x240 -depth 8 uyvy:" + base;
    for (UINT8 n = 1; n <= 4; ++n) {
      SCOPED_TRACE(n);
      Scene(n - 1);
      ASSERT_EQ(CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, TRUE), UICAM_OK);
      Frames(6);
      UINT32 jpeg = ENCODE_ADDR, size = 123;
      ASSERT_EQ(CI_MosaicShotCapture(n, &jpeg, &size), UICAM_OK);
      EXPECT_EQ(size == 0, n < 4);
      const std::string shot = Dump("shot" + std::to_string(n) + ".uyvy", CAPTURE_RESIZE_ADDR, 320 * 240 * 2);
      // The area's mask, white where the frame has the key.
      std::vector<UINT8> mask(320 * 240);
      for (size_t i = 0; i < mask.size(); ++i) mask[i] = frame[i] == CMR_Get_BMPColorKey(n) ? 255 : 0;
      const std::string maskPath = dir + "/mask" + std::to_string(n) + ".gray";
      std::ofstream(maskPath, std::ios::binary).write(reinterpret_cast<const char*>(mask.data()), 320 * 240);
      composite += " -size 320x240 -depth 8 uyvy:" + shot + " gray:" + maskPath + " -composite";
      if (n == 4) {
        ASSERT_GT(size, 0u);
        Dump("mosaic.jpg", ENCODE_ADDR, size);
      } else {
        // The screen shows the next area cleared for the preview, and the frame's black as 2.
        const UINT16* next = reinterpret_cast<const UINT16*>(dm340::sdram_ptr(get_ImgMosaicRGBBuff_adrs(n + 1)));
        size_t cleared = 0, black = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
          if (frame[i] == CMR_Get_BMPColorKey(n + 1)) cleared += next[i] == 0;
          if (frame[i] == kBlack) black += next[i] == 0 || next[i] == 1;
        }
        EXPECT_GT(cleared, 10000u);
        EXPECT_EQ(black, 0u);
      }
    }
    composite += " " + dir + "/reference.png";
    ASSERT_EQ(std::system(composite.c_str()), 0);
    EXPECT_EQ(Shell("identify -format '%w %h' " + dir + "/mosaic.jpg"), "320 240");
    const std::string psnr = Shell("compare -metric PSNR " + dir + "/mosaic.jpg " + dir + "/reference.png null: 2>&1");
    EXPECT_GE(std::atof(psnr.c_str()), 30.0) << psnr;
    CI_PowerOff();
  });
}

TEST_F(MosaicTest, FrameTwoTakesNineShotsAndKeepsItsBlack) {
  EXPECT_EQ(GetMosaicImgSliceNum(2), 9);
  const struct {
    UINT8 frame, areas;
  } kAreas[] = {{1, 4}, {3, 3}, {4, 2}, {15, 5}, {17, 6}, {18, 3}, {19, 0}, {0, 0}};
  for (const auto& a : kAreas) EXPECT_EQ(GetMosaicImgSliceNum(a.frame), a.areas) << int(a.frame);
  Scene(0);
  Run([&] {
    ASSERT_EQ(CI_PowerOn(CMR_INITSETTING_CAMERA), UICAM_OK);
    ASSERT_EQ(CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, TRUE), UICAM_OK);
    const std::vector<UINT16> frame = Frame(9);
    CI_MosaicPrepareFrame(2, frame.data(), 320, 240);
    const UINT16* shown = reinterpret_cast<const UINT16*>(dm340::sdram_ptr(get_ImgMosaicRGBBuff_adrs(1)));
    size_t blackShown = 0;
    for (size_t i = 0; i < frame.size(); ++i) blackShown += frame[i] == kBlack && shown[i] == 2;
    EXPECT_EQ(blackShown, 320u) << "the frame's black line shows, as 2";
    for (UINT8 n = 1; n <= 9; ++n) {
      // The viewfinder shows the preview through the next area between shots.
      ASSERT_EQ(CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, TRUE), UICAM_OK);
      Frames(3);
      UINT32 jpeg = ENCODE_ADDR, size = 0;
      ASSERT_EQ(CI_MosaicShotCapture(n, &jpeg, &size), UICAM_OK);
      EXPECT_EQ(size != 0, n == 9) << int(n);
    }
    CI_PowerOff();
  });
}

}  // namespace
}  // namespace camera_test
