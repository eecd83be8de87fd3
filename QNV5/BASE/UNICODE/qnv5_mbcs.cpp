// Conversions between the current code page and UCS-2.
//
// Short names and labels on disk are in the code page; everything above the FAT core is
// UCS-2. A character the other side cannot hold becomes "_", which is a legal short-name
// character, so a name always converts to something the volume accepts.

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"

namespace {

constexpr t_char kSubstitute = u'_';

bool double_byte() { return cptable != nullptr && cptable->info.char_size == 2; }

// The character of one byte of the current page, 0 when it has none.
t_char single_to_unicode(t_uint8 b) {
  if (b < 0x80) return b;
  return get_table_unicode(b, enum_get_table_cp2uni);
}

// The character of a lead byte and its trail, 0 when it has none. A byte that leads by its
// range but begins no character of the page (lead index 0) gives none either: its index would
// otherwise land in the single-byte part of the table and turn an invalid pair into a letter.
t_char pair_to_unicode(t_uint8 bLeadIndex, t_uint8 bTrail) {
  if (bLeadIndex == 0) return 0;
  return get_table_unicode(static_cast<t_uint32>(bLeadIndex) << 8 | bTrail, enum_get_table_cp2uni);
}

// The code of a character in the current page (16-bit with the lead byte on top for a
// double-byte code), 0 when it has none.
t_uint16 unicode_to_code(t_char wc) {
  const t_uint16 offset = get_table_unicode(wc >> 8, enum_get_table_uni2cp_high);
  return get_table_unicode(static_cast<t_uint32>(offset) + (wc & 0xFF), enum_get_table_uni2cp_low);
}

}  // namespace

t_boolean qnv5_isleadbyte(t_uint8 bByte, t_uint8* pbLeadIndex) {
  if (!double_byte() || bByte <= 0x80 || bByte == 0xFF) return QNV5_FALSE;
  if (cptable->info.codepage == 932 && !(bByte <= 0x9F || (bByte >= 0xE0 && bByte <= 0xFC))) {
    return QNV5_FALSE;
  }
  if (pbLeadIndex != nullptr) *pbLeadIndex = get_table_cp2uni_leadbytes(bByte);
  return QNV5_TRUE;
}

t_int32 qnv5_mbtowc(t_char* pwcOut, const char* psIn, t_uint32 dwBytes) {
  if (psIn == nullptr || dwBytes == 0) return 0;
  const t_uint8 b = static_cast<t_uint8>(psIn[0]);
  if (b == 0) {
    if (pwcOut != nullptr) *pwcOut = 0;
    return 0;
  }
  t_char wc;
  t_int32 used = 1;
  t_uint8 lead_index = 0;
  if (cptable == nullptr) {
    wc = b;
  } else if (qnv5_isleadbyte(b, &lead_index)) {
    if (dwBytes < 2) return -1;
    wc = pair_to_unicode(lead_index, static_cast<t_uint8>(psIn[1]));
    used = 2;
  } else {
    wc = single_to_unicode(b);
  }
  if (wc == 0) return -1;
  if (pwcOut != nullptr) *pwcOut = wc;
  return used;
}

t_int32 qnv5_mbstowcs(t_char* pwsOut, const char* psIn, t_uint32 dwMaxChars) {
  if (pwsOut != nullptr && dwMaxChars == 0) return 0;
  if (psIn == nullptr) return 0;
  const t_uint32 room = pwsOut != nullptr ? dwMaxChars : 0xFFFFFFFFu;
  t_uint32 n = 0;
  const t_uint8* in = reinterpret_cast<const t_uint8*>(psIn);
  while (n < room) {
    const t_uint8 b = *in;
    if (b == 0) break;
    t_char wc;
    t_uint8 lead_index = 0;
    if (cptable == nullptr) {
      wc = b;
      in += 1;
    } else if (qnv5_isleadbyte(b, &lead_index)) {
      if (in[1] == 0) break;  // a lead byte with nothing behind it ends the text
      wc = pair_to_unicode(lead_index, in[1]);
      in += 2;
    } else {
      wc = single_to_unicode(b);
      in += 1;
    }
    if (wc == 0) wc = kSubstitute;
    if (pwsOut != nullptr) pwsOut[n] = wc;
    ++n;
  }
  if (pwsOut != nullptr && n < room) pwsOut[n] = 0;
  return static_cast<t_int32>(n);
}

t_int32 qnv5_wctomb(char* psOut, t_char wc) {
  if (psOut == nullptr) return 0;
  if (wc < 0x80) {
    psOut[0] = static_cast<char>(wc);
    return 1;
  }
  // Without a code page (a caller that broke the rule) only Latin-1 survives.
  const t_uint16 code = cptable != nullptr ? unicode_to_code(wc) : (wc < 0x100 ? wc : 0);
  if (code == 0) {
    psOut[0] = static_cast<char>(kSubstitute);
    return -1;
  }
  if (code > 0xFF) {
    psOut[0] = static_cast<char>(code >> 8);
    psOut[1] = static_cast<char>(code & 0xFF);
    return 2;
  }
  psOut[0] = static_cast<char>(code);
  return 1;
}

t_int32 qnv5_wcstombs(char* psOut, const t_char* pwsIn, t_uint32 dwMaxBytes) {
  if (psOut != nullptr && dwMaxBytes == 0) return 0;
  if (pwsIn == nullptr) return 0;
  const t_uint32 room = psOut != nullptr ? dwMaxBytes : 0xFFFFFFFFu;
  t_uint32 n = 0;
  for (; *pwsIn != 0 && n < room; ++pwsIn) {
    const t_char wc = *pwsIn;
    t_uint16 code = cptable != nullptr ? unicode_to_code(wc) : (wc < 0x100 ? wc : 0);
    if (code == 0) code = kSubstitute;
    if (code > 0xFF) {
      if (room - n < 2) break;
      if (psOut != nullptr) {
        psOut[n] = static_cast<char>(code >> 8);
        psOut[n + 1] = static_cast<char>(code & 0xFF);
      }
      n += 2;
    } else {
      if (psOut != nullptr) psOut[n] = static_cast<char>(code);
      n += 1;
    }
  }
  if (psOut != nullptr && n < room) psOut[n] = 0;
  return static_cast<t_int32>(n);
}
