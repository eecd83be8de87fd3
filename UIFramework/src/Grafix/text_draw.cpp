// Wide-character text drawing: glyph look-up through the character map and its cache, strip
// switching, the checked glyph blit with the composite placement, the alignment step and the
// string drawing that puts them together.

#include "UIFramework/inc/text_draw.h"

#include "UIFramework/inc/text_compose.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/addr.h"

TextPort* theTextPort = nullptr;
bool strAsChar = false;
bool gAlbumIPCFirstDisplay = false;

namespace {

constexpr int kCacheEntry = 0;   // the map entry that matched last
constexpr int kCacheStrip = 1;   // its strip
constexpr int kCacheShown = 2;   // the strip the scanline pointers show

template <typename T>
T* Table(const fontRcd* font, INT32 offset) {
  return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(font) + static_cast<UINT32>(offset));
}
INT16* Cache(const fontRcd* font) { return Table<INT16>(font, font->offwidTbl); }
const fontCMap* Map(const fontRcd* font) { return Table<const fontCMap>(font, font->cmapTbl & 0xFFFF); }

// The record lies in the protected resource area: its cache and pointers change in supervisor
// mode only.
class Supervisor {
 public:
  Supervisor() { SUC_Supervisor_Mode(); }
  ~Supervisor() { SUC_User_Mode(); }
};

// The matched map entry and its strip, in one trip to supervisor mode (none when both hold).
void CacheMatch(fontRcd* font, INT16 entry, INT16 strip) {
  INT16* cache = Cache(font);
  if (cache[kCacheEntry] == entry && cache[kCacheStrip] == strip) return;
  Supervisor su;
  cache[kCacheEntry] = entry;
  cache[kCacheStrip] = strip;
}

// A code's glyph entry, checked against everything the blit will read: the entry itself, the
// two column positions, and the strip's width. Answers the glyph number or -1.
bool Within(const fontRcd* font, INT32 offset, UINT32 bytes) {
  return offset >= 0 && static_cast<UINT32>(offset) + bytes <= font->fontSize;
}

INT32 UsableGlyph(const fontRcd* font, INT32 code) {
  if (code < font->fontMin || code > font->fontMax) return -1;
  const INT32 g = code - font->fontMin;
  if (g >= 0xA000 && g <= 0xFEFF) return -1;
  // A record whose tables end before its code range does is read no further than its end.
  if (!Within(font, font->ofwdTbl, (g + 1) * sizeof(ofswid)) ||
      !Within(font, font->locTbl, (g + 2) * sizeof(INT16)) ||
      !Within(font, font->grafMapTbl, sizeof(fontGrafMap)))
    return -1;
  const ofswid& e = Table<const ofswid>(font, font->ofwdTbl)[g];
  if ((e.wid == 255 && e.ofs == -1) || e.ofs > 15 || e.ofs < -1 || e.wid > 30) return -1;
  const INT16* loc = Table<const INT16>(font, font->locTbl);
  const INT32 stripWidth = Table<const fontGrafMap>(font, font->grafMapTbl)->pixWidth;
  if (loc[g] < 0 || loc[g + 1] < loc[g] || loc[g + 1] > stripWidth) return -1;
  return g;
}

INT32 CharAt(const void* text, INT32 i, INT32 sizeFlag) {
  return sizeFlag ? static_cast<const UNICHAR*>(text)[i] : static_cast<const UINT8*>(text)[i];
}

INT32 FontCode(fontRcd* font, UNICHAR c) {
  const UINT16 glyph = TXTD_GetUnicodeCharWidth(font, c);
  return glyph ? font->fontMin + glyph : 1;
}

INT32 StripOf(fontRcd* font, UNICHAR c) {
  return TXTD_GetUnicodeCharWidth(font, c) ? Cache(font)[kCacheStrip] : 0;
}

// Measures text with the pen hidden; the pen comes back to where it was.
INT32 Measure(INT32 (*proc)(const void*, INT32, INT32, INT32), const void* text, INT32 index,
              INT32 count, INT32 sizeFlag) {
  TextPort* port = theTextPort;
  const INT32 pen = port->penX;
  --port->penLevel;
  const INT32 width = proc(text, index, count, sizeFlag);
  ++port->penLevel;
  port->penX = pen;
  return width;
}

// The port's text-alignment vector: the alignment step for centred and right-aligned text,
// the blit itself for left-aligned text.
INT32 AlignVector(const void* text, INT32 index, INT32 count, INT32 sizeFlag) {
  if (theTextPort->alignX == kTextAlignLeft) return BMAPF_TextBlitHorizontal(text, index, count, sizeFlag);
  return BMAPF_TextAlignHorizontalCR(text, index, count, sizeFlag);
}

}  // namespace

UINT16 TXTD_GetUnicodeCharWidth(fontRcd* font, UINT16 ch) {
  if (font == nullptr || font->numCMaps == 0) return 0;
  if (!Within(font, font->cmapTbl & 0xFFFF, font->numCMaps * sizeof(fontCMap))) return 0;
  const fontCMap* map = Map(font);
  const INT16 cached = Cache(font)[kCacheEntry];
  if (cached >= 0 && cached < font->numCMaps && ch >= map[cached].first && ch <= map[cached].last)
    return static_cast<UINT16>(map[cached].glyph + ch - map[cached].first);
  if (font->numCMaps > 1) {
    for (UINT16 i = 0; i < font->numCMaps; ++i) {
      if (ch < map[i].first || ch > map[i].last) continue;
      CacheMatch(font, static_cast<INT16>(i), static_cast<INT16>(map[i].strip));
      return static_cast<UINT16>(map[i].glyph + ch - map[i].first);
    }
  }
  return 0;
}

namespace {

// Points the scanline pointers at a strip and records it as shown. Pointers that already hold
// what they would be given are not written again: a text of one strip costs no trip to
// supervisor mode per character. A strip the record does not hold keeps the pointers where
// they are.
void PointRows(fontRcd* font, UINT16 strip) {
  if (strip >= font->numCRows || !Within(font, font->grafMapTbl, sizeof(fontGrafMap))) return;
  const INT32 bytes = Table<const fontGrafMap>(font, font->grafMapTbl)->pixBytes;
  if (bytes <= 0 || !Within(font, font->rowTbl, font->chHeight * sizeof(UINT32)) ||
      !Within(font, font->fontTbl, static_cast<UINT32>(font->numCRows) * font->chHeight * bytes))
    return;
  UINT32* rows = Table<UINT32>(font, font->rowTbl);
  const UINT8* bits = Table<UINT8>(font, font->fontTbl) + static_cast<INT32>(strip) * font->chHeight * bytes;
  INT32 first = 0;
  while (first < font->chHeight && rows[first] == PTR_TO_U32(bits + first * bytes)) ++first;
  if (first == font->chHeight && Cache(font)[kCacheShown] == static_cast<INT16>(strip)) return;
  Supervisor su;
  for (INT32 a = first; a < font->chHeight; ++a) rows[a] = PTR_TO_U32(bits + a * bytes);
  Cache(font)[kCacheShown] = static_cast<INT16>(strip);
}

}  // namespace

void TXTD_SetWCHARRowPointers(fontRcd* font, UINT16 strip) {
  // A record fresh from the image says it shows strip 0 but has no pointers yet.
  if (Cache(font)[kCacheShown] == static_cast<INT16>(strip) && Within(font, font->rowTbl, sizeof(UINT32)) &&
      Table<UINT32>(font, font->rowTbl)[0] != 0)
    return;
  PointRows(font, strip);
}

// Unconditionally: every pointer is checked against the strip, whatever the cache says.
void TXTD_SetRowPointers(fontRcd* font) {
  PointRows(font, static_cast<UINT16>(Cache(font)[kCacheStrip]));
}

INT32 BMAPF_TextBlitHorizontal(const void* text, INT32 index, INT32 count, INT32 sizeFlag) {
  TextPort* port = theTextPort;
  fontRcd* font = port->font;
  if (font == nullptr) return 0;
  const INT16* loc = Table<const INT16>(font, font->locTbl);
  const ofswid* entries = Table<const ofswid>(font, font->ofwdTbl);
  const INT32 spaceCode = FontCode(font, u' ');
  const INT32 start = port->penX;
  if (count < 0 || count > kBlitLimit) count = kBlitLimit;
  for (INT32 i = index; i < index + count; ++i) {
    const INT32 code = CharAt(text, i, sizeFlag);
    if (code == port->terminator || code == 0) break;
    INT32 g = UsableGlyph(font, code);
    if (g < 0) g = UsableGlyph(font, font->chBad);
    if (g < 0) continue;  // not even the replacement glyph is usable: draw nothing
    const ofswid& e = entries[g];
    const INT32 w = loc[g + 1] - loc[g];
    INT32 left = port->penX + e.ofs;
    INT32 back = 0;
    if (strAsChar && w > 0) {
      // A run handed over as one string carries on from the index of its first character.
      // Characters past the composed part carry no marks.
      const INT32 at = CurrentCharIndex + (i - index);
      const UINT16 here = at < kComposeLimit ? sumstring[at] : 0;
      const UINT16 next = at + 1 < kComposeLimit ? sumstring[at + 1] : 0;
      if ((next != 0 && here == 0) || (next == 0 && IsExceptionChar)) {
        PreviousChar_dXmax = left + w;
        PreviousChar_width = w;
      }
      if (here == 1 || ExceptionCharDisplay) {
        left = PreviousChar_dXmax - w;
        back = w;
      } else if (here == 2) {
        left = PreviousChar_dXmax - (PreviousChar_width - w) / 2 - w;
        back = w;
      }
    }
    INT32 advance = port->extra + port->boldExtra +
                    ((port->face & kFaceProportional) || gAlbumIPCFirstDisplay ? e.wid : font->chWidth);
    if (code == spaceCode) advance += port->spaceExtra;
    if (port->penLevel >= 0 && w > 0 && port->drawGlyph)
      port->drawGlyph(port->target, font, loc[g], w, left, back ? left : port->penX, back ? 0 : advance);
    port->penX += advance - back;
  }
  return port->penX - start;
}

INT32 BMAPF_TextAlignHorizontalCR(const void* text, INT32 index, INT32 count, INT32 sizeFlag) {
  TextPort* port = theTextPort;
  // Measured and drawn from the start of what it is given, always.
  const INT32 n = count < 0 ? -1 : index + count;
  const INT32 dx = Measure(BMAPF_TextBlitHorizontal, text, 0, n, sizeFlag);
  if (!strAsChar) port->penX -= port->alignX == kTextAlignCenter ? dx >> 1 : dx;
  return BMAPF_TextBlitHorizontal(text, 0, n, sizeFlag);
}

INT32 TXTD_DrawCharW(const void* text, INT32 index, INT32 count, INT32 sizeFlag) {
  (void)count;
  TextPort* port = theTextPort;
  fontRcd* font = port->font;
  if (font == nullptr) return 0;
  const INT16 before = Cache(font)[kCacheShown];
  const UNICHAR c = static_cast<UNICHAR>(CharAt(text, index, sizeFlag));
  UNICHAR code[2] = {0, 0};
  const UINT16 glyph = TXTD_GetUnicodeCharWidth(font, c);
  if (glyph) {
    TXTD_SetWCHARRowPointers(font, static_cast<UINT16>(Cache(font)[kCacheStrip]));
    code[0] = static_cast<UNICHAR>(font->fontMin + glyph);
  } else {
    TXTD_SetWCHARRowPointers(font, 0);
    code[0] = static_cast<UNICHAR>(font->chBad);
  }
  const INT32 width = AlignVector(code, 0, 1, 1);
  if (before >= 0) TXTD_SetWCHARRowPointers(font, static_cast<UINT16>(before));
  return width;
}

INT32 TXTD_DrawStringW(const void* text, INT32 index, INT32 count, INT32 sizeFlag) {
  (void)sizeFlag;
  TextPort* port = theTextPort;
  fontRcd* font = port->font;
  if (font == nullptr || text == nullptr) return 0;
  UNICHAR* s = const_cast<UNICHAR*>(static_cast<const UNICHAR*>(text)) + index;

  // 1. Composition; from here on the string is drawn character by character.
  ComposeWideString(s, 0, count);
  strAsChar = true;
  auto ended = [&](INT32 i) { return (count >= 0 && i >= count) || s[i] == 0 || s[i] == port->terminator; };

  // 2. Measuring with the pen hidden. The characters from the first on that live in the first
  // one's strip go to the blit as one string; from the first that does not (or that is, or
  // comes before, a SARA AM, which is measured in its parts) on, one by one.
  INT32 width = 0;
  if (!ended(0)) {
    const INT32 pen = port->penX;
    --port->penLevel;
    const INT32 firstStrip = StripOf(font, s[0]);
    UNICHAR run[kBlitLimit + 1];
    INT32 i = 0;
    while (i < kBlitLimit && !ended(i) && s[i] != kSaraAm && !(!ended(i + 1) && s[i + 1] == kSaraAm) &&
           StripOf(font, s[i]) == firstStrip) {
      run[i] = static_cast<UNICHAR>(FontCode(font, s[i]));
      ++i;
    }
    if (i > 0) {
      run[i] = 0;
      TXTD_SetWCHARRowPointers(font, static_cast<UINT16>(firstStrip));
      CurrentCharIndex = 0;
      width += BMAPF_TextBlitHorizontal(run, 0, i, 1);
    }
    for (; !ended(i); ++i) {
      CurrentCharIndex = static_cast<UINT16>(i);
      IsExceptionChar = !ended(i + 1) && s[i + 1] == kSaraAm;
      if (s[i] == kSaraAm) {
        IsExceptionChar = false;
        ExceptionCharDisplay = true;
        width += TXTD_DrawCharW(&kNikhahit, 0, 1, 1);
        ExceptionCharDisplay = false;
        width += TXTD_DrawCharW(&kSaraAa, 0, 1, 1);
      } else {
        width += TXTD_DrawCharW(s, i, 1, 1);
      }
    }
    IsExceptionChar = false;
    ++port->penLevel;
    port->penX = pen;
    if (Cache(font)[kCacheShown] != firstStrip) TXTD_SetWCHARRowPointers(font, static_cast<UINT16>(firstStrip));
  }

  // 3. Alignment of the whole string, kept within the clip rectangle.
  if (port->alignX == kTextAlignCenter) {
    INT32 x = port->penX - width / 2;
    if (x > port->clipRight) x = port->clipRight;
    if (x < port->clipLeft) x = port->clipLeft;
    port->penX = x;
  } else if (port->alignX == kTextAlignRight) {
    INT32 x = port->penX - width;
    if (x < port->clipLeft) x = port->clipLeft;
    port->penX = x;
  }

  // 4. Drawing, character by character; the composition state starts again.
  PreviousChar_dXmax = 0;
  PreviousChar_width = 0;
  for (INT32 i = 0; !ended(i); ++i) {
    CurrentCharIndex = static_cast<UINT16>(i);
    IsExceptionChar = !ended(i + 1) && s[i + 1] == kSaraAm;
    if (s[i] == kSaraAm) {
      IsExceptionChar = false;
      ExceptionCharDisplay = true;
      TXTD_DrawCharW(&kNikhahit, 0, 1, 1);
      ExceptionCharDisplay = false;
      TXTD_DrawCharW(&kSaraAa, 0, 1, 1);
    } else {
      TXTD_DrawCharW(s, i, 1, 1);
    }
  }
  IsExceptionChar = false;

  // 5. Back to strip 0 and to single characters.
  strAsChar = false;
  if (Cache(font)[kCacheShown] != 0) TXTD_SetWCHARRowPointers(font, 0);
  return width;
}
