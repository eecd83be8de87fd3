// Wide-character text drawing with the fonts the build compiled: glyph look-up and its cache,
// the replacement glyph for characters and entries the font cannot draw, strips, alignment,
// and golden pictures of one line of every text-table column.

#include "UIFramework/inc/text_draw.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "UIFramework/inc/text_compose.h"
#include "Apps/Common/inc/text_table.h"
#include "platform/port/addr.h"
#include "sim/png_file.h"

namespace {

// A font record copied so that it ends where an inaccessible page begins: a read past the
// record stops the test.
class GuardedFont {
 public:
  explicit GuardedFont(const char* name) {
    std::ifstream in(std::string(FONT_DIR) + "/" + name + ".fnt", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << name;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    span_ = (bytes.size() + page - 1) / page * page + page;
    base_ = static_cast<char*>(mmap(nullptr, span_, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0));
    mprotect(base_ + span_ - page, page, PROT_NONE);
    font_ = reinterpret_cast<fontRcd*>(base_ + span_ - page - bytes.size());
    std::memcpy(font_, bytes.data(), bytes.size());
  }
  ~GuardedFont() { munmap(base_, span_); }
  fontRcd* get() const { return font_; }
  // The record's pages without the guard page after them.
  void protect(int prot) const {
    mprotect(base_, span_ - static_cast<size_t>(sysconf(_SC_PAGESIZE)), prot);
  }
  INT16* cache() const { return At<INT16>(font_->offwidTbl); }
  fontCMap* map() const { return At<fontCMap>(font_->cmapTbl); }
  ofswid* entries() const { return At<ofswid>(font_->ofwdTbl); }
  INT16* loc() const { return At<INT16>(font_->locTbl); }
  UINT32* rows() const { return At<UINT32>(font_->rowTbl); }

 private:
  template <typename T>
  T* At(INT32 offset) const { return reinterpret_cast<T*>(reinterpret_cast<char*>(font_) + offset); }
  char* base_ = nullptr;
  size_t span_ = 0;
  fontRcd* font_ = nullptr;
};

// A small screen: glyphs in white on the panel blue, one text line per call.
struct Canvas {
  dm340::Picture picture;
  int top = 0;
  std::vector<INT32> lefts;
  Canvas(int w, int h) : picture(w, h, 0x16306B) {}

  static void Draw(void* target, const fontRcd* font, INT32 column, INT32 width, INT32 left, INT32,
                   INT32) {
    Canvas* c = static_cast<Canvas*>(target);
    c->lefts.push_back(left);
    const UINT32* rows = reinterpret_cast<const UINT32*>(reinterpret_cast<const char*>(font) + font->rowTbl);
    for (INT32 a = 0; a < font->chHeight; ++a) {
      const UINT8* line = U32_TO_PTR(const UINT8*, rows[a]);
      for (INT32 x = 0; x < width; ++x) {
        const INT32 bit = column + x;
        if (!(line[bit >> 3] & (0x80 >> (bit & 7)))) continue;
        const int px = left + x, py = c->top + a;
        if (px >= 0 && px < c->picture.width && py >= 0 && py < c->picture.height)
          c->picture.at(px, py) = 0xFFFFFF;
      }
    }
  }
};

class TextDraw : public ::testing::Test {
 protected:
  TextPort port{};
  Canvas canvas{320, 24};
  void SetUp() override { Use(nullptr); }
  void TearDown() override { theTextPort = nullptr; }
  void Use(fontRcd* font) {
    port = TextPort{};
    port.font = font;
    port.clipLeft = 0;
    port.clipRight = 320;
    port.face = kFaceProportional;
    port.drawGlyph = Canvas::Draw;
    port.target = &canvas;
    theTextPort = &port;
  }
  INT32 Draw(std::u16string text, INT32 x) {
    port.penX = x;
    text.push_back(0);
    return TXTD_DrawStringW(text.data(), 0, -1, 1);
  }
  INT32 MeasureString(std::u16string text) {
    --port.penLevel;
    const INT32 w = Draw(text, 0);
    ++port.penLevel;
    return w;
  }
};

}  // namespace

TEST_F(TextDraw, LookupFindsGlyphsThroughTheMapAndItsCache) {
  GuardedFont f("SS_C14_11");
  Use(f.get());
  const UINT16 a = TXTD_GetUnicodeCharWidth(f.get(), u'A');
  const UINT16 b = TXTD_GetUnicodeCharWidth(f.get(), u'B');
  EXPECT_NE(a, 0);
  EXPECT_EQ(b, a + 1);
  const INT16 entry = f.cache()[0];
  EXPECT_TRUE(u'A' >= f.map()[entry].first && u'A' <= f.map()[entry].last);
  EXPECT_EQ(f.cache()[1], f.map()[entry].strip);
  EXPECT_EQ(TXTD_GetUnicodeCharWidth(f.get(), 0xAC00), 0);  // Hangul: in no map
  EXPECT_EQ(TXTD_GetUnicodeCharWidth(nullptr, u'A'), 0);
  // With a single map entry a character outside it has no glyph, and nothing is searched.
  f.get()->numCMaps = 1;
  f.cache()[0] = 0;
  EXPECT_EQ(TXTD_GetUnicodeCharWidth(f.get(), u'A'), 0);
  EXPECT_EQ(f.cache()[0], 0);
}

TEST_F(TextDraw, CharactersOutsideEveryMapDrawTheReplacementGlyph) {
  GuardedFont f("SS_C14_11");
  Use(f.get());
  const INT32 bad = Draw(u"\u0001", 0);
  const dm340::Picture expected = canvas.picture;
  EXPECT_GT(bad, 0);
  for (std::u16string s : {u"\uAC00", u"\u0531", u"\uE000"}) {
    canvas.picture = dm340::Picture(320, 24, 0x16306B);
    EXPECT_EQ(MeasureString(s), bad);  // measured as the character code 1
    EXPECT_EQ(Draw(s, 0), bad);
    EXPECT_EQ(canvas.picture, expected);
  }
}

// Song titles, artists and file names in simplified Chinese beyond the phone's own texts (the
// GB 2312 characters, first and last of both levels among them) draw real glyphs in every
// font: none of them is the replacement box.
TEST_F(TextDraw, ChineseSongTextsDrawTheirOwnGlyphs) {
  for (const char* name : {"SS_C14_11", "SS_C16_12", "SS_C20_15"}) {
    SCOPED_TRACE(name);
    GuardedFont f(name);
    Use(f.get());
    const INT32 bad = MeasureString(u"\u0001");
    for (char16_t c : {u'\u6E2F', u'\u53E3', u'\u6B4C', u'\u961F', u'\u554A', u'\u5EA7', u'\u4E8D', u'\u9F44'}) {
      SCOPED_TRACE(static_cast<int>(c));
      canvas.picture = dm340::Picture(320, 24, 0x16306B);
      Draw(std::u16string(1, c), 0);
      const dm340::Picture glyph = canvas.picture;
      canvas.picture = dm340::Picture(320, 24, 0x16306B);
      Draw(u"\u0001", 0);
      EXPECT_NE(glyph, canvas.picture);
      EXPECT_GT(MeasureString(std::u16string(1, c)), bad);
    }
  }
}

// File names, titles and artists in the other scripts people name their files with: Cyrillic,
// Greek and the Latin letters beyond Latin-1 draw real glyphs in every font, never the box.
TEST_F(TextDraw, CyrillicGreekAndExtendedLatinNamesDrawTheirOwnGlyphs) {
  for (const char* name : {"SS_C14_11", "SS_C16_12", "SS_C20_15"}) {
    SCOPED_TRACE(name);
    GuardedFont f(name);
    Use(f.get());
    canvas.picture = dm340::Picture(320, 24, 0x16306B);
    Draw(u"\u0001", 0);
    const dm340::Picture box = canvas.picture;
    for (const std::u16string& word : {std::u16string(u"\u0420\u043E\u043C\u0430\u043D\u0401\u0451\u0404\u0491"),
                                       std::u16string(u"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1\u03C2\u03A9"),
                                       std::u16string(u"\u0141\u00F3d\u017A \u0160\u0165\u0151\u0131")}) {
      for (char16_t c : word) {
        if (c == u' ' || c < 0x100) continue;
        SCOPED_TRACE(static_cast<int>(c));
        canvas.picture = dm340::Picture(320, 24, 0x16306B);
        Draw(std::u16string(1, c), 0);
        EXPECT_NE(canvas.picture, box);
        EXPECT_NE(canvas.picture, dm340::Picture(320, 24, 0x16306B)) << "not blank";
      }
    }
  }
}

TEST_F(TextDraw, UnusableGlyphEntriesDrawTheReplacementGlyphAndStayInTheRecord) {
  GuardedFont reference("SS_C14_11");
  Use(reference.get());
  Draw(u"\u0001", 0);
  const dm340::Picture expected = canvas.picture;
  struct Case {
    const char* what;
    void (*spoil)(GuardedFont& f, UINT16 glyph);
  };
  const Case cases[] = {
      {"offset above 15", [](GuardedFont& f, UINT16 g) { f.entries()[g].ofs = 16; }},
      {"offset below -1", [](GuardedFont& f, UINT16 g) { f.entries()[g].ofs = -2; }},
      {"width above 30", [](GuardedFont& f, UINT16 g) { f.entries()[g].wid = 31; }},
      {"the unusable mark", [](GuardedFont& f, UINT16 g) { f.entries()[g] = {255, -1}; }},
      {"columns past the strip", [](GuardedFont& f, UINT16 g) { f.loc()[g + 1] = 0x7000; }},
      {"columns running backwards", [](GuardedFont& f, UINT16 g) { f.loc()[g + 1] = f.loc()[g] - 1; }},
      {"a glyph beyond the tables",
       [](GuardedFont& f, UINT16) {
         f.get()->fontMax = 0x9FFF;
         for (UINT16 i = 0; i < f.get()->numCMaps; ++i)
           if (f.map()[i].first <= u'Q' && f.map()[i].last >= u'Q') f.map()[i].glyph = 0x9000 - (u'Q' - f.map()[i].first);
       }},
      {"a glyph number in the reserved range",
       [](GuardedFont& f, UINT16) {
         f.get()->fontMax = 0xFFFF;
         for (UINT16 i = 0; i < f.get()->numCMaps; ++i)
           if (f.map()[i].first <= u'Q' && f.map()[i].last >= u'Q') f.map()[i].glyph = 0xB000 - (u'Q' - f.map()[i].first);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuardedFont f("SS_C14_11");
    Use(f.get());
    c.spoil(f, TXTD_GetUnicodeCharWidth(f.get(), u'Q'));
    canvas.picture = dm340::Picture(320, 24, 0x16306B);
    Draw(u"Q", 0);
    EXPECT_EQ(canvas.picture, expected);
  }
}

TEST_F(TextDraw, StringsOverSeveralStripsMeasureAsTheyDraw) {
  GuardedFont f("SS_C20_15");
  Use(f.get());
  const std::u16string mixed = u"Memory \u5185\u5B58 \u0E2B\u0E19\u0E27\u0E22 \u0111\u1EA7y \u5B8C\u6210";
  std::vector<INT16> strips;
  for (char16_t c : mixed) {
    ASSERT_NE(TXTD_GetUnicodeCharWidth(f.get(), c), 0) << int(c);
    strips.push_back(f.cache()[1]);
  }
  EXPECT_NE(*std::min_element(strips.begin(), strips.end()), *std::max_element(strips.begin(), strips.end()));
  const INT32 measured = MeasureString(mixed);
  // One character at a time, each measured on its own (none of these compose).
  INT32 sum = 0;
  for (char16_t c : mixed) sum += MeasureString(std::u16string(1, c));
  EXPECT_EQ(measured, sum);
  // Drawing moves the pen by the measured width and leaves strip 0 showing.
  const INT32 drawn = Draw(mixed, 5);
  EXPECT_EQ(drawn, measured);
  EXPECT_EQ(port.penX, 5 + measured);
  EXPECT_EQ(f.cache()[2], 0);
}

// The record's pointers are written in supervisor mode, so a strip already showing costs no
// write at all; one pointer gone astray is still put back.
TEST_F(TextDraw, RowPointersAreWrittenOnlyWhereTheyDiffer) {
  GuardedFont f("SS_C20_15");
  Use(f.get());
  ASSERT_NE(TXTD_GetUnicodeCharWidth(f.get(), 0x5185), 0);
  const INT16 strip = f.cache()[1];
  ASSERT_NE(strip, 0);
  TXTD_SetRowPointers(f.get());
  EXPECT_EQ(f.cache()[2], strip);
  UINT32* rows = f.rows();
  const std::vector<UINT32> shown(rows, rows + f.get()->chHeight);
  f.protect(PROT_READ);  // a write now stops the test
  TXTD_SetRowPointers(f.get());
  TXTD_SetWCHARRowPointers(f.get(), static_cast<UINT16>(strip));
  f.protect(PROT_READ | PROT_WRITE);
  rows[3] = 0;
  TXTD_SetRowPointers(f.get());
  EXPECT_EQ(std::vector<UINT32>(rows, rows + f.get()->chHeight), shown);
  // Back to the first strip and to this one again: the pointers follow.
  TXTD_SetWCHARRowPointers(f.get(), 0);
  EXPECT_EQ(f.cache()[2], 0);
  EXPECT_NE(rows[0], shown[0]);
  TXTD_SetRowPointers(f.get());
  EXPECT_EQ(std::vector<UINT32>(rows, rows + f.get()->chHeight), shown);
}

TEST_F(TextDraw, ThaiMarksSitInTheirBaseCell) {
  GuardedFont f("SS_C20_15");
  Use(f.get());
  // KO KAI with SARA I and MAI THO: one prepared glyph right-aligned in the consonant's cell.
  const INT32 alone = MeasureString(u"\u0E01");
  EXPECT_EQ(MeasureString(u"\u0E01\u0E34\u0E49"), alone);
  canvas.lefts.clear();
  Draw(u"\u0E01\u0E34\u0E49", 0);
  ASSERT_EQ(canvas.lefts.size(), 2u);
  const INT16* loc = f.loc();
  const UINT16 ko = TXTD_GetUnicodeCharWidth(f.get(), 0x0E01), mark = TXTD_GetUnicodeCharWidth(f.get(), 0x0E66);
  EXPECT_EQ(canvas.lefts[1] + (loc[mark + 1] - loc[mark]), canvas.lefts[0] + (loc[ko + 1] - loc[ko]));
  // SARA AM: NIKHAHIT over the consonant, then SARA AA.
  EXPECT_EQ(MeasureString(u"\u0E01\u0E33"), alone + MeasureString(u"\u0E32"));
}

TEST_F(TextDraw, AlignedStringsStayWithinTheClip) {
  GuardedFont f("SS_C14_11");
  Use(f.get());
  const std::u16string longText = u"Bluetooth visibility of all memory card data will be enabled";
  const std::u16string shortText = u"Yes";
  const INT32 longWidth = MeasureString(longText), shortWidth = MeasureString(shortText);
  ASSERT_GT(longWidth, 200);
  port.clipLeft = 10;
  port.clipRight = 200;
  struct Case {
    INT32 align;
    const std::u16string* text;
    INT32 pen;
    INT32 start;
  };
  const Case cases[] = {
      {kTextAlignCenter, &longText, 100, 10},                    // wider than the clip
      {kTextAlignCenter, &shortText, 100, 100 - shortWidth / 2},
      {kTextAlignCenter, &shortText, 260, 200},                  // not right of the clip
      {kTextAlignRight, &longText, 150, 10},
      {kTextAlignRight, &shortText, 150, 150 - shortWidth},
      {kTextAlignLeft, &shortText, 3, 3},
  };
  const INT32 firstOfs = f.entries()[TXTD_GetUnicodeCharWidth(f.get(), u'B')].ofs;
  const INT32 yOfs = f.entries()[TXTD_GetUnicodeCharWidth(f.get(), u'Y')].ofs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pen);
    port.alignX = c.align;
    canvas.lefts.clear();
    Draw(*c.text, c.pen);
    ASSERT_FALSE(canvas.lefts.empty());
    EXPECT_EQ(canvas.lefts[0] - (c.text == &longText ? firstOfs : yOfs), c.start);
  }
}

TEST_F(TextDraw, GoldenLinesInEveryColumn) {
  struct Golden {
    const char* font;
    const char* file;
    int line;
  };
  for (const Golden& g : {Golden{"SS_C14_11", "text_ss16d.png", 18}, Golden{"SS_C20_15", "text_ss24b.png", 24}}) {
    SCOPED_TRACE(g.file);
    GuardedFont f(g.font);
    canvas = Canvas(320, 6 * g.line);
    Use(f.get());
    for (UINT16 code : {0, 23, 26, 27, 29, 28}) {
      std::string utf8 = get_text(LCAMERA_SETTINGS_NIGHT_TIME_LANDSCAPE, code);
      utf8 += ", ";
      utf8 += get_text(LTUTORIAL_COMTEXT_TRYAGAIN, code);
      UNICHAR* wide = UTF8toUCS2_String(utf8.c_str());
      Draw(wide, 4);
      delete[] wide;
      canvas.top += g.line;
    }
    const std::string path = std::string(FIXTURE_DIR) + "/" + g.file;
    std::string error;
    if (getenv("UPDATE_GOLDEN")) {
      ASSERT_TRUE(phonesim::write_png(path, canvas.picture, &error)) << error;
    }
    dm340::Picture golden;
    ASSERT_TRUE(phonesim::read_png(path, &golden, &error)) << error;
    const phonesim::PictureDiff diff = phonesim::compare_pictures(golden, canvas.picture);
    EXPECT_TRUE(diff.same_size);
    EXPECT_EQ(diff.pixels, 0u) << "first at " << diff.first_x << "," << diff.first_y;
  }
}
