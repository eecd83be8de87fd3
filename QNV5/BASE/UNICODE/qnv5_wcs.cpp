// Wide-string helpers of the file system: its own, because the C library's wide strings are
// 32-bit here and the names the file system handles are UCS-2.
//
// Names are often taken straight out of directory entries and sector buffers at odd
// addresses, so every character is loaded and stored byte-wise.

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"

#include <cstring>

namespace {

t_char load(const t_char* p, t_uint32 i) {
  t_char c;
  std::memcpy(&c, reinterpret_cast<const t_uint8*>(p) + 2 * static_cast<size_t>(i), sizeof c);
  return c;
}

void store(t_char* p, t_uint32 i, t_char c) {
  std::memcpy(reinterpret_cast<t_uint8*>(p) + 2 * static_cast<size_t>(i), &c, sizeof c);
}

}  // namespace

t_uint32 qnv5_wcslen(const t_char* pws) {
  t_uint32 n = 0;
  while (load(pws, n) != 0) ++n;
  return n;
}

t_char* qnv5_wcscpy(t_char* pwsDest, const t_char* pwsSrc) {
  t_uint32 i = 0;
  t_char c;
  do {
    c = load(pwsSrc, i);
    store(pwsDest, i, c);
    ++i;
  } while (c != 0);
  return pwsDest;
}

t_char* qnv5_wcsncpy(t_char* pwsDest, const t_char* pwsSrc, t_uint32 dwCount) {
  t_uint32 i = 0;
  for (; i < dwCount; ++i) {
    const t_char c = load(pwsSrc, i);
    if (c == 0) break;
    store(pwsDest, i, c);
  }
  for (; i < dwCount; ++i) store(pwsDest, i, 0);
  return pwsDest;
}

t_char* qnv5_wcscat(t_char* pwsDest, const t_char* pwsSrc) {
  qnv5_wcscpy(reinterpret_cast<t_char*>(reinterpret_cast<t_uint8*>(pwsDest) + 2 * static_cast<size_t>(qnv5_wcslen(pwsDest))),
              pwsSrc);
  return pwsDest;
}

t_char* qnv5_wcschr(const t_char* pws, t_char wc) {
  for (t_uint32 i = 0;; ++i) {
    const t_char c = load(pws, i);
    if (c == wc) {
      return reinterpret_cast<t_char*>(const_cast<t_uint8*>(reinterpret_cast<const t_uint8*>(pws)) + 2 * static_cast<size_t>(i));
    }
    if (c == 0) return nullptr;
  }
}

t_int32 qnv5_wcsncmp(const t_char* pwsA, const t_char* pwsB, t_uint32 dwCount) {
  for (t_uint32 i = 0; i < dwCount; ++i) {
    const t_char a = load(pwsA, i), b = load(pwsB, i);
    if (a != b) return static_cast<t_int32>(a) - static_cast<t_int32>(b);
    if (a == 0) return 0;
  }
  return 0;
}

t_int32 qnv5_wcscmp(const t_char* pwsA, const t_char* pwsB) {
  return qnv5_wcsncmp(pwsA, pwsB, 0xFFFFFFFFu);
}

t_int32 qnv5_wcsicmp(const t_char* pwsA, const t_char* pwsB) {
  for (t_uint32 i = 0;; ++i) {
    t_char a = load(pwsA, i), b = load(pwsB, i);
    if (a != b) {
      a = qnv5_towlower(a);
      b = qnv5_towlower(b);
      if (a != b) return static_cast<t_int32>(a) - static_cast<t_int32>(b);
    }
    if (a == 0) return 0;
  }
}

// The decimal digits of Unicode's scripts: each block's zero, its nine successors follow.
t_int32 _wchartodigit(t_char wc) {
  static constexpr t_char kZeros[] = {0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66,
                                      0x0AE6, 0x0B66, 0x0C66, 0x0CE6, 0x0D66, 0x0E50,
                                      0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};
  for (t_char zero : kZeros) {
    if (wc >= zero && wc < zero + 10) return wc - zero;
  }
  return -1;
}

t_int32 qnv5_wtoi(const t_char* pws) {
  t_uint32 i = 0;
  while (qnv5_iswctype(load(pws, i), QNV5_CT_SPACE)) ++i;
  const t_char sign = load(pws, i);
  if (sign == u'+' || sign == u'-') ++i;
  t_uint32 value = 0;
  for (t_int32 digit; (digit = _wchartodigit(load(pws, i))) >= 0; ++i) {
    value = value * 10 + static_cast<t_uint32>(digit);
  }
  return static_cast<t_int32>(sign == u'-' ? 0u - value : value);
}

t_char* qnv5_itow(t_int32 dwValue, t_char* pwsOut) {
  t_char digits[12];
  t_uint32 magnitude = dwValue < 0 ? 0u - static_cast<t_uint32>(dwValue) : static_cast<t_uint32>(dwValue);
  t_uint32 n = 0;
  do {
    digits[n++] = static_cast<t_char>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  t_uint32 i = 0;
  if (dwValue < 0) store(pwsOut, i++, u'-');
  while (n > 0) store(pwsOut, i++, digits[--n]);
  store(pwsOut, i, 0);
  return pwsOut;
}
