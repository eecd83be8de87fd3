// The OSD model: what the windows' registers and buffers make the encoder scan.

#include <cstring>

#include <gtest/gtest.h>

#include "platform/dm340/bus.h"
#include "platform/dm340/osd.h"
#include "platform/port/sdram.h"

namespace {

using dm340::Osd;
using dm340::Picture;
using dm340::rgb;

constexpr uint32_t kFrame = 0x00A90000;  // any SDRAM address on a 32-byte boundary

void set(unsigned index, uint16_t v) { REG16(Osd::kBase + 2 * index) = v; }

const Osd::Raster kLcd{240, 320, 4, false, 0, 0};

class OsdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm340::sdram_clear();
    osd.attach();
  }
  void TearDown() override { osd.detach(); }

  // Points a window at an SDRAM address the way the driver splits it.
  void point(Osd::Window w, uint32_t addr) {
    const uint32_t units = (addr - dm340::kSdramBase) / 32;
    const bool video = w < Osd::kBitmap0;
    const unsigned one = video ? w : w - Osd::kBitmap0;
    const unsigned high = video ? Osd::kVidWinAdh : Osd::kBmpWinAdh;
    uint16_t h = osd.reg(high);
    h = one ? (h & 0x00FF) | ((units >> 16) << 8) : (h & 0xFF00) | (units >> 16);
    set(high, h);
    set((video ? Osd::kVidWin0Adl : Osd::kBmpWin0Adl) + one, units & 0xFFFF);
  }
  void place(Osd::Window w, int x, int y, int xl, int yl) {
    set(Osd::kVidWin0Xp + 4 * w, x);
    set(Osd::kVidWin0Xp + 4 * w + 1, y);
    set(Osd::kVidWin0Xp + 4 * w + 2, xl);
    set(Osd::kVidWin0Xp + 4 * w + 3, yl);
  }
  static void put565(uint32_t addr, uint16_t v) { std::memcpy(dm340::sdram_ptr(addr, 2), &v, 2); }
  static void put422(uint32_t addr, uint8_t cb, uint8_t y0, uint8_t cr, uint8_t y1) {
    const uint8_t b[4] = {cb, y0, cr, y1};
    std::memcpy(dm340::sdram_ptr(addr, 4), b, 4);
  }

  Picture compose(const Osd::Raster& r = kLcd) {
    Picture p;
    osd.compose(r, p);
    return p;
  }

  Osd osd;
};

TEST_F(OsdTest, EveryWindowOffShowsTheBackgroundColour) {
  set(Osd::kOsdMode, 0x0080);  // index 128 of the (grey) table
  const Picture p = compose();
  ASSERT_EQ(p.width, 240);
  ASSERT_EQ(p.height, 320);
  EXPECT_EQ(p.at(0, 0), rgb(128, 128, 128));
  EXPECT_EQ(p.at(239, 319), rgb(128, 128, 128));
}

// The boot loader's layout shows a 240 x 320 RGB565 frame pixel for pixel on the LCD.
TEST_F(OsdTest, RgbBitmapWindowFillsTheLcdRaster) {
  struct Pixel { int x, y; uint16_t v; uint32_t seen; };
  const Pixel kPixels[] = {
      {0, 0, 0xF800, rgb(255, 0, 0)},     {239, 0, 0x07E0, rgb(0, 255, 0)},
      {0, 319, 0x001F, rgb(0, 0, 255)},   {239, 319, 0xFFFF, rgb(255, 255, 255)},
      {100, 200, 0x8410, rgb(132, 130, 132)},
  };
  for (const auto& p : kPixels) put565(kFrame + (p.y * 240 + p.x) * 2, p.v);
  point(Osd::kBitmap0, kFrame);
  set(Osd::kBmpWin0Md, osd.reg(Osd::kBmpWin0Md) | 1);
  const Picture pic = compose();
  for (const auto& p : kPixels) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(pic.at(p.x, p.y), p.seen);
  }
  EXPECT_EQ(pic.at(1, 0), 0u);  // untouched memory is black
}

TEST_F(OsdTest, BufferAddressUsesTheWindowsHalfOfTheSharedHighRegister) {
  set(Osd::kBmpWinAdh, 0x0012);  // window 0's half must survive window 1's address
  point(Osd::kBitmap1, 0x009C8000);
  EXPECT_EQ(osd.reg(Osd::kBmpWin0Adl + 1), 0x6400);
  EXPECT_EQ(osd.reg(Osd::kBmpWinAdh), 0x0012);
  EXPECT_EQ(osd.buffer_address(Osd::kBitmap1), 0x009C8000u);
  point(Osd::kVideo1, 0x038D0000);
  EXPECT_EQ(osd.buffer_address(Osd::kVideo1), 0x038D0000u);
}

TEST_F(OsdTest, VideoWindowConvertsPacked422WithVideoRanges) {
  struct Case { const char* name; uint8_t cb, y, cr; uint32_t seen; };
  const Case kCases[] = {
      {"white", 128, 235, 128, rgb(255, 255, 255)},
      {"black", 128, 16, 128, rgb(0, 0, 0)},
      {"red", 90, 81, 240, rgb(255, 0, 0)},
      {"green", 54, 145, 34, rgb(0, 255, 0)},
      {"blue", 240, 41, 110, rgb(0, 0, 255)},
  };
  point(Osd::kVideo0, kFrame);
  set(Osd::kVidWinMd, osd.reg(Osd::kVidWinMd) | 1);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    put422(kFrame, c.cb, c.y, c.cr, c.y);
    const uint32_t p = compose().at(1, 0);  // the second pixel of the pair
    for (int shift : {16, 8, 0}) {
      EXPECT_NEAR(int(p >> shift & 0xFF), int(c.seen >> shift & 0xFF), 2);
    }
  }
  // CbCr order swapped: the red sample reads as blue-ish, not red.
  put422(kFrame, 90, 81, 240, 81);
  set(Osd::kOsdMode, 0x8000);
  EXPECT_LT(compose().at(0, 0) >> 16, 0x40u);
}

TEST_F(OsdTest, BitmapLiesOverVideoAndLetsItThroughWhereTransparentOrBlended) {
  point(Osd::kVideo0, kFrame);
  for (int i = 0; i < 120; ++i) put422(kFrame + 4 * i, 128, 235, 128, 235);  // white line
  set(Osd::kVidWinMd, osd.reg(Osd::kVidWinMd) | 1);
  const uint32_t bmp = kFrame + 0x40000;
  put565(bmp + 0, 0x0000);  // transparent once transparency is on
  put565(bmp + 2, 0x001F);  // blue
  point(Osd::kBitmap0, bmp);
  const uint16_t md = osd.reg(Osd::kBmpWin0Md) | 1;

  set(Osd::kBmpWin0Md, md);
  EXPECT_EQ(compose().at(0, 0), rgb(0, 0, 0)) << "opaque black hides the video";
  set(Osd::kBmpWin0Md, md | 0x4);
  EXPECT_EQ(compose().at(0, 0), rgb(255, 255, 255)) << "value 0 is transparent";
  EXPECT_EQ(compose().at(1, 0), rgb(0, 0, 255));
  set(Osd::kBmpWin0Md, md | (4 << 3));  // half of the layers below show through
  EXPECT_EQ(compose().at(1, 0), rgb(127, 127, 255));
}

TEST_F(OsdTest, PositionLengthAndZoomPlaceAWindowInClocksAndLines) {
  // A raster of one clock a pixel shows the zoom directly: a 2 x 2 frame zoomed x2 both ways
  // at clock 8, line 3, with a window of 8 clocks by 4 lines.
  put565(kFrame, 0xF800);
  put565(kFrame + 2, 0x07E0);
  put565(kFrame + 32, 0x001F);
  point(Osd::kBitmap0, kFrame);
  set(Osd::kBmpWin0Ofst, 1);                                      // 32-byte lines
  set(Osd::kBmpWin0Md, (1u << 13) | (1u << 10) | (1u << 8) | 1);  // x2 x2
  place(Osd::kBitmap0, 8, 3, 8, 4);
  const Picture p = compose({20, 10, 1, false, 0, 0});
  EXPECT_EQ(p.at(7, 3), 0u) << "left of the window";
  EXPECT_EQ(p.at(8, 3), rgb(255, 0, 0));
  EXPECT_EQ(p.at(9, 4), rgb(255, 0, 0));
  EXPECT_EQ(p.at(10, 3), rgb(0, 255, 0));
  EXPECT_EQ(p.at(8, 5), rgb(0, 0, 255));
  put565(kFrame + 8, 0xFFFF);  // window pixel 4 would lie at clocks 16..17
  EXPECT_EQ(compose({20, 10, 1, false, 0, 0}).at(16, 3), 0u) << "past the x length";
  EXPECT_EQ(p.at(8, 7), 0u) << "below the y length";
}

// On an interlaced raster, field display repeats each buffer line in both fields and frame
// display takes alternate buffer lines for the two fields.
TEST_F(OsdTest, FieldAndFrameDisplayOnAnInterlacedRaster) {
  const uint16_t lines[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  for (int i = 0; i < 4; ++i) put565(kFrame + 32 * i, lines[i]);
  point(Osd::kBitmap0, kFrame);
  set(Osd::kBmpWin0Ofst, 1);
  place(Osd::kBitmap0, 0, 0, 1, 2);
  const Osd::Raster tv{1, 4, 1, true, 0, 0};
  set(Osd::kBmpWin0Md, (1u << 13) | 1);
  Picture p = compose(tv);
  EXPECT_EQ(p.pixels, (std::vector<uint32_t>{rgb(255, 0, 0), rgb(255, 0, 0), rgb(0, 255, 0),
                                             rgb(0, 255, 0)}));
  set(Osd::kBmpWin0Md, (1u << 13) | 2 | 1);
  p = compose(tv);
  EXPECT_EQ(p.pixels, (std::vector<uint32_t>{rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255),
                                             rgb(255, 255, 255)}));
}

TEST_F(OsdTest, WindowOverTheTopShowsOnlyWhereItLies) {
  // Bitmap window 1 over window 0, narrower: the right-most clocks show window 0.
  put565(kFrame, 0xF800);
  put565(kFrame + 0x1000, 0x001F);
  point(Osd::kBitmap0, kFrame);
  point(Osd::kBitmap1, kFrame + 0x1000);
  set(Osd::kBmpWin0Ofst, 0);
  set(Osd::kBmpWin0Ofst + 1, 0);  // zero offset: every line repeats line 0
  set(Osd::kBmpWin0Md, (1u << 13) | (2u << 10) | 1);
  set(Osd::kBmpWin1Md, (1u << 13) | (3u << 10) | 1);  // reserved zoom code counts as x1
  place(Osd::kBitmap1, 0, 0, 872, 320);
  const Picture p = compose();
  EXPECT_EQ(p.at(0, 100), rgb(0, 0, 255));
  EXPECT_EQ(p.at(217, 100), rgb(0, 0, 0));  // window 1 (clock 868): black memory
  put565(kFrame + 2 * 230, 0x07E0);
  EXPECT_EQ(compose().at(230, 5), rgb(0, 255, 0)) << "clock 920 is past window 1's 872";
}

TEST_F(OsdTest, RegistersAreOutOfReachWhileTheOsdClockIsOff) {
  bool running = false;
  osd.set_clock([&] { return running; });
  set(Osd::kBaseX, 99);
  EXPECT_EQ(REG16(Osd::kBase + 2 * Osd::kBaseX).read(), 0);
  EXPECT_EQ(osd.gated_accesses(), 2u);
  running = true;
  EXPECT_EQ(REG16(Osd::kBase + 2 * Osd::kBaseX).read(), 20) << "the write was lost";
}

}  // namespace
