// Conversions between the UCS-2 text of paths, file names and the user interface and the UTF-8
// text of the text table, SQL and media tags, plus a formatted print into UCS-2.
//
// UCS-2 here is 16-bit units without surrogate pairing: every unit converts on its own, so a
// surrogate unit becomes its own three bytes. Counting functions give sizes without the
// terminator; the bounded forms always terminate and fill the rest of the target with zeros.

#pragma once

#include "base/types.h"

// UCS-2 -> UTF-8
int uni2utf8_strlen(const UNICHAR* text);
int UCS2toUTF8_Strlen(const UNICHAR* text);
void make_utf8_string(char* target, const UNICHAR* text);
char* UCS2toUTF8(char* target, int capacity, const UNICHAR* text);

// UTF-8 -> UCS-2. Decoding is lenient (continuation bytes are not checked), except that an
// overlong form, a sequence whose value would fit in fewer bytes, gives U+FFFD: otherwise
// C0 AE and C0 AF would turn into "." and "/" after every check made on the UTF-8 bytes.
inline constexpr UNICHAR kReplacementChar = 0xFFFD;
int UTF8toUCS2_Strlen(const char* text);
void make_unicode_string(UNICHAR* target, const char* text);
UNICHAR* UTF8toUCS2(UNICHAR* target, int capacity, const char* text);

// printf into UCS-2: the format is UCS-2, the arguments are formatted as the C library does
// (so %s takes 8-bit or UTF-8 strings). Writes at most capacity - 1 units and a terminator;
// answers the length of the whole formatted text in units.
int snwprintf(UNICHAR* target, int capacity, const UNICHAR* format, ...);
