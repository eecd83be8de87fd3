// Packed FAT date-time words, both ways.

#include <gtest/gtest.h>

#include "QNV5/OAL/qnv5_oal.h"

namespace {

struct tm calendar(int year, int month, int day, int hour, int minute, int second) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(FatTime, EncodesCalendarTimes) {
  struct Case { const char* name; struct tm when; t_uint16 date; t_uint16 time; };
  const Case cases[] = {
      {"2007-03-05 14:07:09", calendar(2007, 3, 5, 14, 7, 9), 0x3665, 0x70E4},
      {"the FAT epoch", calendar(1980, 1, 1, 0, 0, 0), 0x0021, 0x0000},
      {"the last second it holds", calendar(2107, 12, 31, 23, 59, 59), 0xFF9F, 0xBF7D},
      {"seconds round down to even", calendar(2000, 2, 29, 12, 30, 1), 0x285D, 0x63C0},
      // A clock not yet set by the modem side must not wrap into the next century.
      {"before the epoch is the epoch", calendar(1970, 1, 1, 0, 0, 5), 0x0021, 0x0000},
      {"after the last year is the last second", calendar(2150, 6, 1, 1, 2, 3), 0xFF9F, 0xBF7D},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t_uint16 date = 0, time = 0;
    qnv5_fat_time_of(&c.when, &date, &time);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
  }
}

TEST(FatTime, ParsesToFullYearsAndMonthsFromOne) {
  const struct tm t = qnv5_parse_time(0x366570E4);
  EXPECT_EQ(t.tm_year, 2007);
  EXPECT_EQ(t.tm_mon, 3);
  EXPECT_EQ(t.tm_mday, 5);
  EXPECT_EQ(t.tm_hour, 14);
  EXPECT_EQ(t.tm_min, 7);
  EXPECT_EQ(t.tm_sec, 8);
  EXPECT_EQ(t.tm_wday, 0);
  EXPECT_EQ(t.tm_yday, 0);
  const struct tm last = qnv5_parse_time(0xFF9FBF7D);
  EXPECT_EQ(last.tm_year, 2107);
  EXPECT_EQ(last.tm_sec, 58);
}

TEST(FatTime, EveryEncodedTimeParsesBack) {
  for (int year : {1980, 1999, 2038, 2107}) {
    for (int month = 1; month <= 12; ++month) {
      const struct tm when = calendar(year, month, 28, 23, 59, 58);
      t_uint16 date, time;
      qnv5_fat_time_of(&when, &date, &time);
      const struct tm back = qnv5_parse_time(static_cast<t_uint32>(date) << 16 | time);
      ASSERT_EQ(back.tm_year, year);
      ASSERT_EQ(back.tm_mon, month);
      ASSERT_EQ(back.tm_mday, 28);
      ASSERT_EQ(back.tm_sec, 58);
    }
  }
}

}  // namespace
