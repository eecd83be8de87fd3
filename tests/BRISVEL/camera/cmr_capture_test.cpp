// Still shots on the board: the sensor sees a picture ImageMagick made, the capture keeps one
// frame, scales and encodes it, and writes the camera's JPEG file. The file is read back with
// our own parser of the layout, with exiftool (tags, thumbnail), identify and compare.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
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

UINT8* At(UINT32 a) { return dm340::sdram_ptr(a); }


UINT32 Le16(const UINT8* p) { return UINT32{p[0]} | UINT32{p[1]} << 8; }
UINT32 Le32(const UINT8* p) { return Le16(p) | Le16(p + 2) << 16; }
UINT32 Be16(const UINT8* p) { return UINT32{p[0]} << 8 | p[1]; }

// One IFD entry of the file at a file offset: tag, type, count, value field.
struct Entry {
  UINT32 tag, type, count, value;
};
Entry EntryAt(const std::vector<UINT8>& f, size_t at) {
  return {Le16(&f[at]), Le16(&f[at + 2]), Le32(&f[at + 4]), Le32(&f[at + 8])};
}

class CaptureTest : public CameraBoard {
 protected:
  void SetUp() override {
    CameraBoard::SetUp();
    scene_path_ = dir_.path().string() + "/scene.png";
    ASSERT_EQ(std::system(("convert -size 400x300 gradient:navy-orange -swirl 120 -fill white -draw "
                           "'circle 200,150 200,210' " + scene_path_).c_str()),
              0);
    std::string why;
    scene_ = board::FileScene::open(scene_path_, &why);
    ASSERT_NE(scene_, nullptr) << why;
    Sensor().set_source(scene_.get());
  }

  // One shot at a size code and quality code; the file's bytes, or none when it failed.
  std::vector<UINT8> Shoot(UINT16 aSize, UINT16 aQuality, PIC_CAM_ERR* aResult) {
    CMR_Set_CaptureMode(0, aSize);
    set_quality_level(aQuality);
    UINT32 jpeg = ENCODE_ADDR, size = 0, rgb = CAPTURE_RGB_ADDR_0;
    *aResult = CI_SingleShotCapture(0, &jpeg, &size, &rgb);
    if (*aResult != UICAM_OK) return {};
    return std::vector<UINT8>(At(ENCODE_ADDR), At(ENCODE_ADDR) + size);
  }

  std::string Save(const std::vector<UINT8>& f, const std::string& name) {
    const std::string path = dir_.path().string() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()),
                                                static_cast<std::streamsize>(f.size()));
    return path;
  }

  testsupport::TempDir dir_;
  std::string scene_path_;
  std::unique_ptr<board::FileScene> scene_;
};

TEST_F(CaptureTest, EachSizeMakesTheCameraFileThatToolsRead) {
  struct Case {
    const char* name;
    UINT16 size;
    UINT32 w, h;
    bool exif;
  };
  const Case kCases[] = {
      {"640 x 480", SAVE_VGA, 640, 480, true},
      {"800 x 600", SAVE_SVGA, 800, 600, true},
      {"1600 x 1200", SAVE_UXGA, 1600, 1200, true},
      {"320 x 240", SAVE_QVGA, 320, 240, false},
  };
  // The shots on the board; the tools read them afterwards, outside the board's tasks.
  std::vector<std::vector<UINT8>> files(std::size(kCases)), frames(std::size(kCases));
  std::vector<unsigned> frameW(std::size(kCases)), frameH(std::size(kCases));
  Run([&] {
    ASSERT_EQ(CI_PowerOn(CMR_INITSETTING_CAMERA), UICAM_OK);
    for (size_t k = 0; k < std::size(kCases); ++k) {
      SCOPED_TRACE(kCases[k].name);
      ASSERT_EQ(CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, TRUE), UICAM_OK);
      Frames(10);
      PIC_CAM_ERR r = UICAM_UNKNOWN_ERR;
      files[k] = Shoot(kCases[k].size, QUALITY_GOOD, &r);
      EXPECT_EQ(r, UICAM_OK);
      std::vector<uint8_t> frame;
      Sensor().render(&frame);
      frames[k].assign(frame.begin(), frame.end());
      frameW[k] = Sensor().width();
      frameH[k] = Sensor().height();
    }
    CI_PowerOff();
  });
  for (size_t k = 0; k < std::size(kCases); ++k) {
    const Case& c = kCases[k];
    SCOPED_TRACE(c.name);
    const std::vector<UINT8>& f = files[k];
    ASSERT_GT(f.size(), 400u);
    EXPECT_EQ(Be16(&f[0]), 0xFFD8u);
    EXPECT_EQ(Be16(&f[f.size() - 2]), 0xFFD9u);
    const std::string path = Save(f, std::string("shot") + std::to_string(c.w) + ".jpg");
    EXPECT_EQ(Shell("identify -regard-warnings -format '%w %h' " + path + " 2>&1"),
              std::to_string(c.w) + " " + std::to_string(c.h));
    // The picture beside ImageMagick's scaling of what the sensor sent.
    const std::string raw = Save(frames[k], "frame.uyvy");
    const std::string ref = dir_.path().string() + "/ref.png";
    ASSERT_EQ(std::system(("convert -size " + std::to_string(frameW[k]) + "x" + std::to_string(frameH[k]) +
                           " -depth 8 uyvy:" + raw + " -resize " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                           "! " + ref)
                              .c_str()),
              0);
    const std::string psnr = Shell("compare -metric PSNR " + path + " " + ref + " null: 2>&1");
    EXPECT_GE(std::atof(psnr.c_str()), 30.0) << psnr;
    if (!c.exif) {
      EXPECT_NE(Be16(&f[2]), 0xFFE1u) << "a 320 x 240 picture is a plain JPEG";
      continue;
    }
    // The layout, field by field (TIFF offsets count from file offset 12).
    ASSERT_EQ(Be16(&f[2]), 0xFFE1u);
    const Entry thumbLength = EntryAt(f, 296 + 24);
    const UINT32 t = thumbLength.value;
    EXPECT_EQ(Be16(&f[4]), 333 + t);
    EXPECT_EQ(std::string(f.begin() + 6, f.begin() + 12), std::string("Exif\0\0", 6));
    EXPECT_EQ(std::vector<UINT8>(f.begin() + 12, f.begin() + 20), (std::vector<UINT8>{'I', 'I', 0x2A, 0, 8, 0, 0, 0}));
    EXPECT_EQ(Le16(&f[20]), 9u);
    const UINT32 ifd0Tags[] = {0x010F, 0x0110, 0x011A, 0x011B, 0x0128, 0x0131, 0x0213, 0x8298, 0x8769};
    const UINT32 ifd0Values[] = {122, 142, 150, 158, 2, 166, 1, 200, 228};
    for (int i = 0; i < 9; ++i) {
      const Entry e = EntryAt(f, 22 + 12 * i);
      EXPECT_EQ(e.tag, ifd0Tags[i]) << i;
      EXPECT_EQ(e.value, ifd0Values[i]) << i;
    }
    EXPECT_EQ(Le32(&f[130]), 282u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[134]), 20), std::string("TALVORA Electronics\0", 20));
    EXPECT_EQ(Le32(&f[12 + 150]), 72u);
    EXPECT_EQ(Le32(&f[12 + 154]), 1u);
    EXPECT_EQ(f[12 + 227], 0) << "the copyright ends at TIFF offset 227";
    EXPECT_EQ(Le16(&f[240]), 4u);
    EXPECT_EQ(EntryAt(f, 242).tag, 0x9000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[250]), 4), "0210");
    EXPECT_EQ(EntryAt(f, 266).value, c.w);
    EXPECT_EQ(EntryAt(f, 278).value, c.h);
    EXPECT_EQ(Le32(&f[290]), 0u);
    EXPECT_EQ(Le16(&f[294]), 3u);
    EXPECT_EQ(EntryAt(f, 296).value, 6u);
    EXPECT_EQ(EntryAt(f, 308).value, 324u);
    EXPECT_EQ(thumbLength.tag, 0x202u);
    EXPECT_EQ(Le32(&f[332]), 0u);
    EXPECT_EQ(Be16(&f[336]), 0xFFD8u) << "the thumbnail at 336";
    EXPECT_EQ(Be16(&f[336 + t - 2]), 0xFFD9u);
    EXPECT_EQ(f[336 + t], 0) << "the pad byte";
    const size_t j = f.size() - 335 - t;
    EXPECT_EQ(f.size(), 335 + t + j);
    EXPECT_EQ(f[337 + t], 0xFF) << "the main picture's first marker after its start of image";

    // exiftool: only the tags the layout leaves out are missing.
    const std::string warnings = Shell("exiftool -validate -warning -a -s " + path);
    std::string unexpected;
    for (size_t at = 0, end; at < warnings.size(); at = end + 1) {
      end = warnings.find('\n', at);
      if (end == std::string::npos) end = warnings.size();
      const std::string line = warnings.substr(at, end - at);
      if (line.rfind("Warning", 0) != 0) continue;
      const bool known = line.find("Missing required") != std::string::npos &&
                         (line.find("0x9101") != std::string::npos || line.find("0xa000") != std::string::npos ||
                          line.find("0x011a") != std::string::npos || line.find("0x011b") != std::string::npos ||
                          line.find("0x0128") != std::string::npos);
      if (!known) unexpected += line + "\n";
    }
    EXPECT_EQ(unexpected, "") << warnings;
    EXPECT_NE(warnings.find(": 5 Warnings"), std::string::npos) << warnings;
    EXPECT_EQ(Shell("exiftool -s3 -Make -Model -ExifVersion -ExifImageWidth -ExifImageHeight " + path),
              "TALVORA Electronics\nBrisvel\n0210\n" + std::to_string(c.w) + "\n" + std::to_string(c.h) + "\n");
    EXPECT_EQ(Shell("exiftool -b -ThumbnailImage " + path + " | identify -format '%w %h' -"), "160 120");

  }
}

TEST_F(CaptureTest, TheScreenCopyHasNoBlackAndAFailedShotReportsIt) {
  Run([&] {
    ASSERT_EQ(CI_PowerOn(CMR_INITSETTING_CAMERA), UICAM_OK);
    ASSERT_EQ(CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, TRUE), UICAM_OK);
    Sensor().set_light(0);
    Frames(10);
    PIC_CAM_ERR r = UICAM_UNKNOWN_ERR;
    ASSERT_FALSE(Shoot(SAVE_VGA, QUALITY_GOOD, &r).empty());
    const UINT8* rgb = At(CAPTURE_RGB_ADDR_0);
    size_t zero = 0, two = 0;
    for (size_t i = 0; i < 320 * 240; ++i) {
      const UINT32 px = Le16(rgb + 2 * i);
      zero += px == 0;
      two += px == 2;
    }
    EXPECT_EQ(zero, 0u);
    EXPECT_GT(two, 320u * 240 / 2) << "a dark scene's black shows as 2";

    // No frame comes: the shot gives up after its wait and reports the failure.
    CI_PreviewStop();
    Sensor().set_light(100);
    CMR_VD_LISR_Enable(FALSE);
    const UNSIGNED start = NU_Retrieve_Clock();
    Shoot(SAVE_VGA, QUALITY_GOOD, &r);
    EXPECT_EQ(r, UICAM_UNKNOWN_ERR);
    EXPECT_GE(NU_Retrieve_Clock() - start, 2000u);
    CI_PowerOff();
  });
}

}  // namespace
}  // namespace camera_test
