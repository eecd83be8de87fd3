// Case and character classes. Long names compare without regard to case and short names are
// stored in upper case, both through the case maps of the code-page area; before a code page
// is loaded only ASCII letters change case.

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"

namespace {

// Two-level lookup: the first-level entry for c >> 8 is the offset of c's block.
t_uint16 lookup(t_table_unicode eKind, t_char wc) {
  const t_uint16 offset = get_table_unicode(wc >> 8, eKind);
  return get_table_unicode(static_cast<t_uint32>(offset) + (wc & 0xFF), eKind);
}

t_uint16 ascii_class(t_char wc) {
  if (wc >= u'A' && wc <= u'Z') return QNV5_CT_UPPER;
  if (wc >= u'a' && wc <= u'z') return QNV5_CT_LOWER;
  if (wc >= u'0' && wc <= u'9') return QNV5_CT_DIGIT;
  if (wc == u' ' || (wc >= 0x09 && wc <= 0x0D)) return QNV5_CT_SPACE;
  return 0;
}

// Which bytes begin a double-byte character, for the in-place string casing: the ranges where
// each double-byte page puts its characters.
bool starts_double_byte(t_uint8 b) {
  if (cptable == nullptr || cptable->info.char_size != 2) return false;
  switch (cptable->info.codepage) {
    case 932:
      return (b >= 0x81 && b <= 0x84) || (b >= 0x87 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA) ||
             (b >= 0xED && b <= 0xEE) || (b >= 0xFA && b <= 0xFC);
    case 936:
    case 949:
      return b >= 0x80;
    case 950:
      return (b >= 0xA1 && b <= 0xC6) || (b >= 0xC9 && b <= 0xF9);
    default:
      return false;
  }
}

// Cases one byte, or one double-byte character given as lead << 8 | trail, through UCS-2.
t_uint32 case_code(t_uint32 c, t_char (*to_case)(t_char)) {
  char bytes[2];
  t_uint32 count = 1;
  if (c > 0xFF) {
    if (!qnv5_isleadbyte(static_cast<t_uint8>(c >> 8), nullptr)) return c;
    bytes[0] = static_cast<char>(c >> 8);
    bytes[1] = static_cast<char>(c & 0xFF);
    count = 2;
  } else {
    bytes[0] = static_cast<char>(c);
    if (qnv5_isleadbyte(static_cast<t_uint8>(c), nullptr)) return c;  // half a character
  }
  t_char wc = 0;
  if (qnv5_mbtowc(&wc, bytes, count) <= 0) return c;
  char out[2];
  const t_int32 n = qnv5_wctomb(out, to_case(wc));
  if (n == 1) return static_cast<t_uint8>(out[0]);
  if (n == 2) return static_cast<t_uint32>(static_cast<t_uint8>(out[0])) << 8 | static_cast<t_uint8>(out[1]);
  return c;
}

}  // namespace

t_char qnv5_towlower(t_char wc) {
  if (wc == 0xFFFF) return wc;
  if (cptable == nullptr) return (wc >= u'A' && wc <= u'Z') ? static_cast<t_char>(wc + 32) : wc;
  if (wc >= 0x100 || (lookup(enum_get_table_wctype, wc) & QNV5_CT_UPPER)) {
    return static_cast<t_char>(wc + lookup(enum_get_table_casemap_lower, wc));
  }
  return wc;
}

t_char qnv5_towupper(t_char wc) {
  if (wc == 0xFFFF) return wc;
  if (cptable == nullptr) return (wc >= u'a' && wc <= u'z') ? static_cast<t_char>(wc - 32) : wc;
  if (wc >= 0x100 || (lookup(enum_get_table_wctype, wc) & QNV5_CT_LOWER)) {
    return static_cast<t_char>(wc + lookup(enum_get_table_casemap_upper, wc));
  }
  return wc;
}

void qnv5_towlower_str(t_char* pwsText, t_uint32 dwLength) {
  for (t_uint32 i = 0; i < dwLength; ++i) pwsText[i] = qnv5_towlower(pwsText[i]);
}

void qnv5_towupper_str(t_char* pwsText, t_uint32 dwLength) {
  for (t_uint32 i = 0; i < dwLength; ++i) pwsText[i] = qnv5_towupper(pwsText[i]);
}

t_uint32 qnv5_tolower(t_uint32 c) {
  if (cptable == nullptr) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return case_code(c, qnv5_towlower);
}

t_uint32 qnv5_toupper(t_uint32 c) {
  if (cptable == nullptr) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  return case_code(c, qnv5_towupper);
}

namespace {

void case_string(char* psText, t_uint32 dwLength, t_uint32 (*to_case)(t_uint32)) {
  for (t_uint32 i = 0; i < dwLength; ++i) {
    const t_uint8 b = static_cast<t_uint8>(psText[i]);
    if (starts_double_byte(b)) {
      ++i;  // its trail byte is no character of its own
      continue;
    }
    const t_uint32 cased = to_case(b);
    if (cased <= 0xFF) psText[i] = static_cast<char>(cased);
  }
}

}  // namespace

void qnv5_tolower_str(char* psText, t_uint32 dwLength) { case_string(psText, dwLength, qnv5_tolower); }

void qnv5_toupper_str(char* psText, t_uint32 dwLength) { case_string(psText, dwLength, qnv5_toupper); }

// Digits are the ASCII ones whatever the code page. Before a code page is loaded the classes
// are those of ASCII, so that callers such as qnv5_wtoi work the same at every stage.
t_int32 qnv5_iswctype(t_char wc, t_uint32 dwClass) {
  if (wc == 0xFFFF) return 0;
  t_uint32 found = 0;
  if ((dwClass & QNV5_CT_DIGIT) && wc >= u'0' && wc <= u'9') found |= QNV5_CT_DIGIT;
  const t_uint32 others = dwClass & ~static_cast<t_uint32>(QNV5_CT_DIGIT);
  if (others != 0) {
    const t_uint16 classes = cptable != nullptr ? lookup(enum_get_table_wctype, wc) : ascii_class(wc);
    found |= classes & others;
  }
  return static_cast<t_int32>(found);
}
