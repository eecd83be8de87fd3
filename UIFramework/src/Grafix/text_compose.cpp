// Thai and Vietnamese composition: the WTT 2.0 tables, the prepared-glyph look-ups and the
// rewriting pass that the wide-string drawing runs before it measures or draws.

#include "UIFramework/inc/text_compose.h"

#include <cstring>

namespace {

constexpr UINT8 C = TAC_CTRL, N = TAC_NON, CO = TAC_CONS, LV = TAC_LV, F1 = TAC_FV1, F2 = TAC_FV2,
                F3 = TAC_FV3, B1 = TAC_BV1, B2 = TAC_BV2, BD = TAC_BD, TO = TAC_TONE, D1 = TAC_AD1,
                D2 = TAC_AD2, D3 = TAC_AD3, A1 = TAC_AV1, A2 = TAC_AV2, A3 = TAC_AV3;

}  // namespace

// By TIS-620 code: 0x00..0x7F as ASCII, 0xA0..0xFE for U+0E00..U+0E5E.
const UINT8 _TAC_Charclass[256] = {
    // 0x00..0x1F control
    C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C,
    // 0x20..0x7E printable, 0x7F control
    N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
    N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
    N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, C,
    // 0x80..0x9F control
    C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C,
    // 0xA0 U+0E00, 0xA1..0xCE KO KAI .. HO NOKHUK (RU and LU are following vowels)
    N, CO, CO, CO, CO, CO, CO, CO, CO, CO, CO, CO, CO, CO, CO, CO,
    CO, CO, CO, CO, CO, CO, CO, CO, CO, CO, CO, CO, CO, CO, CO, CO,
    CO, CO, CO, CO, F3, CO, F3, CO, CO, CO, CO, CO, CO, CO, CO, N,
    // 0xD0 SARA A .. 0xDF BAHT
    F1, A2, F1, F1, A1, A3, A2, A3, B1, B2, BD, N, N, N, N, N,
    // 0xE0 SARA E .. 0xEF FONGMAN
    LV, LV, LV, LV, LV, F2, N, D2, TO, TO, TO, TO, D1, D1, D3, N,
    // 0xF0..0xFE digits and signs, 0xFF control
    N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, C,
};

// Characters that take no cell of their own: MAI HAN-AKAT, the vowels above and below, PHINTHU,
// MAITAIKHU, the tones and the signs above.
const UINT8 _TAC_DeadCharacters[256] = {
    // 0x00..0xCF
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xD0..0xDF: U+0E31 and U+0E34..U+0E3A
    0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,
    // 0xE0..0xEF: U+0E47..U+0E4E
    0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0,
    // 0xF0..0xFF
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// [class of the leading character][class of the following one].
const UINT8 _TAC_DisplayRules[17][17] = {
    //        CTRL NON CONS LV FV1 FV2 FV3 BV1 BV2 BD TONE AD1 AD2 AD3 AV1 AV2 AV3
    /*CTRL*/ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /*NON */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /*CONS*/ {2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /*LV  */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /*FV1 */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /*FV2 */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /*FV3 */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /*BV1 */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1},
    /*BV2 */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1},
    /*BD  */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /*TONE*/ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1},
    /*AD1 */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /*AD2 */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /*AD3 */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /*AV1 */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1},
    /*AV2 */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1},
    /*AV3 */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1},
};

// Row: above vowel - U+0E31; column: tone - U+0E48.
const UINT8 ThaiIndex_AV_AND_TONE[7 * 5] = {
    0,   1,   2,   3,   255,  // MAI HAN-AKAT
    255, 255, 255, 255, 255,  // SARA AA
    255, 255, 255, 255, 255,  // SARA AM
    5,   6,   7,   8,   255,  // SARA I
    10,  11,  12,  13,  255,  // SARA II
    15,  16,  17,  18,  255,  // SARA UE
    20,  21,  22,  23,  255,  // SARA UEE
};

// An above sign (U+0E31 .. U+0E4E) in the form used after a tall consonant.
const UINT8 ThaiIndex_AboveCh[30] = {
    29,  255, 255, 30,  31,  32,  33,  255, 255, 255,  // U+0E31 .. U+0E3A
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  // U+0E3B .. U+0E44
    255, 255, 34,  35,  36,  37,  38,  39,  40,  41,   // U+0E45 .. U+0E4E
};

const UINT8 ThaiIndex_TONE_AND_0x0E4D[4] = {25, 26, 27, 28};

// Row: DO CHADA, TO PATAK; column: SARA U, SARA UU, PHINTHU.
const UINT8 ThaiIndex_CONS_AND_BV[2 * 3] = {70, 74, 78, 71, 75, 79};

UINT16 sumstring[256];
UINT16 CurrentCharIndex;
INT32 PreviousChar_dXmax;
INT32 PreviousChar_width;
bool IsExceptionChar;
bool ExceptionCharDisplay;
UINT8 CharCountComposite;

namespace {

constexpr UNICHAR kSaraI = 0x0E34;
constexpr UNICHAR kThanthakhat = 0x0E4C;
constexpr UNICHAR kDoChada = 0x0E0E;
constexpr UNICHAR kToPatak = 0x0E0F;

UINT8 ClassOf(UNICHAR c) { return _TAC_Charclass[ThaiTis(c)]; }
bool InRange(UNICHAR c, UNICHAR lo, UNICHAR hi) { return c >= lo && c <= hi; }
bool IsTone(UNICHAR c) { return InRange(c, 0x0E48, 0x0E4B); }

// Copies the rewritten characters back: the ones not examined follow them unchanged, and the
// rest of what the old string held is cleared.
// The rewritten part is never longer than what it replaces, so the tail only moves left.
void ReplaceInBuffer(UNICHAR* s, INT32 old_len, const UNICHAR* out, INT32 out_len, INT32 examined) {
  INT32 tail_len = 0;
  std::memcpy(s, out, static_cast<size_t>(out_len) * sizeof(UNICHAR));
  for (INT32 i = examined; i < old_len; ++i) s[out_len + tail_len++] = s[i];
  for (INT32 i = out_len + tail_len; i < old_len; ++i) s[i] = 0;
}

}  // namespace

int _TAC_CompositeChar(UINT8 current, UINT8 leading) {
  return _TAC_DeadCharacters[current] &&
                 _TAC_DisplayRules[_TAC_Charclass[leading]][_TAC_Charclass[current]] == THAI_CT_C
             ? 1
             : 0;
}

int IS_CompositeChar(UNICHAR current, UNICHAR leading) {
  if (!InRange(current, 0x0E00, 0x0E7F) || !InRange(leading, 0x0E00, 0x0E7F)) return 0;
  return _TAC_CompositeChar(ThaiTis(current), ThaiTis(leading));
}

int IS_Consonant(UNICHAR c) { return ClassOf(c) == TAC_CONS ? 1 : 0; }

bool IsTallConsonant(UNICHAR c) { return c == 0x0E1B || c == 0x0E1D || c == 0x0E1F; }

UINT8 Find_CompleteChar_Index(int count, UNICHAR base, UNICHAR second, UNICHAR third, UNICHAR* place) {
  if (ClassOf(base) != TAC_CONS) return kNoIndex;
  const bool tall = IsTallConsonant(base);
  const bool above_sign = second == 0x0E31 || InRange(second, 0x0E34, 0x0E37) || InRange(second, 0x0E47, 0x0E4E);
  if (count == 1) {
    if (tall && above_sign) return ThaiIndex_AboveCh[second - 0x0E31];
    if ((base == kDoChada || base == kToPatak) && InRange(second, 0x0E38, 0x0E3A)) {
      place[0] = 0;
      return ThaiIndex_CONS_AND_BV[(base - kDoChada) * 3 + second - 0x0E38];
    }
    return kNoIndex;
  }
  if (count != 2) return kNoIndex;
  if (second == kSaraI && third == kThanthakhat) {
    place[1] = 0;
    return 67;
  }
  const UINT8 cls = ClassOf(second);
  const bool above_vowel = cls >= TAC_AV1 && cls <= TAC_AV3 && InRange(second, 0x0E31, 0x0E37);
  if (above_vowel && IsTone(third)) {
    const UINT8 index = ThaiIndex_AV_AND_TONE[(second - 0x0E31) * 5 + third - 0x0E48];
    if (index == kNoIndex) return kNoIndex;
    place[1] = 0;
    return tall ? static_cast<UINT8>(index + 96) : index;
  }
  if (tall && cls >= TAC_BV1 && cls <= TAC_BD && IsTone(third))
    return ThaiIndex_AboveCh[third - 0x0E31];
  if (IsTone(second) && third == kSaraAm) return ThaiIndex_TONE_AND_0x0E4D[second - 0x0E48];
  return kNoIndex;
}

UNICHAR Find_CompleteChar_Vietnamese(UNICHAR base, UNICHAR mark) {
  struct Row {
    UNICHAR base;
    UNICHAR forms[5];  // grave, acute, tilde, hook above, dot below
  };
  static const Row kRows[] = {
      {0x0041, {0, 0, 0, 0x1EA2, 0}},
      {0x0061, {0x00E0, 0x00E1, 0x00E3, 0x1EA3, 0x1EA1}},
      {0x0069, {0x00EC, 0x00ED, 0, 0, 0}},
      {0x006F, {0x00F2, 0x00F3, 0, 0x1ECF, 0x1ECD}},
      {0x0075, {0x00F9, 0, 0, 0, 0x1EE5}},
      {0x0079, {0, 0x00FD, 0, 0, 0}},
      {0x00E2, {0x1EA7, 0, 0, 0x1EA9, 0x1EAD}},
      {0x00EA, {0x1EC1, 0x1EBF, 0, 0x1EC3, 0x1EC7}},
      {0x00F4, {0, 0x1ED1, 0, 0x1ED5, 0x1ED9}},
      {0x0103, {0, 0x1EAF, 0, 0, 0x1EB7}},
      {0x01A1, {0x1EDD, 0x1EDB, 0x1EE1, 0x1EDF, 0x1EE3}},
      {0x01B0, {0x1EEB, 0, 0x1EEF, 0x1EED, 0}},
  };
  int column;
  switch (mark) {
    case 0x0300: column = 0; break;
    case 0x0301: column = 1; break;
    case 0x0303: column = 2; break;
    case 0x0309: column = 3; break;
    case 0x0323: column = 4; break;
    default: return kNoComposite;
  }
  for (const Row& row : kRows)
    if (row.base == base) return row.forms[column] ? row.forms[column] : kNoComposite;
  return kNoComposite;
}

INT32 ComposeWideString(UNICHAR* text, INT32 index, INT32 count) {
  CurrentCharIndex = 0;
  PreviousChar_dXmax = 0;
  PreviousChar_width = 0;
  IsExceptionChar = false;
  ExceptionCharDisplay = false;
  CharCountComposite = 0;
  std::memset(sumstring, 0, sizeof sumstring);

  UNICHAR* s = text + index;
  INT32 old_len = 0;  // the whole string as the caller's buffer holds it
  while (s[old_len]) ++old_len;
  INT32 n = old_len;
  if (count >= 0 && count < n) n = count;
  if (n > kComposeLimit) n = kComposeLimit;

  // Marks: a dead Thai sign that the display rules put into its predecessor's cell, and any
  // prepared glyph the text already holds. The first character never carries one.
  bool marked = false;
  for (INT32 i = 1; i < n; ++i) {
    const UNICHAR c = s[i];
    if ((InRange(c, 0x0E01, 0x0EB1) && IS_CompositeChar(c, s[i - 1])) || InRange(c, 0x0E60, 0x0EA3)) {
      sumstring[i] = 1;
      marked = true;
    }
  }

  if (marked) {
    UNICHAR out[kComposeLimit + 1];
    UINT16 marks[kComposeLimit + 1];
    INT32 m = 0;
    for (INT32 i = 0; i < n; ++i) {
      if (!sumstring[i]) {
        out[m] = s[i];
        marks[m++] = sumstring[i];
        continue;
      }
      const UNICHAR b = s[i - 1], c = s[i];
      const UNICHAR d = i + 1 < n ? s[i + 1] : 0;
      const bool two = i + 1 < n && (sumstring[i + 1] || d == kSaraAm);
      UNICHAR place[3] = {b, c, d};
      const UINT8 found = Find_CompleteChar_Index(two ? 2 : 1, b, c, d, place);
      const INT32 step_start = m;
      if (found == kNoIndex) {
        out[m] = c;
        marks[m++] = sumstring[i];
        if (two) {
          out[m] = d;
          marks[m++] = sumstring[i + 1];
        }
      } else {
        const UNICHAR glyph = static_cast<UNICHAR>(kThaiPrepared + found);
        if (!two && place[0] == 0) {
          // DO CHADA or TO PATAK with a below sign: one glyph in the consonant's own cell.
          out[m - 1] = glyph;
          ++CharCountComposite;
        } else if (!two) {
          out[m] = glyph;
          marks[m++] = sumstring[i];
        } else if (place[1] == 0) {
          out[m] = glyph;
          marks[m++] = sumstring[i];
          ++CharCountComposite;
        } else if (d == kSaraAm) {
          out[m] = glyph;
          marks[m++] = sumstring[i];
          out[m] = kSaraAa;
          marks[m++] = sumstring[i + 1];
        } else {
          out[m] = c;
          marks[m++] = sumstring[i];
          out[m] = glyph;
          marks[m++] = sumstring[i + 1];
        }
      }
      if (IsTallConsonant(b))
        for (INT32 k = step_start; k < m; ++k)
          if (out[k] == 0x0E83) marks[k] = 2;
      if (two) ++i;
    }
    ReplaceInBuffer(s, old_len, out, m, n);
    old_len = old_len - n + m;
    n = m;
    std::memset(sumstring, 0, sizeof sumstring);
    std::memcpy(sumstring, marks, static_cast<size_t>(m) * sizeof(UINT16));
  }

  // Vietnamese: a base letter and a combining mark that have a precomposed letter become it.
  UNICHAR out[kComposeLimit + 1];
  UINT16 marks[kComposeLimit + 1];
  INT32 m = 0;
  bool composed = false;
  for (INT32 i = 0; i < n; ++i) {
    if (i + 1 < n && InRange(s[i + 1], 0x0300, 0x036F)) {
      const UNICHAR v = Find_CompleteChar_Vietnamese(s[i], s[i + 1]);
      if (v != kNoComposite) {
        out[m] = v;
        marks[m++] = sumstring[i];
        ++i;
        ++CharCountComposite;
        composed = true;
        continue;
      }
    }
    out[m] = s[i];
    marks[m++] = sumstring[i];
  }
  if (composed) {
    ReplaceInBuffer(s, old_len, out, m, n);
    std::memset(sumstring, 0, sizeof sumstring);
    std::memcpy(sumstring, marks, static_cast<size_t>(m) * sizeof(UINT16));
    n = m;
  }
  return n;
}
