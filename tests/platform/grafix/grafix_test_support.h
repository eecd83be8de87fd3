// What the toolkit's tests share: a small bitmap font built in memory as the resource image
// would hold it, frames read back as pictures, and golden-picture comparison.

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dm340/picture.h"
#include "platform/grafix/grafix.h"
#include "sim/png_file.h"

namespace grafix_test {

// Printable ASCII in 5 x 8 glyphs on 6-pixel cells; '?' stands in for what is missing. Each
// glyph is a box with its code's bits inside, so every character looks different. A second
// map entry puts 0x100..0x10F in glyph strip 1, which the toolkit's own drawing does not read.
// Glyph number 0 means "no glyph" to the phone's wide-text drawing, so it stays empty and the
// font's codes start one below the space.
struct TestFont {
  static constexpr uint16_t kMin = 0x20, kMax = 0x7E;
  static constexpr int kGlyphs = kMax - kMin + 1, kGlyphWidth = 5, kHeight = 8;

  std::vector<uint32_t> storage;  // word-aligned blob
  fontRcd* font() { return reinterpret_cast<fontRcd*>(storage.data()); }

  TestFont() {
    const int pixWidth = kGlyphs * kGlyphWidth;
    const int pixBytes = (pixWidth + 31) / 32 * 4;
    const int strips = 2;
    int at = sizeof(fontRcd);
    auto place = [&](int bytes) {
      const int offset = at;
      at += (bytes + 3) / 4 * 4;
      return offset;
    };
    const int ofwd = place((kGlyphs + 1) * sizeof(ofswid));
    const int loc = place((kGlyphs + 2) * 2);
    const int map = place(sizeof(fontGrafMap));
    const int rows = place(kHeight * 4);
    const int bitmap = place(strips * kHeight * pixBytes);
    const int cmap = place(2 * sizeof(fontCMap));
    storage.assign(at / 4, 0);
    uint8_t* base = reinterpret_cast<uint8_t*>(storage.data());
    fontRcd* f = font();
    std::strcpy(f->fontName, "TEST_5x8");
    f->fontSize = at;
    f->fontVersion = 1;
    f->fontMin = kMin - 1;
    f->fontMax = kMax;
    f->chWidth = 6;
    f->chHeight = kHeight;
    f->chBad = '?';
    f->ascent = 7;
    f->descent = 1;
    f->lnSpacing = 10;
    f->numCRows = strips;
    f->numCMaps = 2;
    f->ofwdTbl = ofwd;
    f->locTbl = loc;
    f->grafMapTbl = map;
    f->rowTbl = rows;
    f->fontTbl = bitmap;
    f->cmapTbl = cmap;
    auto* ow = reinterpret_cast<ofswid*>(base + ofwd);
    auto* locs = reinterpret_cast<int16_t*>(base + loc);
    // Glyph 0 is empty; glyph g >= 1 is the code kMin + g - 1 at bitmap cell g - 1.
    locs[0] = 0;
    for (int g = 0; g <= kGlyphs; ++g) locs[g + 1] = static_cast<int16_t>(g * kGlyphWidth);
    ow[0] = {0, 0};
    for (int g = 0; g < kGlyphs; ++g) ow[g + 1] = {static_cast<uint8_t>(g == 0 ? 3 : 6), 0};
    *reinterpret_cast<fontGrafMap*>(base + map) = {pixBytes, pixWidth, kHeight, 1};
    uint8_t* bits = base + bitmap;
    for (int g = 1; g < kGlyphs; ++g) {  // glyph 0, the space, stays empty
      const unsigned code = kMin + g;
      for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < kGlyphWidth - 1; ++x) {
          const bool edge = x == 0 || y == 0 || y == 6;
          const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 5 &&
                              ((code >> ((y - 1) * 2 + (x - 1))) & 1) != 0;
          if (!edge && !inside) continue;
          const int bit = g * kGlyphWidth + x;
          bits[y * pixBytes + bit / 8] |= 0x80 >> (bit % 8);
        }
      }
    }
    auto* maps = reinterpret_cast<fontCMap*>(base + cmap);
    maps[0] = {kMin, kMax, 1, 0};
    maps[1] = {0x100, 0x10F, 1, 1};
  }
};

inline fontRcd* Font() {
  static TestFont font;
  return font.font();
}

inline dm340::Picture PictureOf(const grafMap* map) {
  dm340::Picture p(map->pixWidth, map->pixHeight);
  for (int y = 0; y < map->pixHeight; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(map->pixBase + y * map->pixBytes);
    for (int x = 0; x < map->pixWidth; ++x) p.at(x, y) = dm340::rgb_from_565(row[x]);
  }
  return p;
}

inline uint16_t Pixel(const grafPort* port, int x, int y) {
  return reinterpret_cast<const uint16_t*>(port->portMap->pixBase +
                                           y * port->portMap->pixBytes)[x];
}

// Compares the bitmap with tests/fixtures/grafix/NAME.png. On a difference it writes
// NAME.actual.png and NAME.diff.png (differing pixels red over a dimmed actual) into the test's
// working folder. GRAFIX_UPDATE_GOLDENS=1 writes the golden instead.
inline void ExpectGolden(const std::string& name, const grafMap* map) {
  const dm340::Picture actual = PictureOf(map);
  const std::string golden = std::string(GRAFIX_FIXTURES) + "/" + name + ".png";
  std::string error;
  if (const char* update = std::getenv("GRAFIX_UPDATE_GOLDENS"); update && *update == '1') {
    ASSERT_TRUE(phonesim::write_png(golden, actual, &error)) << error;
    return;
  }
  dm340::Picture expected;
  const bool read = phonesim::read_png(golden, &expected, &error);
  const phonesim::PictureDiff diff =
      read ? phonesim::compare_pictures(expected, actual) : phonesim::PictureDiff{false};
  if (read && diff.same_size && diff.pixels == 0) return;
  phonesim::write_png(name + ".actual.png", actual, &error);
  dm340::Picture marked(actual.width, actual.height);
  for (size_t i = 0; i < actual.pixels.size(); ++i) {
    const bool same = read && diff.same_size && expected.pixels[i] == actual.pixels[i];
    marked.pixels[i] = same ? (actual.pixels[i] >> 2) & 0x3F3F3F : dm340::rgb(255, 0, 0);
  }
  phonesim::write_png(name + ".diff.png", marked, &error);
  ADD_FAILURE() << name << ": " << (read ? "" : error + "; ") << diff.pixels
                << " pixels differ, first at " << diff.first_x << "," << diff.first_y
                << "; see " << name << ".actual.png and " << name << ".diff.png";
}

}  // namespace grafix_test
