// The text table's look-ups. The table itself (`language`) and the group enumerations are
// generated from assets/text at build time.

#include "Apps/Common/inc/text_table.h"

#include <cstdio>
#include <cstring>

#include "base/SysUtil/textconv.h"

// Five languages have a column of their own; every other code of the phone's language list
// (the European languages, the Hong Kong and Taiwanese Chinese, Turkish, Arabic, and Thai
// itself) reads the last column, which holds Thai.
const UINT8 Lang2Index[32] = {
    INDEX_ENGLISH,                                                         // 0 English
    INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED,  // 1..4
    INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED,  // 5..8
    INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED,  // 9..12
    INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED,  // 13..16
    INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED,  // 17..20
    INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED,                                // 21, 22 Estonian
    INDEX_CHINESE_CHINA,                                                   // 23
    INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED,                                // 24, 25 HK, TW
    INDEX_INDONESIA,                                                       // 26
    INDEX_MALAYSIA,                                                        // 27
    INDEX_NOTSUPPORTED,                                                    // 28 Thai
    INDEX_VIETNAMESE,                                                      // 29
    INDEX_NOTSUPPORTED, INDEX_NOTSUPPORTED,                                // 30, 31
};

// The settings mirror answers 0xFFFF while the modem side has not yet sent the language; that
// and any other code outside the table reads English rather than memory past the table.
INDEX_LANGUAGE LanguageColumn(UINT16 nLanguage) {
  if (nLanguage >= sizeof(Lang2Index)) return INDEX_ENGLISH;
  return static_cast<INDEX_LANGUAGE>(Lang2Index[nLanguage]);
}

namespace {

const char* text_at(int first_slot, int enText, UINT16 nLanguage) {
  return language[LanguageColumn(nLanguage) * TEXT_TABLE_SLOTS + first_slot + enText];
}

}  // namespace

const char* get_text(ENUM_LPMP enText, UINT16 nLanguage) {
  return text_at(ENUM_LPMP_FIRST_SLOT, enText, nLanguage);
}
const char* get_text(ENUM_LCamera enText, UINT16 nLanguage) {
  return text_at(ENUM_LCamera_FIRST_SLOT, enText, nLanguage);
}
const char* get_text(ENUM_LAlbum enText, UINT16 nLanguage) {
  return text_at(ENUM_LAlbum_FIRST_SLOT, enText, nLanguage);
}
const char* get_text(ENUM_LDocuments enText, UINT16 nLanguage) {
  return text_at(ENUM_LDocuments_FIRST_SLOT, enText, nLanguage);
}
const char* get_text(ENUM_LSetting enText, UINT16 nLanguage) {
  return text_at(ENUM_LSetting_FIRST_SLOT, enText, nLanguage);
}
const char* get_text(ENUM_LCommon enText, UINT16 nLanguage) {
  return text_at(ENUM_LCommon_FIRST_SLOT, enText, nLanguage);
}
const char* get_text(ENUM_LTV enText, UINT16 nLanguage) {
  return text_at(ENUM_LTV_FIRST_SLOT, enText, nLanguage);
}

UNICHAR* UTF8toUCS2_String(const char* text) {
  const int count = UTF8toUCS2_Strlen(text);
  UNICHAR* temp = new UNICHAR[count + 1];
  UTF8toUCS2(temp, count + 1, text);
  UNICHAR* result = new UNICHAR[count + 1];
  std::memcpy(result, temp, (count + 1) * sizeof(UNICHAR));
  delete[] temp;
  return result;
}

void _print(const UNICHAR* text) {
  std::printf("[Text]");
  for (; *text; ++text) {
    const unsigned c = *text;
    std::printf("'%c'(0x%04x), ", (c >= 32 && c <= 126) ? static_cast<int>(c) : '?', c);
  }
  std::printf("[End]\n");
}

void _print(const char* text) {
  std::printf("[Text]");
  for (; *text; ++text) {
    const unsigned c = static_cast<unsigned char>(*text);
    std::printf("'%c'(0x%02x), ", (c >= 32 && c <= 126) ? static_cast<int>(c) : '?', c);
  }
  std::printf("[End]\n");
}
