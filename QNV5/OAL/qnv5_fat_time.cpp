// Packed FAT date-time words: what a directory entry stores and what t_stat reports. Dates
// count years from 1980 in 7 bits (up to 2107) and seconds in steps of two.

#include "QNV5/OAL/qnv5_oal.h"

void qnv5_fat_time_of(const struct tm* pTm, t_uint16* pwDate, t_uint16* pwTime) {
  // tm_year counts from 1900: 80 is 1980, the FAT epoch. Until the modem side has sent the
  // time the clock runs from 1970, which seven bits of years would wrap to 2098: anything the
  // format cannot hold is stamped with its nearest end instead.
  if (pTm->tm_year < 80) {
    *pwDate = 1 << 5 | 1;  // 1980-01-01 00:00:00
    *pwTime = 0;
    return;
  }
  if (pTm->tm_year > 80 + 127) {
    *pwDate = 127 << 9 | 12 << 5 | 31;  // 2107-12-31 23:59:58
    *pwTime = 23 << 11 | 59 << 5 | 29;
    return;
  }
  const t_uint32 years = static_cast<t_uint32>(pTm->tm_year - 80);
  *pwDate = static_cast<t_uint16>(years << 9 | static_cast<t_uint32>(pTm->tm_mon + 1) << 5 |
                                  static_cast<t_uint32>(pTm->tm_mday));
  *pwTime = static_cast<t_uint16>(static_cast<t_uint32>(pTm->tm_hour) << 11 |
                                  static_cast<t_uint32>(pTm->tm_min) << 5 |
                                  static_cast<t_uint32>(pTm->tm_sec / 2));
}

struct tm qnv5_parse_time(t_uint32 dwPacked) {
  struct tm t = {};
  t.tm_year = static_cast<int>((dwPacked >> 25) + 1980);
  t.tm_mon = static_cast<int>((dwPacked >> 21) & 15);
  t.tm_mday = static_cast<int>((dwPacked >> 16) & 31);
  t.tm_hour = static_cast<int>((dwPacked >> 11) & 31);
  t.tm_min = static_cast<int>((dwPacked >> 5) & 63);
  t.tm_sec = static_cast<int>((dwPacked & 31) * 2);
  return t;
}
