// The sheet is packed in shelves: pictures left to right, a new shelf when the width is used.

#include "tools/resimage/contact_sheet.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "tools/resimage/glyphs.h"
#include "tools/resimage/painter.h"
#include "platform/port/byte_io.h"

namespace resimage {
namespace {

constexpr int kSheetWidth = 1600, kGap = 6, kMinCell = 96, kLineHeight = 9;

struct Rgb {
  uint8_t r, g, b;
};

Rgb from565(uint16_t c) {
  const int r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
  return {uint8_t((r * 255 + 15) / 31), uint8_t((g * 255 + 31) / 63), uint8_t((b * 255 + 15) / 31)};
}

// The name cut into lines that fit the cell.
std::vector<std::string> label_lines(const std::string &name, int width) {
  const size_t per_line = std::max(1, (width + 1) / kGlyphAdvance);
  std::vector<std::string> lines;
  for (size_t at = 0; at < name.size(); at += per_line) lines.push_back(name.substr(at, per_line));
  return lines;
}


void chunk(std::vector<uint8_t> &png, const char *type, const std::vector<uint8_t> &data) {
  byteio::push_be32(&png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  byteio::push_be32(&png, static_cast<uint32_t>(
                    ::crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

std::vector<uint8_t> encode_png(int w, int h, const std::vector<Rgb> &px) {
  std::vector<uint8_t> raw;  // filter byte 0, then RGB, per row
  raw.reserve(size_t(h) * (w * 3 + 1));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      const Rgb &c = px[size_t(y) * w + x];
      raw.insert(raw.end(), {c.r, c.g, c.b});
    }
  }
  uLongf packed = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(packed);
  if (compress2(z.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    return {};
  z.resize(packed);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  byteio::push_be32(&ihdr, w);
  byteio::push_be32(&ihdr, h);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  return png;
}

}  // namespace

bool write_contact_sheet(const Manifest &manifest, const std::string &path, std::string *error) {
  struct Cell {
    const Item *item;
    int x, y, w;
  };
  std::vector<Cell> cells;
  int x = kGap, y = kGap, shelf = 0;
  for (const Item &item : manifest.items) {
    if (item.kind != ItemKind::kPicture) continue;
    const int w = std::min(std::max(item.width, kMinCell), kSheetWidth - 2 * kGap);
    const int h = item.height + 2 + kLineHeight * int(label_lines(item.name, w).size());
    if (x + w + kGap > kSheetWidth) {
      x = kGap;
      y += shelf + kGap;
      shelf = 0;
    }
    cells.push_back({&item, x, y, w});
    x += w + kGap;
    shelf = std::max(shelf, h);
  }
  const int width = kSheetWidth, height = y + shelf + kGap;
  std::vector<Rgb> px(size_t(width) * height, Rgb{0x30, 0x30, 0x30});
  auto plot = [&](int px_x, int px_y, Rgb c) {
    if (px_x >= 0 && px_y >= 0 && px_x < width && px_y < height)
      px[size_t(px_y) * width + px_x] = c;
  };
  for (const Cell &cell : cells) {
    const Item &p = *cell.item;
    const std::vector<uint16_t> pixels = paint_picture(p);
    for (int j = 0; j < p.height; ++j)
      for (int i = 0; i < p.width; ++i) {
        const uint16_t c = pixels[size_t(j) * p.width + i];
        const bool light = ((i / 4 + j / 4) & 1) != 0;
        plot(
            cell.x + i, cell.y + j,
            c == kColourKey ? (light ? Rgb{0x9A, 0x9A, 0x9A} : Rgb{0x6A, 0x6A, 0x6A}) : from565(c));
      }
    int line_y = cell.y + p.height + 2;
    for (const std::string &line : label_lines(p.name, cell.w)) {
      draw_text(line.c_str(), cell.x, line_y, 1, [&](int tx, int ty) {
        plot(tx, ty, Rgb{0xE8, 0xE8, 0xE8});
      });
      line_y += kLineHeight;
    }
  }
  const std::vector<uint8_t> png = encode_png(width, height, px);
  if (png.empty()) {
    *error = "cannot compress the sheet";
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace resimage
