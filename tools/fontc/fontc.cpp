// fontc: compiles the phone's user-interface bitmap fonts from Debian's font packages.
//
//   fontc OUTDIR TEXTFILE...
//
// Writes one toolkit font record (platform/grafix/font_record.h) per cell size into OUTDIR:
// SS_C14_11.fnt, SS_C16_12.fnt and SS_C20_15.fnt (cell height _ ascent). Each covers ASCII,
// Latin-1, Latin Extended-A and the Vietnamese letters, Greek and Cyrillic, Thai with the
// prepared cluster glyphs that the text composition asks for, the simplified Chinese
// characters and punctuation that the text files use (TEXTFILE: assets/text/*.txt) and the
// hanzi of GB 2312 for what people name their songs, clips and files. Every source goes
// through FreeType: DejaVu Sans (its condensed cut in the largest record) for Latin, Greek and
// Cyrillic, TLWG's TlwgTypo (the clearest Thai at these small sizes) for Thai, the WenQuanYi
// bitmap song faces for Chinese.
//
// Record layout, everything reached by offsets from the record's first byte:
//   header | character map | lookup cache | glyph entries | glyph positions | bitmap map |
//   scanline pointers | glyph strips
// The character map sits right after the header because the firmware keeps only the low 16
// bits of its offset. Glyph numbers are the font's character codes (fontMin 0): glyph 0 is
// empty and never mapped, glyph 1 is the replacement box (`chBad`, also mapped from code 1 so
// that a plain character-map look-up of chBad finds it), and Latin-1 keeps its own codes.
// Glyphs are packed left to right into strips `kStripWidth` pixels wide; a glyph's columns run
// from locTbl[g] to locTbl[g + 1], so where a strip ends a spare glyph number, never mapped and
// marked unusable, closes the last glyph of the strip before the next strip starts again at
// column 0.
//
// Thai marks (vowels above and below, tones, signs) are stored tight, with offset 0 and advance
// equal to their width: the composition draws them right-aligned into the base character's
// cell and takes the advance back. The prepared glyphs stack the component marks the same way.

#include <iconv.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/grafix/font_record.h"

namespace {

constexpr int kStripWidth = 4096;  // pixels per strip scanline
constexpr const char* kFontDir = "/usr/share/fonts";

struct RecordSpec {
  const char* name;
  int height;
  int ascent;
  const char* latin;  // relative to kFontDir
  const char* thai;
  const char* cjk;    // a bitmap face; the largest strike that fits is taken
  bool bold;          // embolden the Chinese strike (the bitmap faces have no bold)
  int latin_px;       // the Latin size; 0: the largest whose ink stays inside the cell
};

// SS_16b/d share the first record, SS_18b/d the second, SS_20b/d and SS_24b/d the third. The
// first is the default regular face; titles and the menu use the other two, in bold.
// The third carries the instruction texts whose lines are broken by hand for their controls
// ("applications, touch   or" in 183 pixels, "To scroll items one item" in 184): the condensed
// cut at 15 pixels keeps every such English line whole, where the full-width bold at the
// largest size the cell takes (17 pixels) runs up to a fifth wider and wraps them.
const RecordSpec kRecords[] = {
    {"SS_C14_11", 14, 11, "truetype/dejavu/DejaVuSans.ttf", "truetype/tlwg/TlwgTypo.ttf",
     "X11/misc/wenquanyi_9pt.pcf", false, 0},
    {"SS_C16_12", 16, 12, "truetype/dejavu/DejaVuSans-Bold.ttf", "truetype/tlwg/TlwgTypo-Bold.ttf",
     "X11/misc/wenquanyi_11pt.pcf", true, 0},
    {"SS_C20_15", 20, 15, "truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
     "truetype/tlwg/TlwgTypo-Bold.ttf", "X11/misc/wenquanyi_12pt.pcf", true, 15},
};

// One glyph as it goes into a strip: `rows` x width bits, top row = cell row 0.
struct Glyph {
  int width = 0;   // columns in the strip
  int ofs = 0;     // left bearing
  int wid = 0;     // proportional advance
  std::vector<uint8_t> px;  // height x width, 0/1
  bool usable = true;
};

FT_Library g_ft;

std::string FontPath(const char* rel) { return std::string(kFontDir) + "/" + rel; }

// ---- Which characters ----

bool IsThaiMark(uint32_t c) {
  return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}
bool IsCjk(uint32_t c) {
  return (c >= 0x3000 && c <= 0x303F) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

void Utf8Decode(const std::string& s, std::set<uint32_t>* out) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
    if (extra) cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out->insert(cp);
    i += extra + 1;
  }
}

// The characters that the text files' quoted texts use.
bool TextCharacters(const std::vector<std::string>& files, std::set<uint32_t>* out) {
  for (const std::string& f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "fontc: cannot read %s\n", f.c_str());
      return false;
    }
    std::string line;
    while (std::getline(in, line)) {
      const size_t a = line.find('"'), b = line.rfind('"');
      if (line.empty() || line[0] != ' ' || a == std::string::npos || b <= a) continue;
      Utf8Decode(line.substr(a + 1, b - a - 1), out);
    }
  }
  return true;
}

// ---- Rendering ----

class Face {
 public:
  bool Open(const std::string& path) {
    if (FT_New_Face(g_ft, path.c_str(), 0, &face_)) {
      std::fprintf(stderr, "fontc: cannot open %s\n", path.c_str());
      return false;
    }
    return true;
  }
  ~Face() {
    if (face_) FT_Done_Face(face_);
  }
  bool scalable() const { return FT_IS_SCALABLE(face_); }
  int strikes() const { return face_->num_fixed_sizes; }
  int strike_height(int i) const { return face_->available_sizes[i].height; }
  void SetPixels(int px) { FT_Set_Pixel_Sizes(face_, 0, px); }
  void SetStrike(int i) { FT_Select_Size(face_, i); }
  bool Has(uint32_t c) const { return FT_Get_Char_Index(face_, c) != 0; }

  // Renders c into a cell of `height` rows with the baseline under row ascent - 1; false when
  // the face lacks it. `clipped` counts ink rows that fell outside the cell.
  bool Render(uint32_t c, int height, int ascent, bool embolden, Glyph* g, int* clipped) {
    const FT_UInt index = FT_Get_Char_Index(face_, c);
    if (index == 0) return false;
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO)) return false;
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO)) return false;
    FT_Bitmap* bm = &face_->glyph->bitmap;
    FT_Bitmap bold;
    FT_Bitmap_Init(&bold);
    if (embolden) {
      FT_Bitmap_Copy(g_ft, bm, &bold);
      FT_Bitmap_Embolden(g_ft, &bold, 64, 0);
      bm = &bold;
    }
    const int w = static_cast<int>(bm->width);
    g->width = w;
    g->ofs = face_->glyph->bitmap_left;
    g->wid = static_cast<int>((face_->glyph->advance.x + 32) >> 6) + (embolden ? 1 : 0);
    g->px.assign(static_cast<size_t>(height) * w, 0);
    const int top = ascent - face_->glyph->bitmap_top;
    for (int y = 0; y < static_cast<int>(bm->rows); ++y) {
      const uint8_t* row = bm->buffer + y * bm->pitch;
      bool ink = false;
      for (int x = 0; x < w; ++x) {
        bool on;
        if (bm->pixel_mode == FT_PIXEL_MODE_MONO) on = row[x >> 3] & (0x80 >> (x & 7));
        else on = row[x] != 0;
        if (!on) continue;
        ink = true;
        const int cy = top + y;
        if (cy >= 0 && cy < height) g->px[static_cast<size_t>(cy) * w + x] = 1;
      }
      if (ink && (top + y < 0 || top + y >= height)) ++*clipped;
    }
    FT_Bitmap_Done(g_ft, &bold);
    return true;
  }

 private:
  FT_Face face_ = nullptr;
};

// Trims empty columns at both sides (marks keep only their ink).
void Tighten(Glyph* g, int height) {
  int left = g->width, right = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < g->width; ++x)
      if (g->px[static_cast<size_t>(y) * g->width + x]) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  if (right < left) {
    g->width = 0;
    g->px.clear();
    return;
  }
  const int w = right - left + 1;
  std::vector<uint8_t> px(static_cast<size_t>(height) * w);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = g->px[static_cast<size_t>(y) * g->width + left + x];
  g->px = px;
  g->width = w;
}

int InkTop(const Glyph& g, int height) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.px[static_cast<size_t>(y) * g.width + x]) return y;
  return height;
}
int InkBottom(const Glyph& g, int height) {
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < g.width; ++x)
      if (g.px[static_cast<size_t>(y) * g.width + x]) return y;
  return -1;
}

// Overlays `src` onto `dst`, right edges aligned, `src` moved by dy rows and `shift` columns
// to the left; dst widens as needed. Ink pushed above the cell stays at row 0.
void Stack(Glyph* dst, const Glyph& src, int height, int dy, int shift) {
  const int w = std::max(dst->width, src.width + shift);
  if (w != dst->width) {
    std::vector<uint8_t> px(static_cast<size_t>(height) * w, 0);
    const int pad = w - dst->width;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < dst->width; ++x) px[static_cast<size_t>(y) * w + pad + x] = dst->px[static_cast<size_t>(y) * dst->width + x];
    dst->px = px;
    dst->width = w;
  }
  const int x0 = w - shift - src.width;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < src.width; ++x) {
      if (!src.px[static_cast<size_t>(y) * src.width + x]) continue;
      const int ty = std::clamp(y + dy, 0, height - 1);
      dst->px[static_cast<size_t>(ty) * w + x0 + x] = 1;
    }
}

// ---- The prepared Thai glyphs ----

struct Prepared {
  uint32_t code;
  std::vector<uint32_t> parts;  // first drawn first; a tone after an above sign goes above it
  bool tall;                    // moved left, clear of a tall consonant's ascender
  bool cut_base;                // parts[0] is a consonant whose tail the below sign replaces
};

std::vector<Prepared> PreparedGlyphs() {
  std::vector<Prepared> out;
  const uint32_t kBase = 0x0E60;
  const uint32_t av[5] = {0x0E31, 0x0E34, 0x0E35, 0x0E36, 0x0E37};
  for (int v = 0; v < 5; ++v)
    for (int t = 0; t < 4; ++t) {
      const int index = v * 5 + t;  // ThaiIndex_AV_AND_TONE
      out.push_back({kBase + index, {av[v], 0x0E48u + t}, false, false});
      out.push_back({kBase + 96 + index, {av[v], 0x0E48u + t}, true, false});
    }
  for (int t = 0; t < 4; ++t) out.push_back({kBase + 25 + t, {0x0E4D, 0x0E48u + t}, false, false});
  // ThaiIndex_AboveCh: single above signs in their tall-consonant form.
  const uint32_t above[] = {0x0E31, 0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E47, 0x0E48, 0x0E49,
                            0x0E4A, 0x0E4B, 0x0E4C, 0x0E4D, 0x0E4E};
  for (int i = 0; i < 13; ++i) out.push_back({kBase + 29 + i, {above[i]}, true, false});
  out.push_back({kBase + 67, {0x0E34, 0x0E4C}, false, false});
  // ThaiIndex_CONS_AND_BV: DO CHADA and TO PATAK without their tails, with a below sign.
  for (int b = 0; b < 3; ++b)
    for (int c = 0; c < 2; ++c)
      out.push_back({kBase + 70 + b * 4 + c, {0x0E0Eu + c, 0x0E38u + b}, false, true});
  std::sort(out.begin(), out.end(), [](const Prepared& a, const Prepared& b) { return a.code < b.code; });
  return out;
}

// ---- One record ----

struct Built {
  std::map<uint32_t, Glyph> glyphs;  // by character code
  int clipped = 0;
};

void RenderSet(Face* face, const std::vector<uint32_t>& chars, int height, int ascent,
               bool embolden, bool marks_tight, Built* out) {
  for (uint32_t c : chars) {
    Glyph g;
    if (!face->Render(c, height, ascent, embolden, &g, &out->clipped)) continue;
    if (marks_tight && IsThaiMark(c)) {
      Tighten(&g, height);
      g.ofs = 0;
      g.wid = g.width;
    } else if (marks_tight && c >= 0x0E01 && c <= 0x0E5B && g.width > 0) {
      // The Thai face is a typewriter face: every letter takes the same advance, so a narrow
      // one (the vowel written before its consonant) leaves a gap inside the word. Letters are
      // spaced by their ink instead, one pixel either side, as the Latin faces are.
      Tighten(&g, height);
      g.ofs = 1;
      g.wid = g.width + 2;
    }
    out->glyphs[c] = g;
  }
}

// The largest size at which the ink of `fit` stays inside the cell. Every character of `chars`
// is rendered at that size; one that would still lose ink (a capital with a mark above, a
// Thai tone) is rendered a pixel or two smaller instead, so that no mark is cut.
int FitOutline(Face* face, const std::vector<uint32_t>& fit, const std::vector<uint32_t>& chars,
               const RecordSpec& spec, int max_px, bool tight, Built* out) {
  int px = max_px > 0 ? max_px : spec.height * 2;
  for (; px > 6; --px) {
    face->SetPixels(px);
    Built b;
    RenderSet(face, fit, spec.height, spec.ascent, false, tight, &b);
    if (b.clipped == 0) break;
  }
  for (uint32_t c : chars) {
    for (int size = px; size >= std::max(6, px - 3); --size) {
      face->SetPixels(size);
      Built b;
      RenderSet(face, {c}, spec.height, spec.ascent, false, tight, &b);
      if (b.clipped == 0 || size == std::max(6, px - 3)) {
        for (auto& [code, g] : b.glyphs) out->glyphs[code] = g;
        break;
      }
    }
  }
  return px;
}

void FitStrike(Face* face, const std::vector<uint32_t>& chars, const RecordSpec& spec, Built* out) {
  int best = -1;
  for (int i = 0; i < face->strikes(); ++i)
    if (face->strike_height(i) <= spec.height &&
        (best < 0 || face->strike_height(i) > face->strike_height(best)))
      best = i;
  if (best < 0) best = 0;
  face->SetStrike(best);
  RenderSet(face, chars, spec.height, spec.ascent, spec.bold, false, out);
}

Glyph BadGlyph(const RecordSpec& spec) {
  Glyph g;
  const int w = std::max(4, spec.height / 2 - 1);
  g.width = w + 1;
  g.ofs = 1;
  g.wid = w + 2;
  g.px.assign(static_cast<size_t>(spec.height) * g.width, 0);
  const int top = std::max(0, spec.ascent - (spec.ascent * 3) / 4), bottom = spec.ascent - 1;
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < w; ++x)
      if (y == top || y == bottom || x == 0 || x == w - 1) g.px[static_cast<size_t>(y) * g.width + x] = 1;
  return g;
}

// The hanzi of GB 2312 (levels 1 and 2, rows 16 to 87): the simplified characters that song
// titles, names and file names use, beyond those of the phone's own texts.
std::vector<uint32_t> Gb2312Hanzi() {
  std::vector<uint32_t> out;
  iconv_t cd = iconv_open("UTF-32LE", "GB2312");
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  for (unsigned row = 0xB0; row <= 0xF7; ++row) {
    for (unsigned col = 0xA1; col <= 0xFE; ++col) {
      char in[2] = {static_cast<char>(row), static_cast<char>(col)};
      unsigned char u[4] = {};
      char* ip = in;
      char* op = reinterpret_cast<char*>(u);
      size_t il = 2, ol = 4;
      if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || ol != 0) continue;
      out.push_back(u[0] | u[1] << 8 | u[2] << 16 | static_cast<uint32_t>(u[3]) << 24);
    }
  }
  iconv_close(cd);
  return out;
}

bool BuildRecord(const RecordSpec& spec, const std::set<uint32_t>& text_chars, std::vector<uint8_t>* out) {
  // Latin: ASCII, Latin-1, the Vietnamese letters and marks, the punctuation the texts use.
  std::vector<uint32_t> latin, thai, cjk;
  for (uint32_t c = 0x20; c <= 0x7E; ++c) latin.push_back(c);
  for (uint32_t c = 0xA0; c <= 0xFF; ++c) latin.push_back(c);
  for (uint32_t c : {0x102u, 0x103u, 0x110u, 0x111u, 0x128u, 0x129u, 0x168u, 0x169u, 0x1A0u, 0x1A1u,
                     0x1AFu, 0x1B0u, 0x300u, 0x301u, 0x303u, 0x309u, 0x323u, 0x2013u, 0x2014u,
                     0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2026u, 0x20ACu})
    latin.push_back(c);
  for (uint32_t c = 0x1EA0; c <= 0x1EF9; ++c) latin.push_back(c);
  // What people name their songs and files with beside that: the rest of Latin Extended-A,
  // Greek and Cyrillic (the faces' own shapes, sized with the Latin letters).
  for (uint32_t c = 0x100; c <= 0x17F; ++c)
    if (std::find(latin.begin(), latin.end(), c) == latin.end()) latin.push_back(c);
  for (uint32_t c = 0x384; c <= 0x3CE; ++c)
    if (c != 0x38B && c != 0x38D && c != 0x3A2) latin.push_back(c);
  for (uint32_t c = 0x400; c <= 0x45F; ++c) latin.push_back(c);
  for (uint32_t c : {0x490u, 0x491u}) latin.push_back(c);
  for (uint32_t c = 0x0E01; c <= 0x0E5B; ++c) thai.push_back(c);
  for (uint32_t c : text_chars) {
    if (IsCjk(c)) cjk.push_back(c);
    else if (c >= 0x80 && c < 0x0E00 && std::find(latin.begin(), latin.end(), c) == latin.end()) latin.push_back(c);
  }
  const std::set<uint32_t> text_cjk(cjk.begin(), cjk.end());
  for (uint32_t c : Gb2312Hanzi())
    if (!text_cjk.count(c)) cjk.push_back(c);

  Face lf, tf, cf;
  if (!lf.Open(FontPath(spec.latin)) || !tf.Open(FontPath(spec.thai)) || !cf.Open(FontPath(spec.cjk)))
    return false;
  Built built;
  // Sizes: Latin by the letters the texts use (and ASCII) without the capitals that carry a
  // mark; Thai by everything but the four letters with deep tails, which the tone marks in
  // their high place (over an upper vowel, as the font draws them) must clear.
  auto marked_capital = [](uint32_t c) {
    return (c >= 0xC0 && c <= 0xDE) || (c >= 0x1EA0 && c <= 0x1EF9 && c % 2 == 0) || c == 0x102 ||
           c == 0x128 || c == 0x168 || c == 0x1A0 || c == 0x1AF;
  };
  std::vector<uint32_t> latin_fit;
  for (uint32_t c : latin)
    if ((c < 0x80 || text_chars.count(c)) && !marked_capital(c)) latin_fit.push_back(c);
  std::vector<uint32_t> thai_fit;
  for (uint32_t c = 0x0E01; c <= 0x0E4E; ++c)
    if (c != 0x0E0E && c != 0x0E0F && c != 0x0E24 && c != 0x0E26) thai_fit.push_back(c);
  const int latin_px = FitOutline(&lf, latin_fit, latin, spec, spec.latin_px, false, &built);
  const int thai_px = FitOutline(&tf, thai_fit, thai, spec, 0, true, &built);
  std::printf("fontc: %s: Latin %d px, Thai %d px\n", spec.name, latin_px, thai_px);
  FitStrike(&cf, cjk, spec, &built);
  for (uint32_t c : text_cjk)
    if (!built.glyphs.count(c)) std::fprintf(stderr, "fontc: %s: no glyph for U+%04X\n", spec.name, c);

  // Prepared Thai glyphs from the marks just rendered.
  const int shift = std::max(1, spec.height / 7);
  for (const Prepared& p : PreparedGlyphs()) {
    Glyph g;
    g.px.clear();
    bool ok = true;
    for (uint32_t part : p.parts) ok = ok && built.glyphs.count(part);
    if (!ok) continue;
    if (p.cut_base) {
      // The consonant loses what hangs below the baseline; the below sign takes its place.
      g = built.glyphs[p.parts[0]];
      for (int y = spec.ascent; y < spec.height; ++y)
        for (int x = 0; x < g.width; ++x) g.px[static_cast<size_t>(y) * g.width + x] = 0;
      const int keep_ofs = g.ofs, keep_wid = g.wid;
      Stack(&g, built.glyphs[p.parts[1]], spec.height, 0, 0);
      g.ofs = keep_ofs;
      g.wid = keep_wid;
    } else {
      g.width = 0;
      g.px.clear();
      Stack(&g, built.glyphs[p.parts[0]], spec.height, 0, p.tall ? shift : 0);
      if (p.parts.size() > 1) {
        // A tone rides above the sign below it: its lowest ink one row over the sign's top.
        const Glyph& tone = built.glyphs[p.parts[1]];
        const int dy = (InkTop(g, spec.height) - 1) - InkBottom(tone, spec.height);
        Stack(&g, tone, spec.height, std::min(0, dy), p.tall ? shift : 0);
      }
      g.ofs = 0;
      g.wid = g.width;
    }
    built.glyphs[p.code] = g;
  }

  // Glyph numbers and strips.
  struct Placed {
    uint32_t code;  // 0: not mapped
    Glyph g;
    int strip;
    int x;
  };
  std::vector<Placed> placed;
  placed.push_back({0, Glyph{}, 0, 0});  // glyph 0: nothing
  Glyph bad = BadGlyph(spec);
  placed.push_back({1, bad, 0, 0});      // glyph 1: chBad
  int strip = 0, x = 0;
  placed[1].x = 0;
  x = bad.width;
  // Latin-1 sits at glyph numbers equal to its codes, so that 8-bit text reaches the blit as
  // it is; numbers without a character there are unusable entries (they draw chBad).
  for (uint32_t code = 2; code < 0x100; ++code) {
    if (built.glyphs.count(code)) {
      placed.push_back({code, built.glyphs[code], strip, x});
      x += built.glyphs[code].width;
      built.glyphs.erase(code);
    } else {
      Placed hole{0, Glyph{}, strip, x};
      hole.g.usable = false;
      placed.push_back(hole);
    }
  }
  if (x > kStripWidth) {
    std::fprintf(stderr, "fontc: %s: Latin-1 does not fit into the first strip\n", spec.name);
    return false;
  }
  for (auto& [code, g] : built.glyphs) {
    if (x + g.width > kStripWidth) {
      Placed spare{0, Glyph{}, strip, x};
      spare.g.usable = false;
      placed.push_back(spare);
      ++strip;
      x = 0;
    }
    placed.push_back({code, g, strip, x});
    x += g.width;
  }
  const int glyphs = static_cast<int>(placed.size());
  const int strips = strip + 1;

  // Character map: runs of consecutive codes on consecutive glyph numbers in one strip.
  std::vector<fontCMap> cmap;
  for (int i = 1; i < glyphs; ++i) {
    if (placed[i].code == 0) continue;
    fontCMap* last = cmap.empty() ? nullptr : &cmap.back();
    if (last && placed[i].code == last->last + 1u && i == last->glyph + (last->last - last->first) + 1 &&
        placed[i].strip == last->strip)
      ++last->last;
    else
      cmap.push_back({static_cast<uint16_t>(placed[i].code), static_cast<uint16_t>(placed[i].code),
                      static_cast<uint16_t>(i), static_cast<uint16_t>(placed[i].strip)});
  }

  // The map: code 1 (chBad) first, then the characters in code order.
  cmap.insert(cmap.begin(), fontCMap{1, 1, 1, 0});
  const int pixBytes = kStripWidth / 8;
  auto align4 = [](size_t v) { return (v + 3) & ~size_t{3}; };
  size_t off = sizeof(fontRcd);
  const size_t cmapOff = off;
  off = align4(off + cmap.size() * sizeof(fontCMap));
  const size_t cacheOff = off;
  off = align4(off + 3 * sizeof(int16_t));
  const size_t ofwdOff = off;
  off = align4(off + glyphs * sizeof(ofswid));
  const size_t locOff = off;
  off = align4(off + (glyphs + 1) * sizeof(int16_t));
  const size_t mapOff = off;
  off += sizeof(fontGrafMap);
  const size_t rowOff = off;
  off += spec.height * sizeof(uint32_t);
  const size_t bitsOff = off;
  off += static_cast<size_t>(strips) * spec.height * pixBytes;
  if (cmapOff + cmap.size() * sizeof(fontCMap) > 0xFFFF) {
    std::fprintf(stderr, "fontc: %s: the character map ends past 64 KB\n", spec.name);
    return false;
  }

  out->assign(off, 0);
  uint8_t* base = out->data();
  fontRcd rcd{};
  std::snprintf(rcd.fontName, sizeof(rcd.fontName), "%s", spec.name);
  rcd.fontSize = static_cast<uint32_t>(off);
  rcd.fontVersion = 1;
  rcd.fontMin = 0;
  rcd.fontMax = static_cast<uint16_t>(glyphs - 1);
  rcd.chHeight = static_cast<int16_t>(spec.height);
  rcd.chBad = 1;
  rcd.ascent = static_cast<int16_t>(spec.ascent);
  rcd.descent = static_cast<int16_t>(spec.height - spec.ascent);
  rcd.lnSpacing = static_cast<int16_t>(spec.height);
  rcd.numCRows = static_cast<uint16_t>(strips);
  rcd.numCMaps = static_cast<uint16_t>(cmap.size());
  rcd.ofwdTbl = static_cast<int32_t>(ofwdOff);
  rcd.locTbl = static_cast<int32_t>(locOff);
  rcd.grafMapTbl = static_cast<int32_t>(mapOff);
  rcd.rowTbl = static_cast<int32_t>(rowOff);
  rcd.fontTbl = static_cast<int32_t>(bitsOff);
  rcd.cmapTbl = static_cast<int32_t>(cmapOff);
  rcd.offwidTbl = static_cast<int32_t>(cacheOff);
  // Fixed cells are as wide as a digit, so that numbers line up in the fixed-width faces.
  rcd.chWidth = static_cast<int16_t>(built.glyphs.count('0') ? built.glyphs['0'].wid : spec.height / 2);
  std::memcpy(base, &rcd, sizeof(rcd));
  std::memcpy(base + cmapOff, cmap.data(), cmap.size() * sizeof(fontCMap));
  auto* ow = reinterpret_cast<ofswid*>(base + ofwdOff);
  auto* loc = reinterpret_cast<int16_t*>(base + locOff);
  for (int i = 0; i < glyphs; ++i) {
    const Glyph& g = placed[i].g;
    if (!g.usable) {
      ow[i] = {255, -1};
    } else {
      ow[i].wid = static_cast<uint8_t>(std::clamp(g.wid, 0, 30));
      ow[i].ofs = static_cast<int8_t>(std::clamp(g.ofs, -1, 15));
    }
    loc[i] = static_cast<int16_t>(placed[i].x);
  }
  loc[glyphs] = static_cast<int16_t>(x);
  fontGrafMap gm{pixBytes, kStripWidth, spec.height, 1};
  std::memcpy(base + mapOff, &gm, sizeof(gm));
  for (const Placed& p : placed)
    for (int y = 0; y < spec.height; ++y)
      for (int gx = 0; gx < p.g.width; ++gx)
        if (p.g.px[static_cast<size_t>(y) * p.g.width + gx]) {
          const int col = p.x + gx;
          base[bitsOff + (static_cast<size_t>(p.strip) * spec.height + y) * pixBytes + col / 8] |=
              static_cast<uint8_t>(0x80 >> (col % 8));
        }
  std::printf("fontc: %s: %d glyphs in %d strips, %zu map entries, %zu bytes\n", spec.name, glyphs,
              strips, cmap.size(), off);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fontc OUTDIR TEXTFILE...\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::set<uint32_t> text_chars;
  if (!TextCharacters(std::vector<std::string>(argv + 2, argv + argc), &text_chars)) return 1;
  if (FT_Init_FreeType(&g_ft)) {
    std::fprintf(stderr, "fontc: FreeType does not start\n");
    return 1;
  }
  for (const RecordSpec& spec : kRecords) {
    std::vector<uint8_t> bytes;
    if (!BuildRecord(spec, text_chars, &bytes)) return 1;
    const std::string path = std::string(argv[1]) + "/" + spec.name + ".fnt";
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      std::fprintf(stderr, "fontc: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  FT_Done_FreeType(g_ft);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("fontc: three fonts compiled in %.0f ms\n", ms);
  return 0;
}
