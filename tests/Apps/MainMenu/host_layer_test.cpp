// The engine's host layer: fonts by name, the archive blob, Thai cells and their masks.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "UIFramework/inc/text_draw.h"
#include "tests/Apps/MainMenu/menu_fixture.h"

namespace {

class HostLayer : public menu_test::MenuTest {};

TEST(HostLayerFonts, EveryEngineFontNameGetsItsLineRecordAndGlyphFont) {
  struct Case {
    const char* name;
    KHI_Font* record;
  };
  const Case kCases[] = {
      {"Eurostile-Spacious-9", &systemfont_12}, {"Eurostile-Norm-12", &systemfont_12},
      {"Eurostile-Demi-12", &systemfont_12},    {"Eurostile-Demi-16", &systemfont_16},
      {"Eurostile-Demi-17", &systemfont_16},    {"Eurostile-Demi-18", &systemfont_16},
      {"Eurostile-Demi-20", &systemfont_20},    {"Title", &systemfont_20},
      {"", &systemfont_20},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KHI_LoadFont(nullptr, reinterpret_cast<const int8*>(c.name)), c.record);
  }
  EXPECT_EQ(systemfont_12.iLineAscent.iY, 12);
  EXPECT_EQ(systemfont_16.iLineAdvance.iY, 17);
  EXPECT_EQ(systemfont_20.iLineDescent.iY, -2);
  SS_18b = reinterpret_cast<fontRcd*>(0x1000);
  SS_20b = reinterpret_cast<fontRcd*>(0x2000);
  EXPECT_EQ(KHI_GlyphFont(&systemfont_12), SS_18b);
  EXPECT_EQ(KHI_GlyphFont(&systemfont_16), SS_18b);
  EXPECT_EQ(KHI_GlyphFont(&systemfont_20), SS_20b);
}

// The engine seeks before every read: a read leaves the position where it was, and no read goes
// past the blob's end whatever the position and length.
TEST(HostLayerFile, ReadsCopyFromTheSeekPositionWithoutMovingItAndStopAtTheBlobsEnd) {
  std::vector<UINT8> blob(64);
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<UINT8>(i);
  gpResource = blob.data();
  giResourceSize = static_cast<UINT32>(blob.size());
  struct Case {
    const char* name;
    int32 seek, length, result;
  };
  const Case kCases[] = {
      {"inside", 10, 8, 8},
      {"to the last byte", 60, 4, 4},
      {"past the end: cut at it", 60, 100, 4},
      {"from the end", 64, 4, 0},
      {"from beyond the end", 1000, 4, 0},
      {"nothing asked", 5, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    KHI_FSeek(nullptr, reinterpret_cast<void*>(1), c.seek, KHI_FSEEK_CURRENT);
    std::vector<uint8> first(128, 0xEE), second(128, 0xEE);
    EXPECT_EQ(KHI_FRead(nullptr, nullptr, first.data(), c.length), c.result);
    EXPECT_EQ(KHI_FRead(nullptr, nullptr, second.data(), c.length), c.result);
    EXPECT_EQ(first, second) << "two reads without a seek give the same bytes";
    for (int32 i = 0; i < c.result; ++i) EXPECT_EQ(first[size_t(i)], blob[size_t(c.seek + i)]);
    EXPECT_EQ(first[size_t(c.result)], 0xEE) << "nothing beyond what was read";
  }
  EXPECT_EQ(KHI_FRead(nullptr, nullptr, nullptr, 4), 1) << "a null buffer";
  EXPECT_EQ(KHI_FTell(nullptr, nullptr), -1);
  EXPECT_EQ(KHI_FEOF(nullptr, nullptr), 0u);
  gpResource = nullptr;
}

TEST(HostLayerThai, CompositesCollapseIntoCellsAndDecodeBack) {
  struct Case {
    const char* name;
    std::vector<uint32> in;
    KResult result;
    std::vector<uint32> out;
  };
  const uint32 kBit = 0x80000000u;
  const Case kCases[] = {
      {"consonant and SARA AM: NIKHAHIT above, SARA AA after", {0x0E01, 0x0E33}, KSUCCESS,
       {kBit | 0x01 | 0x4D << 10, 0x0E32}},
      {"consonant with two marks: one cell", {0x0E15, 0x0E31, 0x0E49, 0x0E07}, KSUCCESS,
       {kBit | 0x15 | 0x31 << 10 | 0x49 << 20, 0x0E07}},
      {"consonant, tone and SARA AM", {0x0E19, 0x0E49, 0x0E33}, KSUCCESS,
       {kBit | 0x19 | 0x49 << 10 | 0x4D << 20, 0x0E32}},
      {"English: nothing to collapse", {'M', 'e', 'n', 'u'}, KFAILURE, {'M', 'e', 'n', 'u'}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32> text = c.in;
    int32 n = -7;
    EXPECT_EQ(KHI_CollapseCompositeChars(nullptr, text.data(), nullptr, int32(text.size()), &n),
              c.result);
    if (c.result == KFAILURE) {
      EXPECT_EQ(n, -7) << "the count is left alone";
      EXPECT_EQ(text, c.out);
      continue;
    }
    ASSERT_EQ(n, int32(c.out.size()));
    text.resize(size_t(n));
    EXPECT_EQ(text, c.out);
  }
  uint32 cell[4] = {9, 9, 9, 9};
  KHI_DecodeCollapsedComposite(nullptr, kBit | 0x15 | 0x31 << 10 | 0x49 << 20, cell);
  EXPECT_EQ(std::vector<uint32>(cell, cell + 4), (std::vector<uint32>{0x0E15, 0x0E31, 0x0E49, 0}));
  KHI_DecodeCollapsedComposite(nullptr, kBit | 0x01 | 0x4D << 10, cell);
  EXPECT_EQ(std::vector<uint32>(cell, cell + 4), (std::vector<uint32>{0x0E01, 0x0E4D, 0, 0}));
  KHI_DecodeCollapsedComposite(nullptr, 'A', cell);
  EXPECT_EQ(std::vector<uint32>(cell, cell + 4), (std::vector<uint32>{'A', 0, 0, 0}));
}

// A bitmap font of two glyphs 24 pixels wide and 20 high (a cell of 480 bytes): the Thai
// consonant with ink in its lowest rows, the tone mark with ink in its top rows.
struct TwoGlyphFont {
  static constexpr int kW = 24, kH = 20, kRowBytes = 6;
  std::vector<uint8_t> bytes;
  fontRcd* font() { return reinterpret_cast<fontRcd*>(bytes.data()); }

  TwoGlyphFont() {
    // Every table on a 4-byte boundary, as the generator lays them out.
    auto next = [](size_t at, size_t bytes) { return (at + bytes + 3) & ~size_t(3); };
    const size_t ofwd = sizeof(fontRcd), loc = next(ofwd, 3 * sizeof(ofswid));
    const size_t map = next(loc, 4 * sizeof(int16_t)), rows = next(map, sizeof(fontGrafMap));
    const size_t bits = next(rows, kH * sizeof(uint32_t)), cmap = next(bits, kH * kRowBytes);
    const size_t cache = next(cmap, 2 * sizeof(fontCMap)), end = next(cache, 3 * sizeof(int16_t));
    bytes.assign(end, 0);
    fontRcd* f = font();
    std::memcpy(f->fontName, "TEST", 4);
    f->fontSize = uint32_t(end);
    f->fontMax = 2;
    f->chHeight = kH;
    f->numCRows = 1;
    f->numCMaps = 2;
    f->ofwdTbl = int32_t(ofwd);
    f->locTbl = int32_t(loc);
    f->grafMapTbl = int32_t(map);
    f->rowTbl = int32_t(rows);
    f->fontTbl = int32_t(bits);
    f->cmapTbl = int32_t(cmap);
    f->offwidTbl = int32_t(cache);
    auto* w = reinterpret_cast<ofswid*>(&bytes[ofwd]);
    w[1].wid = w[2].wid = kW;
    const int16_t columns[4] = {0, 0, kW, 2 * kW};
    std::memcpy(&bytes[loc], columns, sizeof columns);
    const fontGrafMap gm{kRowBytes, 2 * kW, kH, 1};
    std::memcpy(&bytes[map], &gm, sizeof gm);
    // Glyph 1 (columns 0-23): rows 15-19 inked; glyph 2 (columns 24-47): rows 0-2 inked.
    for (int y = 15; y < kH; ++y) std::memset(&bytes[bits + size_t(y) * kRowBytes], 0xFF, 3);
    for (int y = 0; y < 3; ++y) std::memset(&bytes[bits + size_t(y) * kRowBytes + 3], 0xFF, 3);
    const fontCMap entries[2] = {{0x0E01, 0x0E01, 1, 0}, {0x0E48, 0x0E48, 2, 0}};
    std::memcpy(&bytes[cmap], entries, sizeof entries);
  }
};

TEST_F(HostLayer, AThaiCellMergesItsLayersOverTheWholeMask) {
  Run([&] {
    TwoGlyphFont f;
    SS_20b = f.font();
    TheSetting.SetData(DATA_LANGUAGE, LANGUAGE_THAI);
    uint32 cell[4] = {0x0E01, 0x0E48, 0, 0};
    int32 direct = 1;
    uint32 w = 0, h = 0;
    KHI_PrepareGlyph(nullptr, &systemfont_20, cell, KPoint{0, 0}, nullptr, &direct, &w, &h);
    EXPECT_EQ(direct, 0);
    ASSERT_EQ(w, uint32(TwoGlyphFont::kW));
    ASSERT_EQ(h, uint32(TwoGlyphFont::kH));
    std::vector<uint8> mask(w * h, 0x55);
    KPoint offset{};
    KHI_RasterizeGlyph(nullptr, mask.data(), &offset);
    EXPECT_EQ(offset.iX, 1 << 16);
    EXPECT_EQ(offset.iY, -(20 << 16));
    for (uint32 y = 0; y < h; ++y) {
      const bool inked = y < 3 || y >= 15;
      for (uint32 x = 0; x < w; ++x) {
        ASSERT_EQ(mask[y * w + x], inked ? 255 : 0) << "row " << y << " column " << x;
      }
    }
    // Rasterising emptied the work buffers for the next glyph.
    EXPECT_EQ(Native_Font_width, 0);
    EXPECT_EQ(FontBitmap[TwoGlyphFont::kW * 19], 0);
  });
}

}  // namespace
