// Code pages and wide characters.
//
// Names on a FAT volume are stored in an 8-bit or double-byte code page (short names, labels)
// and in UCS-2 (long names); the API is UCS-2 throughout. The conversion tables are not built
// into the firmware: they are read from the code-page area of the embedded flash, which holds
// the case maps and character classes of Unicode's first plane and the tables of 34 code
// pages (qnv5_codepage_layout.h). One code page is current at a time.

#pragma once

#include "QNV5/API/qnv5_types.h"
#include "QNV5/BASE/UNICODE/qnv5_codepage_layout.h"
#include "QNV5/FAL/qnv5_device.h"

// ---- The current code page ----

typedef struct {
  struct {
    t_uint32 codepage;
    t_uint32 char_size;         // 1 single-byte, 2 double-byte
    t_uint16 def_char;
    t_uint16 def_unicode_char;
    char name[12];              // the number as text
  } info;
  const t_uint16* cp2uni;            // byte (or lead index << 8 | trail) to Unicode
  const t_uint8* cp2uni_leadbytes;   // lead index of each byte; double-byte pages only
  const t_uint8* uni2cp_low;         // bytes (single-byte) or 16-bit codes (double-byte)
  const t_uint16* uni2cp_high;       // offset into the low table for c >> 8
} t_cp_common;

extern t_cp_common cp_common;
extern t_cp_common* cptable;  // null until a code page is loaded

typedef enum {
  enum_get_table_cp2uni = 0,
  enum_get_table_cp2uni_leadbytes = 1,
  enum_get_table_wctype = 2,
  enum_get_table_uni2cp_low = 3,
  enum_get_table_uni2cp_high = 4,
  enum_get_table_casemap_lower = 5,
  enum_get_table_casemap_upper = 6,
} t_table_unicode;

// The area's start sector on its device; the tuning table sets it.
extern t_uint32 qnv5_unicode_page_nand_start;
t_uint32 qnv5_unicode_nand_get_total_sectors(void);

// Loads a code page of the catalogue from the code-page area of a physical device and makes
// it current. 0, -9 (device absent or inactive), -6 (not in the catalogue), -5 (unreadable or
// no code-page area). A failed change leaves the previous page current.
t_int32 qnv5_codepage_setup(t_uint32 dwCodePage, t_physical_device_table_entry* pPDev);

// Forgets the loaded tables (file-system shut-down).
void qnv5_codepage_reset(void);

t_uint16 get_table_unicode(t_uint32 dwIndex, t_table_unicode eKind);
t_uint8 get_table_cp2uni_leadbytes(t_uint8 bByte);

// ---- Conversions ----

t_int32 qnv5_mbstowcs(t_char* pwsOut, const char* psIn, t_uint32 dwMaxChars);
t_int32 qnv5_mbtowc(t_char* pwcOut, const char* psIn, t_uint32 dwBytes);
t_int32 qnv5_wcstombs(char* psOut, const t_char* pwsIn, t_uint32 dwMaxBytes);
t_int32 qnv5_wctomb(char* psOut, t_char wc);
t_boolean qnv5_isleadbyte(t_uint8 bByte, t_uint8* pbLeadIndex);

// ---- Case and classes ----

// A byte, or a double-byte character as lead << 8 | trail.
t_uint32 qnv5_tolower(t_uint32 c);
t_uint32 qnv5_toupper(t_uint32 c);
void qnv5_tolower_str(char* psText, t_uint32 dwLength);
void qnv5_toupper_str(char* psText, t_uint32 dwLength);
t_char qnv5_towlower(t_char wc);
t_char qnv5_towupper(t_char wc);
void qnv5_towlower_str(t_char* pwsText, t_uint32 dwLength);
void qnv5_towupper_str(t_char* pwsText, t_uint32 dwLength);
t_int32 qnv5_iswctype(t_char wc, t_uint32 dwClass);

// ---- Wide strings ----

// They accept strings at odd addresses too: names inside directory entries and sector
// buffers are not aligned.
t_uint32 qnv5_wcslen(const t_char* pws);
t_char* qnv5_wcscpy(t_char* pwsDest, const t_char* pwsSrc);
t_char* qnv5_wcsncpy(t_char* pwsDest, const t_char* pwsSrc, t_uint32 dwCount);
t_char* qnv5_wcscat(t_char* pwsDest, const t_char* pwsSrc);
t_char* qnv5_wcschr(const t_char* pws, t_char wc);
t_int32 qnv5_wcscmp(const t_char* pwsA, const t_char* pwsB);
t_int32 qnv5_wcsncmp(const t_char* pwsA, const t_char* pwsB, t_uint32 dwCount);
t_int32 qnv5_wcsicmp(const t_char* pwsA, const t_char* pwsB);
t_int32 _wchartodigit(t_char wc);
t_int32 qnv5_wtoi(const t_char* pws);
t_char* qnv5_itow(t_int32 dwValue, t_char* pwsOut);
