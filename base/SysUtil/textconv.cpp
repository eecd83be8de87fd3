// Text conversions between UCS-2 and UTF-8. Every function here is re-entrant; only snwprintf
// takes heap memory, for its two work buffers.

#include "SysUtil/textconv.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Bytes one UCS-2 unit takes in UTF-8.
int utf8_size(UNICHAR c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  return 3;
}

// Writes the UTF-8 form of c at out; returns the bytes written.
int put_utf8(char* out, UNICHAR c) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

// Decodes the character at p into *out and advances p past it. Answers false at the terminator
// and for a sequence the terminator cuts short; the conversion ends there in both cases.
// A lead byte of 0xE0 or above starts three bytes, any other byte from 0x80 two; continuation
// bytes are taken as they come, but a value that a shorter form could have carried is refused:
// the phone checks names for "." and "/" on their UTF-8 bytes, and an overlong form must not
// turn into one of them afterwards.
bool take_utf8(const unsigned char*& p, UNICHAR* out) {
  const unsigned lead = p[0];
  if (lead == 0) return false;
  if (lead < 0x80) {
    *out = static_cast<UNICHAR>(lead);
    p += 1;
    return true;
  }
  if (lead >= 0xE0) {
    if (p[1] == 0 || p[2] == 0) return false;
    const unsigned v = ((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    *out = v < 0x800 ? kReplacementChar : static_cast<UNICHAR>(v);
    p += 3;
    return true;
  }
  if (p[1] == 0) return false;
  const unsigned v = ((lead & 0x1F) << 6) | (p[1] & 0x3F);
  *out = v < 0x80 ? kReplacementChar : static_cast<UNICHAR>(v);
  p += 2;
  return true;
}

}  // namespace

int uni2utf8_strlen(const UNICHAR* text) {
  int n = 0;
  for (; *text; ++text) n += utf8_size(*text);
  return n;
}

int UCS2toUTF8_Strlen(const UNICHAR* text) { return uni2utf8_strlen(text); }

void make_utf8_string(char* target, const UNICHAR* text) {
  for (; *text; ++text) target += put_utf8(target, *text);
  *target = 0;
}

char* UCS2toUTF8(char* target, int capacity, const UNICHAR* text) {
  if (capacity <= 0) return target;
  int used = 0;
  // A character goes in only with its terminator behind it, so a cut never splits a sequence.
  for (; *text && used + utf8_size(*text) < capacity; ++text) used += put_utf8(target + used, *text);
  for (int i = used; i < capacity; ++i) target[i] = 0;
  return target;
}

int UTF8toUCS2_Strlen(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  UNICHAR c;
  int n = 0;
  while (take_utf8(p, &c)) ++n;
  return n;
}

void make_unicode_string(UNICHAR* target, const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (take_utf8(p, target)) ++target;
  *target = 0;
}

UNICHAR* UTF8toUCS2(UNICHAR* target, int capacity, const char* text) {
  if (capacity <= 0) return target;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int used = 0;
  while (capacity - used > 1 && take_utf8(p, target + used)) ++used;
  for (int i = used; i < capacity; ++i) target[i] = 0;
  return target;
}

int snwprintf(UNICHAR* target, int capacity, const UNICHAR* format, ...) {
  if (capacity <= 0) return 0;
  std::vector<char> fmt(static_cast<size_t>(UCS2toUTF8_Strlen(format)) + 1);
  make_utf8_string(fmt.data(), format);
  // Three bytes per unit is the most UTF-8 a target of this size can take back.
  std::vector<char> work(static_cast<size_t>(capacity) * 3);
  va_list args;
  va_start(args, format);
  std::vsnprintf(work.data(), work.size(), fmt.data(), args);
  va_end(args);
  UTF8toUCS2(target, capacity, work.data());
  return UTF8toUCS2_Strlen(work.data());
}
