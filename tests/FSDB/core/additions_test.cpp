// What the database adds beside the engine: "%W" in the formatter, the UTF-8 to UCS-2
// conversion, dates and their arithmetic (judged by the sqlite3 tool's julianday(), date() and
// strftime()) and the library's sort order.

#include <sqlite3.h>

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "FSDB/core/fsdb_core.h"
#include "FSDB/port/fsdb_alloc.h"
#include "fsdb_fixture.h"

namespace {

using namespace fsdbtest;

std::string Hex(const char* s) {
  std::ostringstream o;
  for (const char* p = s; *p != 0; ++p) o << std::hex << (static_cast<unsigned>(*p) & 0xFF) << ' ';
  return o.str();
}

std::string Format(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  char* text = fsdb_vmprintf(format, ap);
  va_end(ap);
  std::string out = text == nullptr ? "<null>" : text;
  sqlite3_free(text);
  return out;
}

TEST(FsdbFormat, WideTextsGoInAsUtf8WithQuotesDoubled) {
  EXPECT_EQ(Format("INSERT INTO t VALUES('%W');", u"O'Neil"), "INSERT INTO t VALUES('O''Neil');");
  EXPECT_EQ(Format("'%W'", nullptr), "''") << "a null text is empty";
  EXPECT_EQ(Hex(Format("%W", u"\u00e9").c_str()), "c3 a9 ");
  EXPECT_EQ(Hex(Format("%w", u"\u4e2d").c_str()), "e4 b8 ad ");
  // Everything else is the engine's: %q doubles quotes, %Q quotes or gives NULL, and the
  // engine's own %w (double quotes) never sees our texts.
  EXPECT_EQ(Format("%d|%5s|%-3d|%q|%Q|%Q|%%|%lld|%.2f|%x", 42, "ab", 7, "it's", "x", nullptr, 1LL << 40, 1.5, 255),
            "42|   ab|7  |it''s|'x'|NULL|%|1099511627776|1.50|ff");
  EXPECT_EQ(Format("%8W|%.2W|%*d", u"ab", u"abcd", 4, 9), "      ab|ab|   9");

  char16_t out[8] = {u'x', u'x', 0};
  fsdbUTF8toUCS2(out, "\xC3");
  EXPECT_EQ(std::u16string(out), u"") << "a sequence cut short ends the text";
  fsdbUTF8toUCS2(out, "a\xC3\xA9\xE4\xB8\xAD");
  EXPECT_EQ(std::u16string(out), u"a\u00e9\u4e2d");
  EXPECT_EQ(fsdb_Ucs2utf8_strlen(u"a\u00e9\u4e2d"), 6u);
}

TEST(FsdbDates, JulianDaysAndMonthArithmeticAgreeWithTheSqliteTool) {
  struct Case {
    const char* text;
    DATEVALUE_TYPE type;
    int amount;
    const char* modifier;  // the same shift for the sqlite3 tool
  };
  const Case kCases[] = {
      {"2023-01-31", DATEVALUE_MONTH, 1, "+1 month"},   // 3 March
      {"2024-01-31", DATEVALUE_MONTH, 1, "+1 month"},   // 2 March in a leap year
      {"2023-11-30", DATEVALUE_MONTH, 3, "+3 month"},   {"2023-03-31", DATEVALUE_MONTH, -1, "-1 month"},
      {"2024-05-15 08:30:00", DATEVALUE_MONTH, -17, "-17 month"},
      {"2024-02-29", DATEVALUE_YEAR, 1, "+1 year"},     {"2023-12-31", DATEVALUE_DAY, 1, "+1 day"},
      {"1999-12-31 23:59:59", DATEVALUE_SECOND, 1, "+1 second"},
      {"2000-02-28 12:00:00", DATEVALUE_HOUR, 36, "+36 hour"},
      {"1970-01-01", DATEVALUE_WEEK, 3, "+21 day"},     {"13:05:09", DATEVALUE_MINUTE, 55, "+55 minute"},
  };
  std::string script;
  for (const Case& c : kCases) {
    script += std::string("SELECT printf('%.6f', julianday('") + c.text + "')), strftime('%w', '" + c.text +
              "'), datetime('" + c.text + "', '" + c.modifier + "');\n";
  }
  const testsupport::TempDir tmp;
  const std::string path = tmp / "dates.sql";
  FILE* f = std::fopen(path.c_str(), "w");
  std::fputs(script.c_str(), f);
  std::fclose(f);
  std::istringstream expected(run("sqlite3 -separator ' ' :memory: < '" + path + "'"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.modifier);
    double jd = 0;
    int weekday = -1;
    std::string date, time;
    expected >> jd >> weekday >> date >> time;
    fsdbDateTime d{};
    ASSERT_EQ(fsdbStrToDateTime(c.text, &d), 0);
    EXPECT_NEAR(d.rJD, jd, 1e-6);
    EXPECT_EQ(d.weekday, weekday);
    fsdbDateTimeCompute(&d, c.type, c.amount);
    char mine[32];
    std::snprintf(mine, sizeof mine, "%04d-%02d-%02d %02d:%02d:%02d", d.Y, d.M, d.D, d.h, d.m, static_cast<int>(d.s));
    EXPECT_EQ(std::string(mine), date + " " + time);
  }
  fsdbDateTime d{};
  EXPECT_EQ(fsdbStrToDate(nullptr, &d), 202);
  EXPECT_EQ(fsdbStrToDate("2024-13-01", &d), 202);
  EXPECT_EQ(fsdbStrToDate("yesterday", &d), 202);
}

TEST_F(FsdbTest, TheLibraryOrderPutsLettersWithoutCaseBeforeDigitsAndEmptyLast) {
  EXPECT_LT(fsdb_cmp("apple", "Banana"), 0);
  EXPECT_LT(fsdb_cmp("Zebra", "1984"), 0);
  EXPECT_GT(fsdb_cmp("", "a"), 0);
  EXPECT_EQ(fsdb_cmp("", ""), 0);
  EXPECT_LT(fsdb_cmp("ABC", "abc"), 0) << "a tie is broken bytewise";
  RunDb([&] {
    Sql("CREATE TABLE t(name);");
    Sql("INSERT INTO t VALUES('beta'); INSERT INTO t VALUES('2 Alpha'); INSERT INTO t VALUES('Alpha');"
        "INSERT INTO t VALUES(''); INSERT INTO t VALUES('_x');");
    EXPECT_EQ(Sql("SELECT name FROM t ORDER BY name COLLATE fsdb_cmp;"),
              (Rows{{"Alpha"}, {"beta"}, {"2 Alpha"}, {"_x"}, {""}}));
  });
}

}  // namespace
