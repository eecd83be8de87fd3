// Series captures on the board: the sensor sees a picture ImageMagick made; each series picture
// is scaled, thumbnailed and encoded into its own JPEG slot by the frame service. The JPEGs are
// read back with identify and compared with the scene; the slot bound holds for a busy scene.

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BRISVEL/camera/CI_Camera.h"
#include "base/base/memory_map.h"
#include "platform/board/scene_file.h"
#include "platform/port/sdram.h"
#include "tests/BRISVEL/camera/camera_board.h"
#include "tests/support/temp_dir.h"

namespace camera_test {
namespace {


class SeriesTest : public CameraBoard {
 protected:
  void Scene(const std::string& how) {
    const std::string path = dir_.path().string() + "/scene.png";
    ASSERT_EQ(std::system(("convert -size 400x300 " + how + " " + path).c_str()), 0);
    std::string why;
    scene_ = board::FileScene::open(path, &why);
    ASSERT_NE(scene_, nullptr) << why;
    Sensor().set_source(scene_.get());
  }
  std::string Save(UINT8 i) {
    const std::string path = dir_.path().string() + "/s" + std::to_string(i) + ".jpg";
    const UINT8* jpeg = dm340::sdram_ptr(CI_Multishot_JPEGAddr(i));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(CI_Multishot_JPEGSize(i)));
    return path;
  }

  testsupport::TempDir dir_;
  std::unique_ptr<board::FileScene> scene_;
};

TEST_F(SeriesTest, CountsAreClampedAndEachPictureIsAJpegInItsSlot) {
  Scene("gradient:navy-orange -fill white -draw 'circle 200,150 200,210'");
  Run([&] {
    ASSERT_EQ(CI_PowerOn(CMR_INITSETTING_CAMERA), UICAM_OK);
    ASSERT_EQ(CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, TRUE), UICAM_OK);
    Frames(10);
    set_quality_level(QUALITY_GOOD);
    struct Case {
      UINT32 asked, taken;
    } const kCases[] = {{3, 6}, {20, 15}};
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.asked);
      std::vector<UNSIGNED> starts;
      const UNSIGNED begin = NU_Retrieve_Clock();
      EXPECT_EQ(CI_MultiShotCapture(TRUE, c.asked, 72, 42, 74, 59), UICAM_OK);
      const UNSIGNED took = NU_Retrieve_Clock() - begin;
      UINT32 taken = 0;
      while (taken < MAX_MULTI_CAPTURE && CI_Multishot_JPEGSize(static_cast<UINT8>(taken)) != 0) ++taken;
      EXPECT_EQ(taken, c.taken);
      // Pictures at least 400 ticks apart: the whole series takes (n - 1) intervals at least.
      EXPECT_GE(took, (c.taken - 1) * MULTI_ENC_INTVL);
      ASSERT_EQ(CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, TRUE), UICAM_OK);
    }
    for (UINT8 i : {0, 7, 14}) {
      EXPECT_LE(CI_Multishot_JPEGSize(i), MULTI_JPEG_SLOT_SIZE);
      EXPECT_EQ(Shell("identify -format '%w %h %m' " + Save(i)), "320 240 JPEG");
    }
    // The thumbnails are the picture small: the big one's middle is the scene's white disc.
    const UINT16* big = reinterpret_cast<const UINT16*>(dm340::sdram_ptr(CI_Multishot_BigThumbRGBAddr(0)));
    EXPECT_GE(big[29 * 74 + 37] >> 11, 28);
    CI_PowerOff();
  });
}

TEST_F(SeriesTest, ABusySceneStaysInsideItsSlot) {
  // Noise compresses badly: the finest code would overrun the slot into the next picture.
  Scene("xc: +noise Random");
  Run([&] {
    ASSERT_EQ(CI_PowerOn(CMR_INITSETTING_CAMERA), UICAM_OK);
    ASSERT_EQ(CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, TRUE), UICAM_OK);
    Frames(10);
    set_quality_level(QUALITY_VERY_GOOD);
    const PIC_CAM_ERR r = CI_MultiShotCapture(TRUE, 6, 72, 42, 74, 59);
    for (UINT8 i = 0; i < 6; ++i) {
      const UINT32 size = CI_Multishot_JPEGSize(i);
      if (size == 0) {
        // A picture that fits no code is not taken: the series ends there.
        EXPECT_EQ(r, UICAM_UNKNOWN_ERR);
        break;
      }
      EXPECT_LE(size, MULTI_JPEG_SLOT_SIZE);
      EXPECT_EQ(Shell("identify -format '%w %h' " + Save(i)), "320 240");
    }
    CI_PowerOff();
  });
}

}  // namespace
}  // namespace camera_test
