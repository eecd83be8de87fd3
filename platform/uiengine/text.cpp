// Text: UTF-8 data strings laid out in the host's fonts. Thai runs are collapsed into cells by
// the host first, each cell measured and rasterised by the host as one glyph; the engine blends
// the host's coverage masks in the node's colour.
//
// The text engine ("KTE2") adds a font package: a file of the archive that maps the scene's
// font names onto the host's. Without one the scene's names go to the host unchanged.

#include <algorithm>
#include <array>
#include <cmath>
#include <pugixml.hpp>

#include "platform/uiengine/engine_internal.h"

struct KText {
  KCore* core = nullptr;
  std::string package;
  std::map<std::string, std::string> aliases;
};

namespace kengine {
namespace {

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

KHI_Font* FontOf(KCore* core, const KNode* node) {
  const std::string name = MapFontName(core, node->font);
  const auto known = core->fonts.find(name);
  if (known != core->fonts.end()) return known->second;
  KHI_Font* font = KHI_LoadFont(core->hostData, reinterpret_cast<const int8*>(name.c_str()));
  core->fonts[name] = font;
  return font;
}

// The cells of a text: a plain code point or the decoded characters of a collapsed one,
// each zero-terminated.
std::vector<std::array<uint32_t, 4>> Cells(KCore* core, const std::string& utf8) {
  std::vector<uint32_t> chars = DecodeUtf8(utf8);
  std::vector<uint32_t> offsets(chars.size());
  for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = uint32_t(i);
  int32 count = static_cast<int32>(chars.size());
  if (!chars.empty() &&
      KHI_CollapseCompositeChars(core->hostData, chars.data(), offsets.data(), count, &count) ==
          KSUCCESS) {
    chars.resize(size_t(std::clamp<int32>(count, 0, int32(chars.size()))));
  }
  std::vector<std::array<uint32_t, 4>> cells;
  for (uint32_t c : chars) {
    std::array<uint32_t, 4> cell{c, 0, 0, 0};
    if (c & 0x80000000u) KHI_DecodeCollapsedComposite(core->hostData, c, cell.data());
    cells.push_back(cell);
  }
  return cells;
}

int Advance(KCore* core, KHI_Font* font, std::array<uint32_t, 4>& cell) {
  KPoint advance{0, 0};
  KHI_GetGlyphMetrics(core->hostData, font, cell.data(), &advance);
  return advance.iX >> 16;
}

int LineHeight(const KHI_Font* font) {
  return std::max(font->iLineAscent.iY, font->iLineAdvance.iY);
}

}  // namespace

const std::string* TextOf(const KNode* node) {
  for (const KNode* n = node; n != nullptr; n = n->parent) {
    const auto found = n->data.find(node->bind);
    if (found != n->data.end()) return &found->second;
  }
  return nullptr;
}

std::string MapFontName(KCore* core, const std::string& name) {
  if (core->text != nullptr) {
    const auto alias = core->text->aliases.find(name);
    if (alias != core->text->aliases.end()) return alias->second;
  }
  return name;
}

TextRun MeasureText(KCore* core, KNode* node, const std::string& utf8) {
  KHI_Font* font = FontOf(core, node);
  if (font == nullptr) return {};
  TextRun run;
  for (auto& cell : Cells(core, utf8)) run.width += Advance(core, font, cell);
  run.ascent = LineHeight(font);
  run.descent = 0;
  return run;
}

// The text is centred on the node's position; the host's masks stand on the baseline.
void DrawText(KCore* core, KNode* node, const std::string& utf8, const Placement& at,
              const Box& clip) {
  KHI_Font* font = FontOf(core, node);
  if (font == nullptr) return;
  auto cells = Cells(core, utf8);
  int width = 0;
  for (auto& cell : cells) width += Advance(core, font, cell);
  int pen = int(std::lround(at.x)) - width / 2;
  const int baseline = int(std::lround(at.y)) + LineHeight(font) / 2;
  const int opacity = std::clamp(int(at.opacity * 256 + 0.5f), 0, 256);
  std::vector<uint8_t> mask;
  for (auto& cell : cells) {
    const int advance = Advance(core, font, cell);
    int32 direct = 0;
    uint32 mw = 0, mh = 0;
    KHI_PrepareGlyph(core->hostData, font, cell.data(), KPoint{pen << 16, baseline << 16},
                     nullptr, &direct, &mw, &mh);
    mask.assign(size_t(mw) * mh + 1, 0);
    KPoint offset{0, 0};
    KHI_RasterizeGlyph(core->hostData, mask.data(), &offset);
    const int left = pen + (offset.iX >> 16), top = baseline + (offset.iY >> 16);
    // A shadow one pixel down and right first, then the glyph.
    for (int pass = node->hasShadow ? 0 : 1; pass < 2; ++pass) {
      const uint16_t colour = pass == 0 ? node->shadow : node->colour;
      const int r = colour >> 11, g = (colour >> 5) & 0x3F, b = colour & 0x1F;
      const int dx = pass == 0 ? 1 : 0, dy = pass == 0 ? 1 : 0;
      for (uint32 j = 0; j < mh; ++j) {
        const int y = top + int(j) + dy;
        if (y < clip.y0 || y >= clip.y1) continue;
        uint16_t* row = core->buffer + size_t(y) * core->width;
        for (uint32 i = 0; i < mw; ++i) {
          const int x = left + int(i) + dx;
          if (x < clip.x0 || x >= clip.x1) continue;
          const int a = mask[j * mw + i] * opacity >> 8;
          if (a == 0) continue;
          const int dr = row[x] >> 11, dg = (row[x] >> 5) & 0x3F, db = row[x] & 0x1F;
          row[x] = static_cast<uint16_t>((dr + ((r - dr) * a >> 8)) << 11 |
                                         (dg + ((g - dg) * a >> 8)) << 5 |
                                         (db + ((b - db) * a >> 8)));
        }
      }
    }
    pen += advance;
  }
}

}  // namespace kengine

KText* KText_CreateKTE2(KCore* pCore) {
  if (pCore == nullptr) return nullptr;
  KText* text = new KText;
  text->core = pCore;
  return text;
}

KResult KCore_AttachTextEngine(KCore* pCore, KText* pText) {
  if (pCore == nullptr) return KFAILURE;
  pCore->text = pText;
  return KSUCCESS;
}

KResult KText_KTE2RegisterFontPackage(KText* pText, const char* pName) {
  if (pText == nullptr || pName == nullptr) return KFAILURE;
  std::vector<uint8_t> bytes;
  if (!kengine::ReadArchiveFile(pText->core, pName, &bytes)) return KFAILURE;
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.data(), bytes.size())) return KFAILURE;
  std::map<std::string, std::string> aliases;
  for (const pugi::xml_node& f : doc.document_element().children("font")) {
    aliases[f.attribute("name").as_string()] = f.attribute("host").as_string();
  }
  if (aliases.empty()) return KFAILURE;
  pText->package = pName;
  pText->aliases = std::move(aliases);
  pText->core->pending = pText->core->pending.unite({0, 0, pText->core->width, pText->core->height});
  return KSUCCESS;
}

KResult KText_KTE2UnregisterFontPackage(KText* pText, const char* pName) {
  if (pText == nullptr || pName == nullptr || pText->package != pName) return KFAILURE;
  pText->package.clear();
  pText->aliases.clear();
  return KSUCCESS;
}

void KText_Release(KText* pText) {
  if (pText == nullptr) return;
  if (pText->core != nullptr && pText->core->text == pText) pText->core->text = nullptr;
  delete pText;
}
