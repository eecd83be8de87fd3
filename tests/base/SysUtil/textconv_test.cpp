// UCS-2 <-> UTF-8 conversions: sizes, the bounded forms' cut and fill, the lenient decoding
// and the refusal of overlong forms, snwprintf's truncation and count, narrowing.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SysUtil/string_util.h"
#include "SysUtil/textconv.h"

namespace {

std::vector<unsigned char> Bytes(const char* s, size_t n) {
  return std::vector<unsigned char>(s, s + n);
}

TEST(TextConv, EncodesEachUnitByItsRange) {
  struct Case { const char* name; std::u16string text; std::vector<unsigned char> utf8; };
  const Case kCases[] = {
      {"empty", u"", {}},
      {"ascii", u"a/.", {'a', '/', '.'}},
      {"last one-byte", u"\u007F", {0x7F}},
      {"first two-byte", u"\u0080", {0xC2, 0x80}},
      {"e acute", u"\u00E9", {0xC3, 0xA9}},
      {"last two-byte", u"\u07FF", {0xDF, 0xBF}},
      {"first three-byte", u"\u0800", {0xE0, 0xA0, 0x80}},
      {"cjk", u"\u4E2D", {0xE4, 0xB8, 0xAD}},
      {"last unit", u"\uFFFF", {0xEF, 0xBF, 0xBF}},
      // Surrogates are units of their own: each becomes three bytes, never a pair's four.
      {"surrogate pair", std::u16string{0xD83D, 0xDE00}, {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uni2utf8_strlen(c.text.c_str()), static_cast<int>(c.utf8.size()));
    EXPECT_EQ(UCS2toUTF8_Strlen(c.text.c_str()), static_cast<int>(c.utf8.size()));
    std::vector<char> out(c.utf8.size() + 1, 'x');
    make_utf8_string(out.data(), c.text.c_str());
    EXPECT_EQ(Bytes(out.data(), c.utf8.size()), c.utf8);
    EXPECT_EQ(out.back(), 0);
  }
}

TEST(TextConv, BoundedEncodingCutsAtACharacterAndFillsTheRest) {
  struct Case { const char* name; std::u16string text; int capacity; std::vector<unsigned char> out; };
  const Case kCases[] = {
      {"two letters into eight", u"ab", 8, {0x61, 0x62, 0, 0, 0, 0, 0, 0}},
      {"two-byte char does not fit with its terminator", u"\u00E9", 2, {0, 0}},
      {"two-byte char fits", u"\u00E9", 3, {0xC3, 0xA9, 0}},
      {"stops at the first that does not fit", u"a\u4E2Db", 4, {0x61, 0, 0, 0}},
      {"exact fit", u"abc", 4, {0x61, 0x62, 0x63, 0}},
      {"one byte of room holds only the terminator", u"a", 1, {0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<char> out(c.capacity, 'x');
    EXPECT_EQ(UCS2toUTF8(out.data(), c.capacity, c.text.c_str()), out.data());
    EXPECT_EQ(Bytes(out.data(), out.size()), c.out);
  }
}

TEST(TextConv, DecodesLenientlyButNeverAnOverlongForm) {
  struct Case { const char* name; std::string utf8; std::u16string text; };
  const Case kCases[] = {
      {"ascii", "a/b", u"a/b"},
      {"e acute", "\xC3\xA9", u"\u00E9"},
      {"cjk", "\xE4\xB8\xAD", u"\u4E2D"},
      {"cut short by the terminator", "\xE4\xB8", u""},
      {"two-byte cut short", "a\xC3", u"a"},
      {"continuation bytes are not checked", "\xC3\x29", u"\u00E9"},
      // Overlong forms would smuggle "." and "/" past checks made on the UTF-8 bytes.
      {"overlong dot", "\xC0\xAE", u"\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD"},
      {"overlong dot-dot-slash", "\xC0\xAE\xC0\xAE\xC0\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"three-byte overlong slash", "\xE0\x80\xAF", u"\uFFFD"},
      {"three-byte overlong of a two-byte value", "\xE0\x9F\xBF", u"\uFFFD"},
      {"lone continuation byte as a lead", "\x80\xAE", u"\uFFFD"},
      {"smallest real two-byte", "\xC2\x80", u"\u0080"},
      {"smallest real three-byte", "\xE0\xA0\x80", u"\u0800"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UTF8toUCS2_Strlen(c.utf8.c_str()), static_cast<int>(c.text.size()));
    std::vector<char16_t> out(c.text.size() + 1, u'x');
    make_unicode_string(out.data(), c.utf8.c_str());
    EXPECT_EQ(std::u16string(out.data()), c.text);
  }
}

TEST(TextConv, BoundedDecodingKeepsOneUnitForTheTerminator) {
  char16_t out[4] = {u'x', u'x', u'x', u'x'};
  UTF8toUCS2(out, 4, "abcdef");
  EXPECT_EQ(std::u16string(out, 4), (std::u16string{u'a', u'b', u'c', 0}));
  char16_t wide[5] = {u'x', u'x', u'x', u'x', u'x'};
  UTF8toUCS2(wide, 5, "\xE4\xB8\xAD");
  EXPECT_EQ(std::u16string(wide, 5), (std::u16string{0x4E2D, 0, 0, 0, 0}));
}

TEST(TextConv, RoundTripsEveryUnitOutsideTheSurrogates) {
  for (unsigned u = 1; u <= 0xFFFF; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const char16_t in[2] = {static_cast<char16_t>(u), 0};
    char utf8[4];
    make_utf8_string(utf8, in);
    char16_t back[2];
    make_unicode_string(back, utf8);
    ASSERT_EQ(back[0], in[0]) << std::hex << u;
  }
}

TEST(TextConv, SnwprintfTruncatesAndAnswersTheFullLength) {
  char16_t out[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(snwprintf(out, 4, u"%s", "abcde"), 5);
  EXPECT_EQ(std::u16string(out, 4), (std::u16string{u'a', u'b', u'c', 0}));

  char16_t full[32];
  EXPECT_EQ(snwprintf(full, 32, u"\u00E9%d-%s", 42, "\xE4\xB8\xAD"), 5);
  EXPECT_EQ(std::u16string(full), u"\u00E942-\u4E2D");

  char16_t untouched = u'x';
  EXPECT_EQ(snwprintf(&untouched, 0, u"abc"), 0);
  EXPECT_EQ(untouched, u'x');
}

TEST(StringUtil, NarrowsAndLowersWithTheClassicLocale) {
  EXPECT_EQ(StringUtil::narrow(u"/a/\u4E2D.mp3"), "/a/^.mp3");
  EXPECT_EQ(StringUtil::narrow(u"caf\u00E9"), "caf^");
  std::string ext = "JPG.Png\xC9";
  StringUtil::tolower(ext);
  EXPECT_EQ(ext, "jpg.png\xC9");
}

}  // namespace
