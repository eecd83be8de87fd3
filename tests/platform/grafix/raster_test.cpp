// The raster library on its own: clipping and regions, shapes, the plain and transparent
// blits, and the default bitmap-font text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/grafix/grafix.h"
#include "tests/platform/grafix/grafix_test_support.h"

namespace {

using grafix_test::Font;
using grafix_test::Pixel;

class Raster : public ::testing::Test {
 protected:
  void SetUp() override {
    GRAFIX_Reset();
    ASSERT_EQ(SCREENI_InitGraphics(0), 0);
    grafixVectors.screenClear();
    port = OpenOffscreenPort(64, 32);
    SetPort(port);
  }
  void TearDown() override {
    SetPort(&screenPort);
    ClosePort(port);
    GRAFIX_Reset();
  }
  int Count(uint16_t color) const {
    int n = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) n += Pixel(port, x, y) == color;
    return n;
  }
  grafPort* port = nullptr;
};

TEST_F(Raster, RegionsOfOverlappingRectanglesCoverTheirUnionOnce) {
  OpenRegion();
  const rect a{0, 0, 20, 10}, b{10, 5, 30, 20}, c{12, 6, 14, 8};
  RS_Rectangle_Draw(PAINT, &a, 0, 0);
  RS_Rectangle_Draw(ERASE, &b, 0, 0);
  RS_Rectangle_Draw(PAINT, &c, 0, 0);
  region* rgn = CloseRegion();
  EXPECT_EQ(Count(0x0000), 64 * 32) << "recording draws nothing";
  int area = 0;
  for (int i = 0; i < rgn->rgnCount; ++i) {
    const rect& r = rgn->rgnList[i];
    area += (r.Xmax - r.Xmin) * (r.Ymax - r.Ymin);
  }
  EXPECT_EQ(area, 200 + 300 - 50);
  EXPECT_EQ(rgn->rgnRect.Xmax, 30);
  EXPECT_EQ(rgn->rgnRect.Ymax, 20);

  ClipRegion(rgn);
  PenColor(0xFFFF);
  const rect all{0, 0, 64, 32};
  RS_Rectangle_Draw(PAINT, &all, 0, 0);
  EXPECT_EQ(Count(0xFFFF), 450);
  const rect hole{0, 0, 10, 10};
  SubtractRectRegion(rgn, &hole);
  PenColor(0x001F);
  RS_Rectangle_Draw(PAINT, &all, 0, 0);
  EXPECT_EQ(Count(0x001F), 350);
  ClipRegion(nullptr);
  DestroyRegion(rgn);
}

TEST_F(Raster, FramesRunAlongTheFarEdgesAndFillsStopBeforeThem) {
  const rect r{2, 3, 12, 9};
  PenColor(0xF800);
  RS_Rectangle_Draw(FRAME, &r, 0, 0);
  EXPECT_EQ(Pixel(port, 12, 9), 0xF800);
  EXPECT_EQ(Pixel(port, 2, 3), 0xF800);
  EXPECT_EQ(Pixel(port, 5, 5), 0x0000);
  EXPECT_EQ(Count(0xF800), 2 * 11 + 2 * 5);
  BackColor(0x07E0);
  RS_Rectangle_Draw(ERASE, &r, 0, 0);
  EXPECT_EQ(Count(0x07E0), 10 * 6);
  const rect clip{0, 0, 5, 32};
  ClipRect(&clip);
  PenColor(0x001F);
  MoveTo(0, 20);
  LineTo(63, 20);
  EXPECT_EQ(Count(0x001F), 5) << "lines are clipped like everything else";
  ClipRect(nullptr);
}

TEST_F(Raster, BlitsCopyOverlappingRowsAndTheTransparentOperationLeavesTheKeyOut) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      reinterpret_cast<uint16_t*>(port->portMap->pixBase + y * port->portMap->pixBytes)[x] =
          static_cast<uint16_t>(y * 64 + x);
  const rect from{0, 0, 64, 20}, to{0, 1, 64, 21};
  ASSERT_EQ(CopyBlit(port, port, &from, &to), 0);
  for (int y = 1; y < 21; ++y) EXPECT_EQ(Pixel(port, 5, y), (y - 1) * 64 + 5) << y;
  const rect left{1, 25, 40, 26}, right{0, 25, 39, 26};
  ASSERT_EQ(CopyBlit(port, port, &left, &right), 0);
  EXPECT_EQ(Pixel(port, 0, 25), 25 * 64 + 1);
  EXPECT_EQ(Pixel(port, 38, 25), 25 * 64 + 39);

  RasterOp(xREPx);  // the transparent copy one row down onto itself as well
  const rect twoDown{0, 2, 64, 22};
  ASSERT_EQ(CopyBlit(port, port, &to, &twoDown), 0);
  RasterOp(zREPz);
  for (int y = 2; y < 22; ++y) EXPECT_EQ(Pixel(port, 5, y), (y - 2) * 64 + 5) << y;

  grafPort* keyed = OpenOffscreenPort(8, 8);
  for (int i = 0; i < 64; ++i) reinterpret_cast<uint16_t*>(keyed->portMap->pixBase)[i] =
      i % 2 ? kTransparent565 : 0x1111;
  RasterOp(xREPx);
  const rect small{0, 0, 8, 8};
  ASSERT_EQ(CopyBlit(keyed, port, &small, &small), 0);
  RasterOp(zREPz);
  EXPECT_EQ(Pixel(port, 0, 0), 0x1111);
  EXPECT_EQ(Pixel(port, 1, 0), 1) << "the key is not drawn";
  const rect bigger{0, 0, 9, 8};
  EXPECT_EQ(CopyBlit(keyed, port, &small, &bigger), -1) << "sizes differ";
  ClosePort(keyed);
}

TEST_F(Raster, DefaultTextDrawsFixedCellsFromStripZeroAndTheReplacementForTheRest) {
  SetFont(Font());
  const TextSetUp top{0, alignLeft, alignTop};
  RS_Text_Setup(&top);
  EXPECT_EQ(StringWidth16(u"ABC"), 18);
  EXPECT_EQ(TextWidth16(u"ABCDEF", 2, 2), 12);
  PenColor(0xFFFF);
  BackColor(0x0000);
  MoveTo(0, 0);
  RS_Text_Draw(u"\u0101", CH16, 0, 0);  // in strip 1: drawn as '?'
  MoveTo(6, 0);
  RS_Text_Draw(u"?", STR16, 0, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Pixel(port, x, y), Pixel(port, x + 6, y)) << x << "," << y;
  EXPECT_EQ(port->pnLoc.X, 12) << "the pen moves past what was drawn";

  // Centred text wider than the clip starts at the clip's left edge.
  const TextSetUp centred{0, alignCenter, alignTop};
  RS_Text_Setup(&centred);
  const rect clip{10, 10, 40, 30};
  ClipRect(&clip);
  MoveTo(25, 12);
  RS_Text_Draw(u"ABCDEFGHIJ", STR16, 0, 0);
  ClipRect(nullptr);
  EXPECT_EQ(port->pnLoc.X, 10 + 60);
}

}  // namespace
