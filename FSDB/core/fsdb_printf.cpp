// The formatter's front end. The table classes write their SQL with "%W" (a UCS-2 text inserted
// as UTF-8 with single quotes doubled, no quotes around it). The engine's formatter has no such
// conversion, and its own "%w" means something else (double quotes doubled), so this front end
// converts "%w"/"%W" itself and hands every other conversion, one at a time, to the engine's.

#include <sqlite3.h>

#include <cstring>
#include <string>

#include "FSDB/core/fsdb_core.h"

uint32_t fsdb_Ucs2utf8_strlen(const char16_t* text) {
  uint32_t n = 0;
  for (; text != nullptr && *text != 0; ++text) n += *text < 0x80 ? 1 : *text < 0x800 ? 2 : 3;
  return n;
}

// Each 16-bit unit on its own: surrogates are not paired.
char* FSDB_UCS2toUTF8(char* out, const char16_t* text) {
  char* p = out;
  for (; text != nullptr && *text != 0; ++text) {
    const unsigned c = *text;
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | (c >> 6));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *p++ = static_cast<char>(0xE0 | (c >> 12));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  *p = 0;
  return out;
}

// A sequence cut short by the end of the text ends the conversion; continuation bytes are not
// checked.
void fsdbUTF8toUCS2(char16_t* out, const char* text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (s != nullptr && *s != 0) {
    const unsigned b0 = *s;
    if (b0 < 0x80) {
      *out++ = static_cast<char16_t>(b0);
      ++s;
    } else if ((b0 & 0xE0) == 0xE0) {
      if (s[1] == 0 || s[2] == 0) break;
      *out++ = static_cast<char16_t>((b0 << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu));
      s += 3;
    } else {
      if (s[1] == 0) break;
      *out++ = static_cast<char16_t>(((b0 & 0x1Fu) << 6) | (s[1] & 0x3Fu));
      s += 2;
    }
  }
  *out = 0;
}

namespace {

// The wide text as UTF-8 with single quotes doubled; "(NULL)" when memory ran out.
void AppendWide(sqlite3_str* out, const std::string& conversion, const char16_t* text) {
  char* utf8 = static_cast<char*>(sqlite3_malloc(static_cast<int>(fsdb_Ucs2utf8_strlen(text) + 1)));
  if (utf8 == nullptr) {
    sqlite3_str_appendf(out, (conversion + "s").c_str(), "(NULL)");
    return;
  }
  FSDB_UCS2toUTF8(utf8, text);
  std::string escaped;
  for (const char* p = utf8; *p != 0; ++p) {
    escaped += *p;
    if (*p == '\'') escaped += '\'';
  }
  sqlite3_free(utf8);
  sqlite3_str_appendf(out, (conversion + "s").c_str(), escaped.c_str());
}

}  // namespace

char* fsdb_vmprintf(const char* format, va_list ap) {
  sqlite3_str* out = sqlite3_str_new(nullptr);
  const char* p = format;
  while (*p != 0) {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      sqlite3_str_appendall(out, p);
      break;
    }
    sqlite3_str_append(out, p, static_cast<int>(percent - p));
    p = percent + 1;
    // The conversion as the engine reads it: flags, width, precision, length, type.
    std::string conversion = "%";
    while (*p != 0 && std::strchr("-+ 0#!,", *p) != nullptr) conversion += *p++;
    if (*p == '*') {
      conversion += std::to_string(va_arg(ap, int));
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') conversion += *p++;
    }
    if (*p == '.') {
      conversion += *p++;
      if (*p == '*') {
        conversion += std::to_string(va_arg(ap, int));
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') conversion += *p++;
      }
    }
    int longs = 0;
    while (*p == 'l') {
      conversion += *p++;
      ++longs;
    }
    const char type = *p;
    if (type == 0) break;
    ++p;
    switch (type) {
      case 'w':
      case 'W': AppendWide(out, conversion, va_arg(ap, const char16_t*)); break;
      case 'd':
      case 'i':
        if (longs >= 2) {
          sqlite3_str_appendf(out, (conversion + type).c_str(), va_arg(ap, long long));
        } else if (longs == 1) {
          sqlite3_str_appendf(out, (conversion + type).c_str(), va_arg(ap, long));
        } else {
          sqlite3_str_appendf(out, (conversion + type).c_str(), va_arg(ap, int));
        }
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        if (longs >= 2) {
          sqlite3_str_appendf(out, (conversion + type).c_str(), va_arg(ap, unsigned long long));
        } else if (longs == 1) {
          sqlite3_str_appendf(out, (conversion + type).c_str(), va_arg(ap, unsigned long));
        } else {
          sqlite3_str_appendf(out, (conversion + type).c_str(), va_arg(ap, unsigned));
        }
        break;
      case 'c': sqlite3_str_appendf(out, (conversion + type).c_str(), va_arg(ap, int)); break;
      case 'f':
      case 'e':
      case 'E':
      case 'g':
      case 'G': sqlite3_str_appendf(out, (conversion + type).c_str(), va_arg(ap, double)); break;
      case 's':
      case 'z':
      case 'q':
      case 'Q': sqlite3_str_appendf(out, (conversion + type).c_str(), va_arg(ap, char*)); break;
      case 'p': sqlite3_str_appendf(out, (conversion + type).c_str(), va_arg(ap, void*)); break;
      case '%': sqlite3_str_appendchar(out, 1, '%'); break;
      default: break;  // an unknown conversion inserts nothing and takes no value
    }
  }
  if (sqlite3_str_errcode(out) != SQLITE_OK) {
    sqlite3_free(sqlite3_str_finish(out));
    return nullptr;
  }
  char* text = sqlite3_str_finish(out);
  if (text == nullptr) {  // an empty result is an empty text, not a failure
    text = static_cast<char*>(sqlite3_malloc(1));
    if (text != nullptr) text[0] = 0;
  }
  return text;
}

char* fsdb_mprintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  char* text = fsdb_vmprintf(format, ap);
  va_end(ap);
  return text;
}
