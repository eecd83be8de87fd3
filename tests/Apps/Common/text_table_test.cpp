// The text table as the applications read it: every slot of every column checked by glibc's
// iconv (an independent UTF-8 decoder), the columns kept in step with English, and the
// language-code look-up including the codes the settings mirror can hand out.

#include "Apps/Common/inc/text_table.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "base/Settings/setting_manager.h"
#include "base/SysUtil/textconv.h"

namespace {

// UTF-8 -> UTF-32 through iconv; false on any invalid or truncated sequence.
bool Utf8ToCodePoints(const char* text, std::vector<char32_t>* out) {
  iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(text);
  std::vector<char32_t> buf(in.size() + 1);
  char* src = in.data();
  size_t src_left = in.size();
  char* dst = reinterpret_cast<char*>(buf.data());
  size_t dst_left = buf.size() * sizeof(char32_t);
  const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || src_left != 0) return false;
  buf.resize((buf.size() * sizeof(char32_t) - dst_left) / sizeof(char32_t));
  *out = buf;
  return true;
}

std::vector<std::string> Placeholders(const std::string& s) {
  static const std::regex kConv("%%|%[-+ #0-9.l]*[sdiuxXc]");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), kConv); it != std::sregex_iterator(); ++it)
    if (it->str() != "%%") out.push_back(it->str());
  return out;
}

const char* Slot(int column, int slot) { return language[column * TEXT_TABLE_SLOTS + slot]; }

}  // namespace

TEST(TextTable, EverySlotIsUtf8AndFollowsEnglish) {
  int named = 0;
  for (int slot = 0; slot < TEXT_TABLE_SLOTS; ++slot) {
    const std::string english = Slot(INDEX_ENGLISH, slot);
    named += english.empty() ? 0 : 1;
    for (int column = 0; column < TEXT_TABLE_COLUMNS; ++column) {
      SCOPED_TRACE("slot " + std::to_string(slot) + " column " + std::to_string(column));
      const char* text = Slot(column, slot);
      ASSERT_NE(text, nullptr);
      std::vector<char32_t> cps;
      EXPECT_TRUE(Utf8ToCodePoints(text, &cps));
      EXPECT_EQ(english.empty(), std::strlen(text) == 0) << text;
      EXPECT_EQ(Placeholders(text), Placeholders(english)) << text;
      for (char32_t c : cps) {
        // The fonts hold the BMP only.
        EXPECT_LT(c, 0x10000u);
        // Vietnamese is stored precomposed: no combining marks left for the phone to stack.
        if (column == INDEX_VIETNAMESE) {
          EXPECT_FALSE(c >= 0x300 && c <= 0x36F) << text;
        }
      }
    }
  }
  EXPECT_EQ(named, 681 - 45 - 7);  // slots without an id and the seven LEND_ slots are empty
}

TEST(TextTable, TextsGivenByTheSystemAreUsedLetterForLetter) {
  EXPECT_STREQ(get_text(LPMP_ALL, LANGUAGE_ENGLISH), "All");
  EXPECT_STREQ(get_text(LPMP_RECENTLY_PLAYED, LANGUAGE_ENGLISH), "Recently played");
  EXPECT_STREQ(get_text(LDLG_DB_UPDATING, LANGUAGE_ENGLISH), "DB updating...");
  EXPECT_STREQ(get_text(LCMDBAR_YES, LANGUAGE_ENGLISH), "Yes");
  EXPECT_STREQ(get_text(LSETTINGS_2SEC, LANGUAGE_ENGLISH), "2 seconds");
  EXPECT_STREQ(get_text(LPMP_EMPTY_, LANGUAGE_ENGLISH), "_Empty_");
  EXPECT_STREQ(get_text(LDLG_BT_SWITCH_TO_PAIR, LANGUAGE_ENGLISH), "Switch screens to pair with\n%s");
  EXPECT_STREQ(get_text(LCAMERA_SETTINGS_DEFAULT_NAME_PHOTO_7CHAR, LANGUAGE_ENGLISH), "Photo");
  EXPECT_STREQ(get_text(LTUTORIAL_OPTIONS_MAINTEXT, LANGUAGE_ENGLISH),
               "To open options, \ntouch     key.\nTry in next screen");
}

TEST(TextTable, LanguageCodesPickTheirColumn) {
  struct Case {
    UINT16 code;
    INDEX_LANGUAGE column;
  };
  const Case cases[] = {
      {0, INDEX_ENGLISH},           {1, INDEX_NOTSUPPORTED},   {22, INDEX_NOTSUPPORTED},
      {23, INDEX_CHINESE_CHINA},    {24, INDEX_NOTSUPPORTED},  {25, INDEX_NOTSUPPORTED},
      {26, INDEX_INDONESIA},        {27, INDEX_MALAYSIA},      {28, INDEX_NOTSUPPORTED},
      {29, INDEX_VIETNAMESE},       {30, INDEX_NOTSUPPORTED},  {31, INDEX_NOTSUPPORTED},
      // Outside the table: the settings mirror's "not held yet" and any other stray code.
      {32, INDEX_ENGLISH},          {255, INDEX_ENGLISH},      {0xFFFF, INDEX_ENGLISH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(LanguageColumn(c.code), c.column);
    EXPECT_EQ(get_text(LPMP_ALL, c.code), Slot(c.column, ENUM_LPMP_FIRST_SLOT + LPMP_ALL));
  }
  EXPECT_STREQ(get_text(LPMP_ALL, 28), get_text(LPMP_ALL, 1));
  EXPECT_STREQ(get_text(LPMP_ALL, 28), "ทั้งหมด");
}

TEST(TextTable, GroupsMapOntoTheirSlots) {
  EXPECT_EQ(get_text(LCAMERA_SHOOTING_MODE, 0), Slot(0, 104));
  EXPECT_EQ(get_text(LALBUM_VIEW, 0), Slot(0, 231));
  EXPECT_EQ(get_text(LDOC_OPEN, 0), Slot(0, 297));
  EXPECT_EQ(get_text(LSETTING_LIGHT, 0), Slot(0, 339));
  EXPECT_EQ(get_text(LOPT_SELECTED, 0), Slot(0, 396));
  EXPECT_EQ(get_text(LTV_NOW_ON_TITLE, 0), Slot(0, 602));
  for (UINT16 code : {0, 23, 26, 27, 28, 29, 0xFFFF}) {
    EXPECT_STREQ(get_text(LEND_PMP, code), "");
    EXPECT_STREQ(get_text(LEND_COMMON, code), "");
    EXPECT_STREQ(get_text(LEND_TV, code), "");
  }
}

TEST(TextTable, WideFormCountsCharactersNotBytes) {
  for (UINT16 code : {0, 23, 28, 29}) {
    const char* text = get_text(LDLG_DB_UPDATING, code);
    UNICHAR* wide = UTF8toUCS2_String(text);
    std::vector<char32_t> cps;
    ASSERT_TRUE(Utf8ToCodePoints(text, &cps));
    size_t n = 0;
    while (wide[n]) ++n;
    EXPECT_EQ(n, cps.size());
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(static_cast<char32_t>(wide[i]), cps[i]);
    delete[] wide;
  }
}

TEST(TextTable, TutorialTextsLeaveTheSpaceRunsWhereKeyPicturesGo) {
  // English leaves runs of three or more spaces; the other columns exactly four, the only run
  // length the Thai and Vietnamese look-up knows.
  struct Case {
    ENUM_LCommon id;
    std::vector<size_t> english;
  };
  const Case cases[] = {
      {LTUTORIAL_OPTIONS_MAINTEXT, {5}},
      {LTUTORIAL_JUMPMENU_MAINTEXT, {3, 3}},
      {LTUTORIAL_BACK_MAINTEXT, {5}},
  };
  auto runs = [](const std::string& s) {
    std::vector<size_t> out;
    static const std::regex kRun(" {2,}");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), kRun); it != std::sregex_iterator(); ++it)
      out.push_back(it->length());
    return out;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runs(get_text(c.id, LANGUAGE_ENGLISH)), c.english) << c.id;
    for (UINT16 code : {23, 26, 27, 28, 29})
      EXPECT_EQ(runs(get_text(c.id, code)), std::vector<size_t>(c.english.size(), 4)) << c.id << " " << code;
  }
}

TEST(TextTable, DebugPrintShowsEveryCharacter) {
  testing::internal::CaptureStdout();
  _print(u"A\u0E01");
  _print("B\xC3\xA9");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[Text]'A'(0x0041), '?'(0x0e01), [End]\n"
            "[Text]'B'(0x42), '?'(0xc3), '?'(0xa9), [End]\n");
}
