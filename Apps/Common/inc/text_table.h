// The user-interface texts of every application: 681 texts in six language columns, compiled
// into the firmware from assets/text. A text is chosen by its id within one of seven groups and
// by the phone's language code (the settings mirror's language item, which the modem side
// owns). Texts are UTF-8; callers turn them into UCS-2 (UTF8toUCS2_String) for drawing.

#pragma once

#include "base/types.h"
#include "text_ids.h"  // generated: ENUM_LPMP ... ENUM_LTV and their first slots

enum INDEX_LANGUAGE {
  INDEX_ENGLISH = 0,
  INDEX_CHINESE_CHINA = 1,
  INDEX_INDONESIA = 2,
  INDEX_MALAYSIA = 3,
  INDEX_VIETNAMESE = 4,
  INDEX_NOTSUPPORTED = 5,  // the Thai column
};

// Column of each language code 0..31. Only the table's 32 codes are valid; the column that
// LanguageColumn gives for every other code is English's.
extern const UINT8 Lang2Index[32];
INDEX_LANGUAGE LanguageColumn(UINT16 nLanguage);

// `language` entry c x 681 + s is column c's text of slot s (generated).
extern const char* const language[6 * 681];

// One form per group. The text is constant and lives as long as the system; never free it.
const char* get_text(ENUM_LPMP enText, UINT16 nLanguage);
const char* get_text(ENUM_LCamera enText, UINT16 nLanguage);
const char* get_text(ENUM_LAlbum enText, UINT16 nLanguage);
const char* get_text(ENUM_LDocuments enText, UINT16 nLanguage);
const char* get_text(ENUM_LSetting enText, UINT16 nLanguage);
const char* get_text(ENUM_LCommon enText, UINT16 nLanguage);
const char* get_text(ENUM_LTV enText, UINT16 nLanguage);

// A new[]-allocated UCS-2 copy of a UTF-8 text (the caller deletes it with delete[]).
UNICHAR* UTF8toUCS2_String(const char* text);

// Debug dumps of a text, character by character, on the standard output.
void _print(const UNICHAR* text);
void _print(const char* text);
