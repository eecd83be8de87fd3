// PNG on the ARM, in the layer's own terms: background colours, alpha blended or split, black
// paint, refusals, a work area too small, pictures larger than their buffer, and files read
// only up to the length they are given.

#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "VOZarod/DspAlgs/IGIF/png_decoder.h"
#include "tests/base/board_fixture.h"

namespace {

constexpr UINT32 kWork = 0x03200000, kWorkSize = 0x400000;  // ARM addresses
constexpr UINT32 kOut = 0x02100000, kAlpha = 0x02600000, kIn = 0x02000000;

// A PNG written by libpng: `pixel` gives each pixel's samples.
std::vector<UINT8> MakePng(int w, int h, int type, int depth,
                           std::function<void(int x, int y, png_bytep px)> pixel,
                           const png_color_16* bkgd = nullptr) {
  std::vector<UINT8> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* v = static_cast<std::vector<UINT8>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (bkgd) png_set_bKGD(png, info, bkgd);
  png_write_info(png, info);
  if (depth < 8) png_set_packing(png);
  const int channels = png_get_channels(png, info);
  std::vector<png_byte> row(size_t(w) * channels * 2);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixel(x, y, &row[size_t(x) * channels]);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

class PngDecoderTest : public boot_test::BoardTest {
 protected:
  void Run(std::function<void()> body) { RunBoardTask([] { OpenDebugPort(); }, std::move(body)); }

  // A request for the file at kIn, decoded into a w x h buffer.
  static PNGINTERFACE Request(const std::vector<UINT8>& file, UINT16 w, UINT16 h) {
    std::memcpy(dm340::sdram_ptr(kIn, static_cast<UINT32>(file.size())), file.data(), file.size());
    PNGINTERFACE p;
    IntPngInterfaceStruct(&p);
    p.stackBaseAddr = kWork;
    p.stackSize = kWorkSize;
    p.inputAddr = kIn;
    p.inputLength = static_cast<UINT32>(file.size());
    p.displayBufAddr = kOut;
    p.displayWidth = w;
    p.displayHeight = h;
    return p;
  }
  static UINT16 Word(int i) { return reinterpret_cast<const UINT16*>(dm340::sdram_ptr(kOut, 2 * (i + 1)))[i]; }
};

TEST_F(PngDecoderTest, BackgroundAlphaAndPaint) {
  const png_color_16 grey1{0, 0, 0, 0, 1};
  const std::vector<UINT8> onebit =
      MakePng(8, 2, PNG_COLOR_TYPE_GRAY, 1, [](int x, int, png_bytep p) { p[0] = x & 1; }, &grey1);
  const std::vector<UINT8> rgba = MakePng(2, 1, PNG_COLOR_TYPE_RGBA, 8, [](int x, int, png_bytep p) {
    const png_byte px[2][4] = {{200, 100, 50, 128}, {255, 255, 255, 255}};
    std::memcpy(p, px[x], 4);
  });
  const std::vector<UINT8> rgb =
      MakePng(100, 50, PNG_COLOR_TYPE_RGB, 8, [](int, int, png_bytep p) { p[0] = 255, p[1] = 255, p[2] = 255; });
  Run([&] {
    // A 1-bit grey picture's background of grey 1 is white.
    PNGINTERFACE p = Request(onebit, 8, 2);
    p.outputColorSpace = 1;
    ASSERT_EQ(PNG_ImgDec(&p), PNG_NOERROR);
    EXPECT_EQ(p.backGndColor.valid, 1);
    EXPECT_EQ(p.backGndColor.RGBc.red, 255);
    EXPECT_EQ(p.backGndColor.RGBc.green, 255);
    EXPECT_EQ(p.backGndColor.RGBc.blue, 255);

    // Blended over black, in integer arithmetic: 255 opaque becomes 254.
    p = Request(rgba, 2, 1);
    p.outputColorSpace = 1;
    ASSERT_EQ(PNG_ImgDec(&p), PNG_NOERROR);
    EXPECT_EQ(Word(0), ((100 << 8) & 0xF800) | ((50 << 3) & 0x07E0) | (25 >> 3));
    EXPECT_EQ(Word(1), ((254 << 8) & 0xF800) | ((254 << 3) & 0x07E0) | (254 >> 3));

    // A separate alpha plane asked for without a buffer: only a picture with alpha fails.
    p = Request(rgba, 2, 1);
    p.sepAlphaChannel = 1;
    EXPECT_EQ(PNG_ImgDec(&p), PNG_ERROR);
    p = Request(rgb, 100, 50);
    p.sepAlphaChannel = 1;
    EXPECT_EQ(PNG_ImgDec(&p), PNG_NOERROR);
    p = Request(rgba, 2, 1);
    p.sepAlphaChannel = 1;
    p.alphaAddr = kAlpha;
    EXPECT_EQ(PNG_ImgDec(&p), PNG_NOERROR);
    EXPECT_EQ(*dm340::sdram_ptr(kAlpha, 1), 128);

    // Black paint around a 100 x 50 picture in a 160 x 120 buffer, as RGB565.
    std::memset(dm340::sdram_ptr(kOut, 160 * 120 * 2), 0x77, 160 * 120 * 2);
    p = Request(rgb, 160, 120);
    p.outputColorSpace = 1;
    p.paintBlackBackground = 1;
    ASSERT_EQ(PNG_ImgDec(&p), PNG_NOERROR);
    EXPECT_EQ(Word(0), 0xFFFF);
    EXPECT_EQ(Word(100), 0);
    EXPECT_EQ(Word(160 * 119 + 159), 0);
  });
}

TEST_F(PngDecoderTest, RefusalsLeaveTheBufferAlone) {
  const std::vector<UINT8> rgb =
      MakePng(64, 48, PNG_COLOR_TYPE_RGB, 8, [](int x, int y, png_bytep p) { p[0] = x, p[1] = y, p[2] = 9; });
  Run([&] {
    std::vector<UINT8> not_png(64, 0x5A);
    PNGINTERFACE p = Request(not_png, 64, 48);
    p.response = 77;
    EXPECT_EQ(PNG_ImgDec(&p), PNG_NOT_A_PNG);
    EXPECT_EQ(p.response, 77);

    p = Request(rgb, 64, 48);
    p.stackSize = 64 * 48 * 2;  // less than the decoded rows need
    EXPECT_EQ(PNG_ImgDec(&p), PNG_OUTOFMEMORY);

    // Larger than the buffer: refused, nothing written past it.
    std::memset(dm340::sdram_ptr(kOut, 64 * 48 * 2), 0x33, 64 * 48 * 2);
    p = Request(rgb, 32, 24);
    EXPECT_EQ(PNG_ImgDec(&p), PNG_ERROR);
    EXPECT_EQ(*dm340::sdram_ptr(kOut, 1), 0x33);
    EXPECT_EQ(p.imgWidth, 0);

    p = Request(rgb, 64, 48);
    PNG_ImgGetHeaderInfo(&p);
    EXPECT_EQ(p.imgWidth, 64);
    EXPECT_EQ(p.imgHeight, 48);
  });
}

TEST_F(PngDecoderTest, ACutFileIsReadOnlyUpToItsLength) {
  const std::vector<UINT8> rgb =
      MakePng(32, 24, PNG_COLOR_TYPE_RGB, 8, [](int x, int y, png_bytep p) { p[0] = x * 8, p[1] = y * 9, p[2] = 5; });
  Run([&] {
    // The whole file lies in SDRAM; each request names a shorter length, which must hold.
    Request(rgb, 32, 24);
    for (size_t cut = 8; cut < rgb.size(); cut += 7) {
      std::vector<UINT8> part(rgb.begin(), rgb.begin() + static_cast<long>(cut));
      PNGINTERFACE p = Request(part, 32, 24);
      EXPECT_NE(PNG_ImgDec(&p), PNG_NOERROR) << cut;
    }
  });
}

}  // namespace
