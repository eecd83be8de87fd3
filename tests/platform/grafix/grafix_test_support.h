// What the toolkit's tests share: a small bitmap font built in memory as the resource image
// would hold it, frames read back as pictures, and golden-picture comparison by ImageMagick.

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dm340/picture.h"
#include "platform/grafix/grafix.h"

namespace grafix_test {

// Printable ASCII in 5 x 8 glyphs on 6-pixel cells; '?' stands in for what is missing. Each
// glyph is a base line and a left stroke with a pattern from its code, so every character
// looks different. A second map entry puts 0x100..0x10F in glyph strip 1, which the toolkit's
// own drawing does not read. Glyph number 0 means "no glyph" to the phone's wide-text drawing, so it stays empty and the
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
      const uint32_t pattern = (kMin + g) * 2654435761u >> 9;  // 15 well-mixed bits
      for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < kGlyphWidth - 1; ++x) {
          const bool edge = x == 0 && y > 0 && y < 6;
          const bool inside = x >= 1 && y >= 1 && y <= 5 &&
                              ((pattern >> ((y - 1) * 3 + (x - 1))) & 1) != 0;
          if (!edge && !inside && y != 6) continue;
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

// tests/fixtures/grafix of this source tree, found through the build's cache above the working
// folder (the tests run inside the build tree).
inline std::string FixturesDir() {
  std::filesystem::path dir = std::filesystem::current_path();
  for (; !dir.empty(); dir = dir.parent_path()) {
    std::ifstream cache(dir / "CMakeCache.txt");
    for (std::string line; std::getline(cache, line);) {
      const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
      if (line.rfind(key, 0) == 0) return line.substr(key.size()) + "/tests/fixtures/grafix";
    }
    if (dir == dir.parent_path()) break;
  }
  return "tests/fixtures/grafix";
}

inline void WritePpm(const std::string& path, const dm340::Picture& p) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << p.width << " " << p.height << "\n255\n";
  for (uint32_t px : p.pixels) {
    const char rgb[3] = {static_cast<char>(px >> 16), static_cast<char>(px >> 8),
                         static_cast<char>(px)};
    out.write(rgb, 3);
  }
}

// Compares the bitmap pixel for pixel with tests/fixtures/grafix/NAME.png, through ImageMagick.
// On a difference it leaves NAME.actual.png and NAME.diff.png (the differing pixels marked red)
// in the test's working folder. GRAFIX_UPDATE_GOLDENS=1 writes the golden instead.
inline void ExpectGolden(const std::string& name, const grafMap* map) {
  const std::string golden = FixturesDir() + "/" + name + ".png";
  const std::string ppm = name + ".actual.ppm", actual = name + ".actual.png",
                    diff = name + ".diff.png";
  WritePpm(ppm, PictureOf(map));
  if (const char* update = std::getenv("GRAFIX_UPDATE_GOLDENS"); update && *update == '1') {
    ASSERT_EQ(std::system(("convert " + ppm + " PNG24:" + golden).c_str()), 0);
    std::remove(ppm.c_str());
    return;
  }
  // compare exits 0 when the pictures are the same, 1 when they differ, 2 when it cannot tell.
  const std::string out = name + ".compare.txt";
  const int status = std::system(("compare -metric AE " + golden + " " + ppm + " " + diff +
                                  " 2>" + out).c_str());
  std::ifstream report(out);
  std::string pixels;
  std::getline(report, pixels);
  std::remove(out.c_str());
  if (status == 0) {
    std::remove(ppm.c_str());
    std::remove(diff.c_str());
    return;
  }
  std::system(("convert " + ppm + " " + actual).c_str());
  std::remove(ppm.c_str());
  ADD_FAILURE() << name << ": " << pixels << " pixels differ from " << golden << "; see "
                << std::filesystem::absolute(actual) << " and " << std::filesystem::absolute(diff);
}

}  // namespace grafix_test
