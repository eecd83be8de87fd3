// Thai and Vietnamese composition: the rewriting of the system's own cases, and the Thai cells
// of real sentences held against libthai's cell splitting.

#include "UIFramework/inc/text_compose.h"

#include <gtest/gtest.h>
#include <thai/thcell.h>

#include <string>
#include <vector>

#include "Apps/Common/inc/text_table.h"
#include "base/Settings/setting_manager.h"

namespace {

struct Composed {
  std::u16string text;
  std::vector<UINT16> marks;
};

Composed Compose(std::u16string in) {
  std::vector<UNICHAR> buf(in.begin(), in.end());
  buf.push_back(0);
  buf.push_back(0x7777);  // past the terminator: never touched
  const INT32 n = ComposeWideString(buf.data(), 0, -1);
  Composed out;
  for (INT32 i = 0; i < n; ++i) {
    out.text.push_back(buf[i]);
    out.marks.push_back(sumstring[i]);
  }
  for (size_t i = n; i < in.size() + 1; ++i) EXPECT_EQ(buf[i], 0) << i;
  EXPECT_EQ(buf[in.size() + 1], 0x7777);
  return out;
}

}  // namespace

TEST(ThaiVietnameseComposition, TheSystemsCases) {
  struct Case {
    const char* what;
    std::u16string in;
    std::u16string out;
    std::vector<UINT16> marks;
    int removed;
  };
  const Case cases[] = {
      {"tone on a consonant", u"\u0E01\u0E48", u"\u0E01\u0E48", {0, 1}, 0},
      {"vowel and tone become one glyph", u"\u0E01\u0E34\u0E49", u"\u0E01\u0E66", {0, 1}, 1},
      {"after a tall consonant", u"\u0E1B\u0E34\u0E49", u"\u0E1B\u0EC6", {0, 1}, 1},
      {"tone after PO PLA is centred", u"\u0E1B\u0E48", u"\u0E1B\u0E83", {0, 2}, 0},
      {"DO CHADA loses its tail", u"\u0E0E\u0E38", u"\u0EA6", {0}, 1},
      {"TO PATAK with PHINTHU", u"\u0E0F\u0E3A", u"\u0EAF", {0}, 1},
      {"tone before SARA AM", u"\u0E19\u0E49\u0E33", u"\u0E19\u0E7A\u0E32", {0, 1, 0}, 0},
      {"SARA AM alone stays", u"\u0E01\u0E33", u"\u0E01\u0E33", {0, 0}, 0},
      {"SARA I with THANTHAKHAT", u"\u0E01\u0E34\u0E4C", u"\u0E01\u0EA3", {0, 1}, 1},
      {"below vowel and tone after a tall consonant", u"\u0E1B\u0E38\u0E48", u"\u0E1B\u0E38\u0E83",
       {0, 1, 2}, 0},
      {"a sign first is never marked", u"\u0E48\u0E01", u"\u0E48\u0E01", {0, 0}, 0},
      {"a acute", u"a\u0301", u"\u00E1", {0}, 1},
      {"e acute has no entry", u"e\u0301", u"e\u0301", {0, 0}, 0},
      {"o horn with hook, and tilde", u"\u01A1\u0309 \u01B0\u0303", u"\u1EDF \u1EEF", {0, 0, 0}, 2},
      {"Latin text is left alone", u"Play via", u"Play via", {0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Composed got = Compose(c.in);
    EXPECT_EQ(got.text, c.out);
    EXPECT_EQ(got.marks, c.marks);
    EXPECT_EQ(CharCountComposite, c.removed);
  }
}

TEST(ThaiVietnameseComposition, LookupTables) {
  UNICHAR place[3] = {0x0E01, 0x0E34, 0x0E49};
  EXPECT_EQ(Find_CompleteChar_Index(2, 0x0E01, 0x0E34, 0x0E49, place), 6);
  EXPECT_EQ(place[1], 0);
  EXPECT_EQ(Find_CompleteChar_Index(1, 0x0E01, 0x0E48, 0, place), kNoIndex);
  EXPECT_EQ(Find_CompleteChar_Index(1, u'a', 0x0E48, 0, place), kNoIndex);  // base no consonant
  EXPECT_EQ(Find_CompleteChar_Vietnamese(u'A', 0x0309), 0x1EA2);
  EXPECT_EQ(Find_CompleteChar_Vietnamese(u'A', 0x0301), kNoComposite);
  EXPECT_EQ(Find_CompleteChar_Vietnamese(0x00EA, 0x0323), 0x1EC7);
  EXPECT_EQ(IS_CompositeChar(0x0E48, 0x0E01), 1);
  EXPECT_EQ(IS_CompositeChar(0x0E32, 0x0E01), 0);  // SARA AA takes its own cell
  EXPECT_EQ(IS_CompositeChar(0x0E48, u'a'), 0);     // outside the Thai block: never
}

namespace {

// The code points each of our clusters holds, in drawing order: a character with mark 0 opens
// a cluster, a marked one joins the open one, a prepared glyph stands for its parts. SARA AM
// belongs to the cluster before it, as in libthai: left in the text it is drawn as NIKHAHIT
// over that cluster followed by SARA AA; composed, its NIKHAHIT sits in the prepared glyph and
// SARA AA follows.
std::vector<std::u16string> OurCells(const std::u16string& in) {
  const Composed c = Compose(in);
  auto parts = [](UNICHAR g) -> std::u16string {
    if (g < 0x0E60 || g > 0x0ED7) return std::u16string(1, g);
    int index = g - 0x0E60;
    const bool tall = index >= 96;
    if (tall) index -= 96;
    for (int v = 0; v < 7; ++v)
      for (int t = 0; t < 5; ++t)
        if (ThaiIndex_AV_AND_TONE[v * 5 + t] == index) return {UNICHAR(0x0E31 + v), UNICHAR(0x0E48 + t)};
    if (tall) return u"?";
    for (int t = 0; t < 4; ++t)
      if (ThaiIndex_TONE_AND_0x0E4D[t] == index) return {UNICHAR(0x0E48 + t), 0x0E4D};
    for (int i = 0; i < 30; ++i)
      if (ThaiIndex_AboveCh[i] == index) return std::u16string(1, UNICHAR(0x0E31 + i));
    for (int i = 0; i < 6; ++i)
      if (ThaiIndex_CONS_AND_BV[i] == index) return {UNICHAR(0x0E0E + i / 3), UNICHAR(0x0E38 + i % 3)};
    if (index == 67) return u"\u0E34\u0E4C";
    return u"?";
  };
  std::vector<std::u16string> cells;
  for (size_t i = 0; i < c.text.size(); ++i) {
    std::u16string p = parts(c.text[i]);
    if (c.text[i] == 0x0E33 && !cells.empty()) {
      cells.back() += p;
    } else if (c.marks[i] == 0 || cells.empty()) {
      cells.push_back(p);
    } else {
      const size_t nikhahit = p.find(u'\u0E4D');
      if (nikhahit != std::u16string::npos && i + 1 < c.text.size() && c.text[i + 1] == 0x0E32) {
        p[nikhahit] = 0x0E33;
        ++i;
      }
      cells.back() += p;
    }
  }
  return cells;
}

std::vector<std::u16string> LibthaiCells(const std::u16string& in) {
  std::vector<thchar_t> tis;
  for (char16_t c : in) tis.push_back(c >= 0x0E00 ? thchar_t(c - 0x0D60) : thchar_t(c));
  std::vector<std::u16string> cells;
  size_t at = 0;
  while (at < tis.size()) {
    thcell_t cell{};
    const size_t used = th_next_cell(tis.data() + at, tis.size() - at, &cell, 1);
    std::u16string text;
    for (thchar_t t : {cell.base, cell.hilo, cell.top})
      if (t) text.push_back(t >= 0xA0 ? char16_t(t + 0x0D60) : char16_t(t));
    cells.push_back(text);
    at += used ? used : 1;
  }
  return cells;
}

std::u16string Sorted(std::u16string s) {
  std::sort(s.begin(), s.end());
  return s;
}

std::u16string Wide(const char* utf8) {
  UNICHAR* w = UTF8toUCS2_String(utf8);
  std::u16string s(w);
  delete[] w;
  return s;
}

}  // namespace

TEST(ThaiVietnameseComposition, ThaiCellsMatchLibthai) {
  const std::u16string sentences[] = {
      Wide(get_text(LTUTORIAL_COMPLETE_MAINTEXT, LANGUAGE_THAI)),
      Wide(get_text(LSETTING_DLG_PMP_RESET_SENTENCE, LANGUAGE_THAI)),
      Wide(get_text(LDLG_MMC_BT_VISIBILITY_ENABLE, LANGUAGE_THAI)),
      Wide(get_text(LCAMERA_SETTINGS_NIGHT_TIME_LANDSCAPE, LANGUAGE_THAI)),
      u"\u0E19\u0E49\u0E33\u0E1B\u0E35\u0E49\u0E01\u0E33\u0E0E\u0E38\u0E1D\u0E31\u0E48\u0E07",
  };
  for (const std::u16string& s : sentences) {
    std::u16string flat;
    for (char16_t c : s)
      if (c != u'\n') flat.push_back(c);
    const std::vector<std::u16string> ours = OurCells(flat), theirs = LibthaiCells(flat);
    std::string trace;
    for (size_t i = 0; i < std::max(ours.size(), theirs.size()); ++i) {
      auto hex = [](const std::vector<std::u16string>& v, size_t i) {
        std::string out;
        if (i < v.size())
          for (char16_t c : v[i]) out += std::to_string(c - 0x0E00) + ",";
        return out;
      };
      trace += "[" + hex(ours, i) + "|" + hex(theirs, i) + "] ";
    }
    SCOPED_TRACE(trace);
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(Sorted(ours[i]), Sorted(theirs[i])) << "cell " << i;
  }
}
