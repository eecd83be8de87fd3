// PNG pictures decoded on the ARM for the picture functions: against ImageMagick's rendering of
// the same files, and on damaged files at the very end of SDRAM.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/DspAlgs/maf.h"
#include "platform/port/sdram.h"
#include "tests/base/board_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr UINT32 kDspOffset = 0x900000;
constexpr UINT32 kInput = 0x02000000;   // ARM addresses
constexpr UINT32 kOutput = 0x02100000;
constexpr UINT32 kAlphaPlane = 0x03600000;
constexpr int kW = 64, kH = 48;

std::vector<UINT8> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The real ImageMagick, not a wrapper that might stand earlier on the path.
void Magick(const std::string& args) {
  ASSERT_EQ(std::system(("/usr/bin/convert " + args).c_str()), 0) << args;
}

double Psnr(const std::vector<UINT8>& a, const std::vector<UINT8>& b) {
  double se = 0;
  for (size_t i = 0; i < a.size(); ++i) se += (a[i] - b[i]) * double(a[i] - b[i]);
  const double mse = se / a.size();
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Full-range YUV 4:2:2 (Cb Y0 Cr Y1) back to RGB.
std::vector<UINT8> ToRgb(const UINT8* yuv, int w, int h) {
  std::vector<UINT8> rgb;
  auto clamp = [](double v) { return static_cast<UINT8>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); };
  for (int i = 0; i < w * h; i += 2) {
    const UINT8* q = yuv + 2 * i;
    const double cb = q[0] - 128.0, cr = q[2] - 128.0;
    for (int k = 0; k < 2; ++k) {
      const double y = q[1 + 2 * k];
      rgb.push_back(clamp(y + 1.402 * cr));
      rgb.push_back(clamp(y - 0.344136 * cb - 0.714136 * cr));
      rgb.push_back(clamp(y + 1.772 * cb));
    }
  }
  return rgb;
}

class PngTest : public boot_test::BoardTest {
 protected:
  void RunPng(std::function<void()> body) {
    RunBoardTask([] { OpenDebugPort(); }, std::move(body));
  }
  testsupport::TempDir tmp;
};

TEST_F(PngTest, DecodedAsImageMagickRendersIt) {
  const std::string opaque = (tmp / "opaque.png"), alpha = (tmp / "alpha.png");
  Magick("-size 64x48 gradient:red-blue PNG24:" + opaque);
  Magick("-size 64x48 gradient:yellow-navy \\( -size 64x48 gradient:white-black \\) -alpha off "
         "-compose copy_opacity -composite PNG32:" + alpha);
  struct Case {
    const char* name;
    std::string file;
    bool has_alpha;
  } const kCases[] = {{"opaque", opaque, false}, {"with alpha", alpha, true}};
  struct Files {
    std::vector<UINT8> png, ref, ref_alpha;
  };
  std::vector<Files> files;
  for (const Case& c : kCases) {
    // The colours as stored: transparency goes to the alpha plane, not into the picture.
    Magick(c.file + " -alpha off -depth 8 rgb:" + (tmp / "ref.rgb"));
    Magick(c.file + " -alpha extract -depth 8 gray:" + (tmp / "ref.a"));
    files.push_back({ReadFile(c.file), ReadFile(tmp / "ref.rgb"), ReadFile(tmp / "ref.a")});
    ASSERT_EQ(files.back().ref.size(), size_t{kW * kH * 3});
  }
  RunPng([&] {
    for (size_t k = 0; k < files.size(); ++k) {
      const Case& c = kCases[k];
      const Files& f = files[k];
      SCOPED_TRACE(c.name);
      std::memcpy(dm340::sdram_ptr(kInput, f.png.size()), f.png.data(), f.png.size());
      MAF_ImgDecodeOutput rsp{};
      PNG_imgDec(kInput - kDspOffset, kOutput - kDspOffset, kW, kH, 1, &rsp);
      EXPECT_EQ(rsp.returnCode, 0);
      EXPECT_EQ(rsp.decodedWidth, kW);
      EXPECT_EQ(rsp.decodedHeight, kH);
      const std::vector<UINT8> rgb = ToRgb(dm340::sdram_ptr(kOutput, kW * kH * 2), kW, kH);
      EXPECT_GE(Psnr(rgb, f.ref), 40.0);
      // The alpha plane, inverted: 255 is transparent.
      const UINT8* a = dm340::sdram_ptr(kAlphaPlane, kW * kH);
      int worst = 0;
      for (int i = 0; i < kW * kH; ++i) {
        worst = std::max(worst, std::abs(a[i] - (255 - f.ref_alpha[i])));
      }
      EXPECT_LE(worst, 1);
      if (!c.has_alpha) {
        EXPECT_EQ(a[0], 0);
      }
      UINT16 w = 0, h = 0;
      PNG_imgGetHeaderInfo(kInput - kDspOffset, &w, &h);
      EXPECT_EQ(w, kW);
      EXPECT_EQ(h, kH);
    }
    // Not a PNG: refused, and no size.
    std::memset(dm340::sdram_ptr(kInput, 64), 0x5A, 64);
    MAF_ImgDecodeOutput rsp{};
    PNG_imgDec(kInput - kDspOffset, kOutput - kDspOffset, kW, kH, 1, &rsp);
    EXPECT_EQ(rsp.returnCode, 1);
    UINT16 w = 1, h = 1;
    PNG_imgGetHeaderInfo(kInput - kDspOffset, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
  });
}

TEST_F(PngTest, DamagedFilesAtTheEndOfSdramAreRefusedSafely) {
  const std::string small = (tmp / "small.png");
  Magick("-size 16x12 gradient:green-white \\( -size 16x12 gradient:black-white \\) -alpha off "
         "-compose copy_opacity -composite PNG32:" + small);
  const std::vector<UINT8> base = ReadFile(small);
  ASSERT_GT(base.size(), 60u);
  RunPng([&] {
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    int decoded = 0;
    for (int round = 0; round < 100000; ++round) {
      std::vector<UINT8> png = base;
      const uint32_t flips = 1 + next() % 6;
      for (uint32_t k = 0; k < flips; ++k) png[next() % png.size()] = static_cast<UINT8>(next());
      if (next() % 4 == 0) png.resize(8 + next() % (png.size() - 8));  // cut short
      // The file's last byte is SDRAM's last byte: any read further would leave SDRAM.
      const UINT32 at = dm340::kSdramEnd - static_cast<UINT32>(png.size());
      std::memcpy(dm340::sdram_ptr(at, png.size()), png.data(), png.size());
      MAF_ImgDecodeOutput rsp{};
      PNG_imgDec(at - kDspOffset, kOutput - kDspOffset, 32, 24, 1, &rsp);
      decoded += rsp.returnCode == 0;
    }
    // Some damage (ancillary chunks, pixel bytes under a CRC that libpng only warns about)
    // still decodes; most does not.
    EXPECT_GT(decoded, 0);
    EXPECT_LT(decoded, 100000);
  });
}

}  // namespace
