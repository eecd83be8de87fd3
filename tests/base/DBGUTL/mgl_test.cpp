// The panic screens' drawing: colours, boxes, characters over or through their background,
// and the one copy to the visible frame.

#include "base/DBGUTL/mgl.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace MGL;

class MglTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_.assign(kWidth * kHeight, kScreen);
    MGL_Open(screen_.data());
  }
  RGB Shown(int x, int y) const { return screen_[x + kWidth * y]; }
  static RGB Drawn(int x, int y) { return Frame[x + kWidth * y]; }

  static constexpr RGB kScreen = 0x1234;
  std::vector<RGB> screen_;
};

TEST(MglColor, PacksFiveSixFive) {
  struct Case {
    int r, g, b;
    RGB rgb;
  };
  const Case cases[] = {
      {31, 63, 31, 0xFFFF}, {31, 0, 0, 0xF800}, {0, 63, 0, 0x07E0}, {0, 0, 31, 0x001F},
      {21, 43, 31, 0xAD7F},  // the blue screen's background
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rgb);
    EXPECT_EQ(Color(c.r, c.g, c.b), c.rgb);
  }
}

TEST_F(MglTest, TheScreenChangesOnlyWhenRendered) {
  const RGB blue = Color(21, 43, 31);
  MGL_FillBox(0, 0, kWidth, kHeight, blue);
  for (RGB p : screen_) ASSERT_EQ(p, kScreen);
  MGL_Render();
  for (RGB p : screen_) ASSERT_EQ(p, blue);
}

TEST_F(MglTest, ABoxCoversExactlyItsRectangle) {
  MGL_FillBox(10, 20, 3, 2, 0xFFFF);
  MGL_Render();
  int covered = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 10 && x < 13 && y >= 20 && y < 22;
      EXPECT_EQ(Shown(x, y), inside ? 0xFFFF : kScreen) << x << "," << y;
      covered += inside;
    }
  }
  EXPECT_EQ(covered, 6);
}

// 'H' and 'I' as a reader sees them, five columns wide, one pixel in from the cell's corner.
const char* const kH[] = {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
const char* const kI[] = {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."};

void ExpectGlyph(const char* const (&rows)[7], int x, int y, RGB fg, RGB paper) {
  for (int r = 0; r < kCharHeight; ++r) {
    for (int c = 0; c < kCharWidth; ++c) {
      const bool ink = r >= 1 && r <= 7 && c >= 1 && c <= 5 && rows[r - 1][c - 1] == '#';
      EXPECT_EQ(Frame[x + c + kWidth * (y + r)], ink ? fg : paper) << "row " << r << " col " << c;
    }
  }
}

TEST_F(MglTest, TextIsDrawnCellByCellEightPixelsApart) {
  const RGB white = Color(31, 63, 31), blue = Color(21, 43, 31);
  MGL_TextOut(10, 20, "HI", white, blue, 0);
  ExpectGlyph(kH, 10, 20, white, blue);
  ExpectGlyph(kI, 18, 20, white, blue);
  EXPECT_EQ(Drawn(26, 21), kScreen) << "nothing past the last cell";
}

TEST_F(MglTest, ATransparentCharacterLeavesItsBackgroundAlone) {
  const RGB red = Color(31, 0, 0);
  MGL_CharOut(100, 100, 'H', red, 0x0000, 1);
  ExpectGlyph(kH, 100, 100, red, kScreen);
}

TEST_F(MglTest, CharactersWithoutAGlyphAreBlankCells) {
  MGL_CharOut(0, 0, 0x01, 0xFFFF, 0x0000, 0);
  for (int r = 0; r < kCharHeight; ++r) {
    for (int c = 0; c < kCharWidth; ++c) EXPECT_EQ(Drawn(c, r), 0x0000);
  }
}

}  // namespace
