// Dates of the library's texts ("2024-01-31", "13:05:00", "2024-01-31 13:05:00") and their
// arithmetic, on the Julian day number as the engine's date functions count it, so that a
// date shifted here agrees with what julianday() and date() give in SQL.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "FSDB/core/fsdb_core.h"
#include "FSDB/port/fsdb.h"

namespace {

// Reads exactly `digits` digits into *out.
bool Digits(const char** p, int digits, int* out) {
  int v = 0;
  for (int i = 0; i < digits; ++i) {
    const char c = (*p)[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *p += digits;
  *out = v;
  return true;
}

void SkipBlanks(const char** p) {
  while (**p == ' ' || **p == '\t') ++*p;
}

// HH:MM[:SS[.fff]]
bool ParseHMS(const char** p, fsdbDateTime* d) {
  int h, m, s = 0;
  const char* q = *p;
  if (!Digits(&q, 2, &h) || *q != ':') return false;
  ++q;
  if (!Digits(&q, 2, &m) || h > 24 || m > 59) return false;
  double frac = 0;
  if (*q == ':') {
    ++q;
    if (!Digits(&q, 2, &s) || s > 59) return false;
    if (*q == '.' && q[1] >= '0' && q[1] <= '9') {
      double scale = 0.1;
      for (++q; *q >= '0' && *q <= '9'; ++q, scale /= 10) frac += (*q - '0') * scale;
    }
  }
  d->h = h;
  d->m = m;
  d->s = s + frac;
  d->validHMS = true;
  *p = q;
  return true;
}

// YYYY-MM-DD, optionally followed by a blank or "T" and a time.
bool ParseYMD(const char** p, fsdbDateTime* d) {
  int y, mo, da;
  const char* q = *p;
  if (!Digits(&q, 4, &y) || *q != '-') return false;
  ++q;
  if (!Digits(&q, 2, &mo) || *q != '-') return false;
  ++q;
  if (!Digits(&q, 2, &da) || mo < 1 || mo > 12 || da < 1 || da > 31) return false;
  d->Y = y;
  d->M = mo;
  d->D = da;
  d->validYMD = true;
  while (*q == 'T' || *q == ' ') ++q;
  if (*q != 0 && !ParseHMS(&q, d)) return false;
  *p = q;
  return true;
}

// A text in one of the forms the engine's date functions accept: a date, a date and time, a
// time alone (on 2000-01-01), or a Julian day number.
bool Parse(const char* text, fsdbDateTime* d) {
  std::memset(d, 0, sizeof *d);
  if (text == nullptr) return false;
  const char* p = text;
  SkipBlanks(&p);
  bool ok = ParseYMD(&p, d);
  if (!ok) {
    std::memset(d, 0, sizeof *d);
    ok = ParseHMS(&p, d);
    if (ok) {
      d->Y = 2000;
      d->M = 1;
      d->D = 1;
    }
  }
  if (!ok) {
    char* end = nullptr;
    const double jd = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
    d->rJD = jd;
    d->validJD = true;
  }
  SkipBlanks(&p);
  if (*p != 0) {
    std::memset(d, 0, sizeof *d);
    return false;
  }
  if (!d->validJD) fsdbComputeJD(d);
  fsdbComputeYMDHMS(d);
  return true;
}

int64_t Millis(double jd) { return std::llround(jd * 86400000.0); }

}  // namespace

void fsdbComputeJD(fsdbDateTime* p) {
  int Y = p->validYMD ? p->Y : 2000;
  int M = p->validYMD ? p->M : 1;
  const int D = p->validYMD ? p->D : 1;
  if (M <= 2) {
    --Y;
    M += 12;
  }
  const int A = Y / 100;
  const int B = 2 - A + (A / 4);
  const int X1 = 36525 * (Y + 4716) / 100;
  const int X2 = 306001 * (M + 1) / 10000;
  double jd = X1 + X2 + D + B - 1524.5;
  if (p->validHMS) jd += (p->h * 3600.0 + p->m * 60.0 + p->s) / 86400.0;
  p->rJD = jd;
  p->validJD = true;
}

void fsdbComputeYMDHMS(fsdbDateTime* p) {
  const int64_t ms = Millis(p->rJD);
  const int Z = static_cast<int>((ms + 43200000) / 86400000);
  int A = static_cast<int>((Z - 1867216.25) / 36524.25);
  A = Z + 1 + A - (A / 4);
  const int B = A + 1524;
  const int C = static_cast<int>((B - 122.1) / 365.25);
  const int D = (36525 * (C & 32767)) / 100;
  const int E = static_cast<int>((B - D) / 30.6001);
  const int X1 = static_cast<int>(30.6001 * E);
  p->D = B - D - X1;
  p->M = E < 14 ? E - 1 : E - 13;
  p->Y = p->M > 2 ? C - 4716 : C - 4715;
  int dayMs = static_cast<int>((ms + 43200000) % 86400000);
  p->h = dayMs / 3600000;
  dayMs -= p->h * 3600000;
  p->m = dayMs / 60000;
  p->s = (dayMs - p->m * 60000) / 1000.0;
  p->weekday = static_cast<int>(static_cast<int64_t>(p->rJD + 1.5) % 7);
  p->validYMD = p->validHMS = true;
}

int fsdbStrToDate(const char* text, fsdbDateTime* p) { return Parse(text, p) ? 0 : FSDB_INVALID_VALUE; }
int fsdbStrToTime(const char* text, fsdbDateTime* p) { return Parse(text, p) ? 0 : FSDB_INVALID_VALUE; }
int fsdbStrToDateTime(const char* text, fsdbDateTime* p) { return Parse(text, p) ? 0 : FSDB_INVALID_VALUE; }

void fsdbDateTimeCompute(fsdbDateTime* p, DATEVALUE_TYPE type, double amount) {
  switch (type) {
    case DATEVALUE_SECOND: p->rJD += amount / 86400.0; break;
    case DATEVALUE_MINUTE: p->rJD += amount / 1440.0; break;
    case DATEVALUE_HOUR: p->rJD += amount / 24.0; break;
    case DATEVALUE_DAY: p->rJD += amount; break;
    case DATEVALUE_WEEK: p->rJD += amount * 7; break;
    case DATEVALUE_MONTH: {
      fsdbComputeYMDHMS(p);
      p->M += static_cast<int>(amount);
      // Whole years carry into the year, a month below 1 borrowing downwards; a day beyond the
      // new month's end runs into the next month through the Julian day.
      const int years = p->M > 0 ? (p->M - 1) / 12 : (p->M - 12) / 12;
      p->Y += years;
      p->M -= years * 12;
      fsdbComputeJD(p);
      break;
    }
    case DATEVALUE_YEAR:
      fsdbComputeYMDHMS(p);
      p->Y += static_cast<int>(amount);
      fsdbComputeJD(p);
      break;
    default: return;
  }
  fsdbComputeYMDHMS(p);
}
