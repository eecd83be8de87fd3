// The scene archive builder (menuscene.h).

#include "tools/menuscene/menuscene.h"

#include <cstring>

#include "platform/uiengine/archive_format.h"
#include "tools/resimage/painter.h"
#include "platform/port/byte_io.h"

namespace menuscene {
namespace {

constexpr int kSuper = 4;  // samples per pixel along each axis

// The same picture at kSuper times its size; a one-pixel stroke stays one pixel thick.
resimage::Item Enlarged(const resimage::Item& p) {
  using K = resimage::DrawOp::Kind;
  resimage::Item big = p;
  big.width = p.width * kSuper;
  big.height = p.height * kSuper;
  big.ops.clear();
  for (resimage::DrawOp op : p.ops) {
    switch (op.kind) {
      case K::kFill:
      case K::kGradient: big.ops.push_back(op); break;
      case K::kChecker: op.a *= kSuper; big.ops.push_back(op); break;
      case K::kRect:
      case K::kEllipse:
      case K::kShade:
      case K::kRound:
        op.a *= kSuper; op.b *= kSuper; op.c *= kSuper; op.d *= kSuper; op.r *= kSuper;
        big.ops.push_back(op);
        break;
      case K::kPoly:
        // Corners on pixel centres, as for the triangle.
        for (int& v : op.points) v = v * kSuper + kSuper / 2;
        big.ops.push_back(op);
        break;
      case K::kFrame:
        for (int k = 0; k < kSuper; ++k) {
          resimage::DrawOp f = op;
          f.a = op.a * kSuper + k; f.b = op.b * kSuper + k;
          f.c = op.c * kSuper - 2 * k; f.d = op.d * kSuper - 2 * k;
          big.ops.push_back(f);
        }
        break;
      case K::kLine:
        for (int k = 0; k < kSuper * kSuper; ++k) {
          resimage::DrawOp l = op;
          const int dx = k % kSuper, dy = k / kSuper;
          l.a = op.a * kSuper + dx; l.b = op.b * kSuper + dy;
          l.c = op.c * kSuper + dx; l.d = op.d * kSuper + dy;
          big.ops.push_back(l);
        }
        break;
      case K::kTriangle:
        // Corners on pixel centres, as the small picture's edge rule has them.
        op.a = op.a * kSuper + kSuper / 2; op.b = op.b * kSuper + kSuper / 2;
        op.c = op.c * kSuper + kSuper / 2; op.d = op.d * kSuper + kSuper / 2;
        op.e = op.e * kSuper + kSuper / 2; op.f = op.f * kSuper + kSuper / 2;
        big.ops.push_back(op);
        break;
      case K::kText:
        op.a *= kSuper; op.b *= kSuper; op.c *= kSuper;
        big.ops.push_back(op);
        break;
    }
  }
  return big;
}


}  // namespace

std::vector<uint8_t> DrawPicture(const resimage::Item& picture) {
  const resimage::Item big = Enlarged(picture);
  const std::vector<uint16_t> px = resimage::paint_picture(big);
  const int w = picture.width, h = picture.height;
  std::vector<uint8_t> out;
  for (char c : kengine::kPictureMagic) out.push_back(uint8_t(c));
  byteio::push_le16(&out, uint32_t(w));
  byteio::push_le16(&out, uint32_t(h));
  std::vector<uint8_t> alpha;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Average the covered samples in 8 bits per channel, then round to RGB565.
      unsigned r = 0, g = 0, b = 0, n = 0;
      for (int j = 0; j < kSuper; ++j) {
        for (int i = 0; i < kSuper; ++i) {
          const uint16_t c = px[size_t(y * kSuper + j) * big.width + size_t(x * kSuper + i)];
          if (c == resimage::kColourKey) continue;
          r += ((c >> 11) * 255 + 15) / 31;
          g += (((c >> 5) & 0x3F) * 255 + 31) / 63;
          b += ((c & 0x1F) * 255 + 15) / 31;
          ++n;
        }
      }
      uint16_t c = 0;
      if (n > 0) {
        r /= n; g /= n; b /= n;
        c = uint16_t(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 |
                     ((b * 31 + 127) / 255));
      }
      byteio::push_le16(&out, c);
      alpha.push_back(uint8_t((n * 255 + kSuper * kSuper / 2) / (kSuper * kSuper)));
    }
  }
  out.insert(out.end(), alpha.begin(), alpha.end());
  return out;
}

bool BuildArchive(const std::vector<File>& files, uint32_t size, std::vector<uint8_t>* out,
                  std::string* error) {
  out->clear();
  for (char c : kengine::kArchiveMagic) out->push_back(uint8_t(c));
  byteio::push_le32(out, kengine::kArchiveVersion);
  byteio::push_le32(out, uint32_t(files.size()));
  uint32_t offset = uint32_t(sizeof(kengine::ArchiveHeader) +
                             files.size() * sizeof(kengine::ArchiveEntry));
  for (const File& f : files) {
    if (f.name.size() >= kengine::kArchiveNameBytes) {
      *error = "name too long for the archive: " + f.name;
      return false;
    }
    char name[kengine::kArchiveNameBytes] = {};
    std::memcpy(name, f.name.data(), f.name.size());
    out->insert(out->end(), name, name + sizeof name);
    byteio::push_le32(out, offset);
    byteio::push_le32(out, uint32_t(f.bytes.size()));
    offset += uint32_t((f.bytes.size() + 3) & ~size_t(3));
  }
  for (const File& f : files) {
    out->insert(out->end(), f.bytes.begin(), f.bytes.end());
    out->resize((out->size() + 3) & ~size_t(3), 0);
  }
  if (size != 0) {
    if (out->size() > size) {
      *error = "the archive takes " + std::to_string(out->size()) + " bytes, its place " +
               std::to_string(size);
      return false;
    }
    out->resize(size, 0);
  }
  return true;
}

}  // namespace menuscene
