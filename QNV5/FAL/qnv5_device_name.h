// Device names: "/dev/" and a medium's name ("/dev/mmc"), with a partition number for a
// logical device ("/dev/mmc1"). Names live in fixed fields of 20 characters that a name of 20
// characters fills without a terminator, so every helper here stops at the field's end.

#pragma once

#include "QNV5/API/qnv5_types.h"

namespace qnv5name {

inline bool is_digit(t_char c) { return c >= u'0' && c <= u'9'; }

inline t_uint32 length(const t_char* psName, t_uint32 dwMax = QNV5_DEVICE_NAME_LENGTH) {
  t_uint32 n = 0;
  while (n < dwMax && psName[n] != 0) ++n;
  return n;
}

inline t_char lower(t_char c) { return (c >= u'A' && c <= u'Z') ? static_cast<t_char>(c + 32) : c; }

// Equal ignoring ASCII case over the first `dwLength` characters of both.
inline bool same(const t_char* psA, const t_char* psB, t_uint32 dwLength) {
  for (t_uint32 i = 0; i < dwLength; ++i) {
    if (lower(psA[i]) != lower(psB[i])) return false;
  }
  return true;
}

inline bool begins_with_dev(const t_char* psName, t_uint32 dwLength) {
  return dwLength >= 5 && same(psName, u"/dev/", 5);
}

// Characters before the trailing digits.
inline t_uint32 without_digits(const t_char* psName, t_uint32 dwLength) {
  while (dwLength > 0 && is_digit(psName[dwLength - 1])) --dwLength;
  return dwLength;
}

// The value of the trailing digits, or -1 when there are none (or too many to be a number).
inline t_int32 trailing_number(const t_char* psName, t_uint32 dwLength) {
  const t_uint32 first = without_digits(psName, dwLength);
  if (first == dwLength || dwLength - first > 9) return -1;
  t_int32 value = 0;
  for (t_uint32 i = first; i < dwLength; ++i) value = value * 10 + (psName[i] - u'0');
  return value;
}

// The logical device's name: the physical name and the partition number in decimal.
inline void logical(const t_char* psPhysical, t_int32 dwPN, t_char* psOut) {
  t_uint32 n = length(psPhysical);
  for (t_uint32 i = 0; i < n; ++i) psOut[i] = psPhysical[i];
  t_char digits[10];
  t_uint32 d = 0;
  do {
    digits[d++] = static_cast<t_char>(u'0' + dwPN % 10);
    dwPN /= 10;
  } while (dwPN > 0 && d < 10);
  while (d > 0 && n < QNV5_DEVICE_NAME_LENGTH) psOut[n++] = digits[--d];
  if (n < QNV5_DEVICE_NAME_LENGTH) psOut[n] = 0;
}

}  // namespace qnv5name
