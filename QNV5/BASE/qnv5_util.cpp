// Small numeric and text helpers of the file system. Texts here are the 8-bit names of the
// device and partition layers; casing goes through the current code page.

#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"

t_int32 qnv5_is_power2(t_uint32 dwValue) {
  return dwValue != 0 && (dwValue & (dwValue - 1)) == 0 ? 1 : 0;
}

t_uint32 qnv5_log2(t_uint32 dwValue) {
  if (!qnv5_is_power2(dwValue)) return 4096;
  t_uint32 bits = 0;
  while (dwValue > 1) {
    dwValue >>= 1;
    ++bits;
  }
  return bits;
}

// Both divisions run in 64 bits so that a + b - 1 cannot wrap for sizes near 4 GB. A divisor
// of 0 gives 0 rather than stopping the processor.
t_uint32 qnv5_cdiv(t_uint32 dwA, t_uint32 dwB) {
  if (dwB == 0) return 0;
  return static_cast<t_uint32>((static_cast<t_uint64>(dwA) + dwB - 1) / dwB);
}

t_uint32 qnv5_cdiv_bits(t_uint32 dwA, t_uint32 dwB, t_uint32 dwShift) {
  return static_cast<t_uint32>((static_cast<t_uint64>(dwA) + dwB - 1) >> (dwShift & 63));
}

t_int32 qnv5_is_print(const t_uint8* pBytes, t_uint32 dwLength) {
  for (t_uint32 i = 0; i < dwLength; ++i) {
    if (pBytes[i] < 32 || pBytes[i] > 126) return 0;
  }
  return 1;
}

t_int32 qnv5_isalnum(t_uint8 c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "0x..." is hexadecimal, any other leading 0 octal, the rest decimal. Letters count as the
// digits 10 and up whatever the base: callers pass numbers they wrote themselves.
t_uint32 qnv5_atoi(const char* psText) {
  t_uint32 base = 10;
  if (psText[0] == '0' && (psText[1] == 'x' || psText[1] == 'X')) {
    base = 16;
    psText += 2;
  } else if (psText[0] == '0') {
    base = 8;
  }
  t_uint32 value = 0;
  for (; *psText != '\0'; ++psText) {
    const t_uint8 c = static_cast<t_uint8>(*psText);
    const t_uint32 digit = (c >= '0' && c <= '9') ? c - '0' : static_cast<t_uint32>((c | 0x20) - 87);
    value = value * base + digit;
  }
  return value;
}

char* qnv5_itoa(t_int32 dwValue, char* psText) {
  char digits[12];
  t_uint32 magnitude = dwValue < 0 ? 0u - static_cast<t_uint32>(dwValue) : static_cast<t_uint32>(dwValue);
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char* out = psText;
  if (dwValue < 0) *out++ = '-';
  while (n > 0) *out++ = digits[--n];
  *out = '\0';
  return psText;
}

void qnv5_bincpy(void* pDest, const void* pSrc, t_uint32 dwLength) {
  t_uint8* d = static_cast<t_uint8*>(pDest);
  const t_uint8* s = static_cast<const t_uint8*>(pSrc);
  for (t_uint32 i = 0; i < dwLength; ++i) d[i] = s[i];
}

t_int32 qnv5_stricmp(const char* psA, const char* psB) {
  for (;; ++psA, ++psB) {
    const t_uint32 a = qnv5_tolower(static_cast<t_uint8>(*psA));
    const t_uint32 b = qnv5_tolower(static_cast<t_uint8>(*psB));
    if (a != b) return 1;
    if (*psA == '\0') return 0;
  }
}

t_int32 qnv5_is_second_byte_in_mbs(const char* psText, t_uint32 dwIndex) {
  t_uint32 i = 0;
  while (i < dwIndex) {
    if (qnv5_isleadbyte(static_cast<t_uint8>(psText[i]), nullptr)) {
      if (i + 1 == dwIndex) return 1;
      i += 2;
    } else {
      ++i;
    }
  }
  return 0;
}

t_uint32 qnv5_tcssize(const t_char* psText) { return (qnv5_wcslen(psText) + 1) * 2; }
