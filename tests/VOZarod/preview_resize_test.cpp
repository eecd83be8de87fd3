// The resizer's entries against the chip's ISP model: the zoom crop, the copy in place of a
// job, padding of widths that are not multiples of 16, enlargement in passes, strips for wide
// outputs, and the picture itself against ImageMagick's resize of the same frame.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/preview_resize.h"
#include "base/DBGUTL/debug.h"
#include "base/base/memory_map.h"
#include "base/dm340_regs.h"
#include "platform/board/image_sensor.h"
#include "platform/dm340/bus.h"
#include "platform/dm340/resizer.h"
#include "platform/port/sdram.h"
#include "support/temp_dir.h"
#include "tests/drivers/audio/audio_board.h"

namespace {

constexpr UINT32 kSrc = 0x01000000, kDst = 0x01400000, kTmp1 = 0x01800000, kTmp2 = 0x01C00000;

UINT8* At(UINT32 a) { return dm340::sdram_ptr(a); }

// Full-range BT.601, as the sensor and the JPEG files use.
std::vector<uint8_t> ToRgb(const uint8_t* yuv, unsigned w, unsigned h) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (size_t p = 0; p < size_t(w) * h; ++p) {
    const uint8_t* pair = yuv + (p & ~size_t{1}) * 2;
    const double y = pair[1 + 2 * (p & 1)], cb = pair[0] - 128.0, cr = pair[2] - 128.0;
    const double c[3] = {y + 1.402 * cr, y - 0.344136 * cb - 0.714136 * cr, y + 1.772 * cb};
    for (int k = 0; k < 3; ++k) rgb[p * 3 + k] = uint8_t(std::lround(std::fmin(255, std::fmax(0, c[k]))));
  }
  return rgb;
}

void WritePpm(const std::string& path, const std::vector<uint8_t>& rgb, unsigned w, unsigned h) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "P6\n%u %u\n255\n", w, h);
  std::fwrite(rgb.data(), 1, rgb.size(), f);
  std::fclose(f);
}

std::vector<uint8_t> ReadPpm(const std::string& path, unsigned w, unsigned h) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  unsigned fw = 0, fh = 0, max = 0;
  if (std::fscanf(f, "P6 %u %u %u", &fw, &fh, &max) != 3 || fw != w || fh != h) rgb.clear();
  std::fgetc(f);
  if (!rgb.empty() && std::fread(rgb.data(), 1, rgb.size(), f) != rgb.size()) rgb.clear();
  std::fclose(f);
  return rgb;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double se = 0;
  for (size_t i = 0; i < a.size(); ++i) se += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  return se == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * a.size() / se);
}

class ResizeTest : public audio_test::AudioBoardTest {
 protected:
  void StartInTask() override {
    AudioBoardTest::StartInTask();
    gPreviewResizeRunning = 0;
  }
  void SetUp() override {
    AudioBoardTest::SetUp();
    resizer.attach();
  }
  void TearDown() override {
    AudioBoardTest::TearDown();
    resizer.detach();
    gDebugMask = DEFAULT_DEBUG_MASK;  // the tests after these print nothing they did not ask for
  }
  // The sensor's test pattern as an 800 x 600 frame at kSrc.
  void PatternFrame() {
    std::vector<uint8_t> frame;
    sensor.render(&frame);
    ASSERT_EQ(frame.size(), 800u * 600 * 2);
    std::memcpy(At(kSrc), frame.data(), frame.size());
  }
  // The source address the ISP was given for its last strip.
  static UINT32 IspSource() {
    return kSdramBase + (UINT32{REG16(ISPIF_ISIADU)} << 21 | UINT32{REG16(ISPIF_ISIADL)} << 5);
  }

  board::ImageSensor sensor{sim::events(), chip.gpio};
  dm340::Resizer resizer{sim::events()};
};

TEST_F(ResizeTest, ZoomCropsTheCentreAndEqualSizesCopy) {
  Run([&] {
    struct Case { const char* name; UINT16 zoom; UINT16 w, h, x, y; };
    const Case kCases[] = {
        {"no zoom", 0, 640, 480, 0, 0},
        {"zoom 20: a fifth of each side", 20, 128, 96, 256, 192},
        {"zoom 7", 7, 460, 345, 90, 67},
        {"a step past the table: the deepest zoom", 25, 128, 96, 256, 192},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      preview_resize(FALSE, kSrc, kDst, 640, 480, 320, 240, 2, c.zoom);
      EXPECT_EQ(REG16(ISP_HSZ) + 1, c.w);
      EXPECT_EQ(REG16(ISP_VSZ) + 1, c.h);
      // The source address is in 32-byte units: the crop's offset is checked to that grain.
      const UINT32 want = kSrc + 2u * c.x + 2u * 640 * c.y;
      EXPECT_EQ(IspSource(), want & ~31u);
      EXPECT_EQ(REG16(ISP_RZA_O_HSZ), 319);
      EXPECT_EQ(REG16(ISP_EN), 0) << "the job ended and the enables are clear";
    }

    // Equal sizes: a copy with zoom type 1 at zoom 0, a job with type 2.
    std::memset(At(kSrc), 0x5A, 320 * 240 * 2);
    std::memset(At(kDst), 0, 320 * 240 * 2);
    const uint64_t jobs = resizer.jobs();
    preview_resize(FALSE, kSrc, kDst, 320, 240, 320, 240, 1);
    EXPECT_EQ(resizer.jobs(), jobs);
    EXPECT_EQ(std::memcmp(At(kSrc), At(kDst), 320 * 240 * 2), 0);
    preview_resize(FALSE, kSrc, kDst, 320, 240, 320, 240, 2);
    EXPECT_EQ(resizer.jobs(), jobs + 1);
  });
}

TEST_F(ResizeTest, PaddingPassesAndStripsGiveTheSamePictureAsOneScale) {
  Run([&] {
    PatternFrame();
    // A width that is not a multiple of 16 goes through a 192-pixel row and is copied back.
    std::memset(At(kDst), 0xEE, 1024 * 1024);
    ISP_Resize(FALSE, kSrc, kDst, kTmp1, kTmp2, 800, 600, 0, 0, 800, 600, 180, 240);
    EXPECT_EQ(REG16(ISP_SDR_SJP), 192 * 2);
    std::vector<uint8_t> want(180 * 240 * 2);
    dm340::Resizer::scale(At(kSrc), 800, 600, 1600, want.data(), 180, 240, 360);
    EXPECT_EQ(std::memcmp(At(kDst), want.data(), want.size()), 0);
    EXPECT_EQ(At(kDst)[want.size()], 0xEE) << "nothing written past the picture";

    // 160 x 120 enlarged 8 times: 640 x 480, then 1280 x 960 in two strips.
    ISP_Resize(FALSE, kSrc, kTmp1, kTmp2, kTmp2, 800, 600, 0, 0, 800, 600, 160, 120);
    uint64_t jobs = resizer.jobs();
    gDebugMask |= KCOMMON;
    preview_resize_nolimit(FALSE, kTmp1, kDst, kTmp2, kTmp2 + 0x100000, 160, 120, 1280, 960, 0);
    EXPECT_EQ(resizer.jobs() - jobs, 3u) << "one pass of 4, a last pass in two strips";
    EXPECT_TRUE(HistoryHas("[resize] tmp resize:160x120=>640x480"));

    // 1600 wide: two strips of 800 meet without a seam.
    jobs = resizer.jobs();
    ISP_Resize_16Multiple(FALSE, kSrc, kDst, 800, 600, 0, 0, 800, 600, 1600, 1600, 1200);
    EXPECT_EQ(resizer.jobs() - jobs, 2u);
    std::vector<uint8_t> whole(1600 * 1200 * 2);
    dm340::Resizer::scale(At(kSrc), 800, 600, 1600, whole.data(), 1600, 1200, 3200);
    const std::vector<uint8_t> a = ToRgb(At(kDst), 1600, 1200), b = ToRgb(whole.data(), 1600, 1200);
    EXPECT_GE(Psnr(a, b), 35.0);
    EXPECT_EQ(gPreviewResizeRunning, 0);
  });
}

TEST_F(ResizeTest, APreviewFrameScaledAgreesWithImageMagick) {
  testsupport::TempDir dir;
  std::vector<uint8_t> ours;
  std::vector<uint8_t> source;
  Run([&] {
    PatternFrame();
    source = ToRgb(At(kSrc), 800, 600);
    preview_resize(FALSE, kSrc, kDst, 800, 600, 320, 240, 0);
    ours = ToRgb(At(kDst), 320, 240);
  });
  WritePpm(dir / "in.ppm", source, 800, 600);
  const std::string cmd = "convert '" + (dir / "in.ppm") + "' -resize '320x240!' '" +
                          (dir / "out.ppm") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::vector<uint8_t> theirs = ReadPpm(dir / "out.ppm", 320, 240);
  ASSERT_FALSE(theirs.empty());
  EXPECT_GE(Psnr(ours, theirs), 30.0);
}

}  // namespace
