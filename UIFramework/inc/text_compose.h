// Thai and Vietnamese composition for the bitmap fonts (module Thai_integration).
//
// The fonts draw one cell after another. Thai puts vowels, tones and signs above or below a
// consonant in the same cell, and the Vietnamese texts may carry a combining mark after a base
// letter. Before a 16-bit string is measured or drawn, ComposeWideString rewrites it in place:
// Thai clusters that the fonts hold as prepared glyphs (U+0E60 + index, and U+0EC0 + index for
// the forms after a tall consonant) replace their parts, a Vietnamese base letter and mark
// become the precomposed letter, and every character gets a placement mark in `sumstring`
// that tells the glyph blit whether it takes a cell of its own (0), sits right-aligned in the
// previous base character's cell (1) or is centred over it (2).

#pragma once

#include "base/types.h"

// Thai character classes of WTT 2.0, indexed by TIS-620 code.
enum {
  TAC_CTRL = 0,
  TAC_NON = 1,
  TAC_CONS = 2,
  TAC_LV = 3,
  TAC_FV1 = 4,
  TAC_FV2 = 5,
  TAC_FV3 = 6,
  TAC_BV1 = 7,
  TAC_BV2 = 8,
  TAC_BD = 9,
  TAC_TONE = 10,
  TAC_AD1 = 11,
  TAC_AD2 = 12,
  TAC_AD3 = 13,
  TAC_AV1 = 14,
  TAC_AV2 = 15,
  TAC_AV3 = 16,
};
enum { THAI_CT_C = 0, THAI_CT_N = 1, THAI_CT_X = 2 };
inline constexpr UNICHAR THAI_UNICODE_OFFSET = 0x0E00;
inline constexpr UNICHAR kThaiPrepared = 0x0E60;  // first prepared cluster glyph
inline constexpr UNICHAR kSaraAm = 0x0E33;
inline constexpr UNICHAR kSaraAa = 0x0E32;
inline constexpr UNICHAR kNikhahit = 0x0E4D;
inline constexpr UINT8 kNoIndex = 255;
inline constexpr UNICHAR kNoComposite = 0xFFFF;
inline constexpr int kComposeLimit = 255;  // characters that take part in one rewriting

extern const UINT8 _TAC_Charclass[256];
extern const UINT8 _TAC_DeadCharacters[256];
extern const UINT8 _TAC_DisplayRules[17][17];
extern const UINT8 ThaiIndex_AV_AND_TONE[7 * 5];
extern const UINT8 ThaiIndex_AboveCh[30];
extern const UINT8 ThaiIndex_TONE_AND_0x0E4D[4];
extern const UINT8 ThaiIndex_CONS_AND_BV[2 * 3];

// ---- State shared with the glyph blit; reset at the start of every wide string ----
extern UINT16 sumstring[256];        // placement marks, parallel to the string being drawn
extern UINT16 CurrentCharIndex;      // index of the character being drawn
extern INT32 PreviousChar_dXmax;     // right edge of the last base glyph drawn
extern INT32 PreviousChar_width;     // its width
extern bool IsExceptionChar;         // the next character is SARA AM
extern bool ExceptionCharDisplay;    // the NIKHAHIT part of SARA AM is being drawn
extern UINT8 CharCountComposite;     // characters the last rewriting removed

// TIS-620 code of a 16-bit character: (c - 0x0D60) modulo 256.
inline UINT8 ThaiTis(UNICHAR c) { return static_cast<UINT8>(c - 0x0D60); }

int IS_CompositeChar(UNICHAR current, UNICHAR leading);
int _TAC_CompositeChar(UINT8 current, UINT8 leading);
int IS_Consonant(UNICHAR c);
bool IsTallConsonant(UNICHAR c);

// Prepared-glyph index of a cluster (count 1: base + second; count 2: base + second + third),
// or kNoIndex. `place` points at the base's place in the string, place[1] at the second's: the
// look-up clears the one that the prepared glyph replaces.
UINT8 Find_CompleteChar_Index(int count, UNICHAR base, UNICHAR second, UNICHAR third, UNICHAR* place);

// The precomposed Vietnamese letter of a base letter and a combining mark, or kNoComposite.
UNICHAR Find_CompleteChar_Vietnamese(UNICHAR base, UNICHAR mark);

// Resets the shared state and rewrites text[index ...] (up to count characters, count < 0 for
// all, or the terminating 0; at most kComposeLimit take part) in place; sumstring then holds
// the marks of the rewritten characters from index on. Answers the rewritten length.
INT32 ComposeWideString(UNICHAR* text, INT32 index, INT32 count);
