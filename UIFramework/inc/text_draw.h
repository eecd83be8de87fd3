// Wide-character text drawing with the bitmap fonts of the resource image: the system's own
// string drawing, alignment step and font blit inside the graphics toolkit's text path.
//
// A font may hold thousands of glyphs split into strips that the character map reaches; the
// scanline pointers (rowTbl) show one strip at a time and the look-up cache in the record
// remembers the last matched map entry. 16-bit text is composed first (text_compose.h), then
// measured, aligned once as a whole, and drawn character by character. Glyph entries are
// checked before use: a bad one draws the font's replacement glyph (chBad), and nothing is
// read outside the record.
//
// The toolkit reaches these functions only through the hooks the firmware installs; they work
// on `theTextPort`, the port's text state, which the hooks fill from the toolkit's current
// port and write back.

#pragma once

#include "base/types.h"
#include "platform/grafix/font_record.h"

inline constexpr INT32 kTextAlignLeft = 0;
inline constexpr INT32 kTextAlignCenter = 1;
inline constexpr INT32 kTextAlignRight = 2;
inline constexpr INT32 kFaceProportional = 0x80;  // cProportional
inline constexpr INT32 kBlitLimit = 128;          // characters per blit call

struct TextPort {
  fontRcd* font;
  INT32 penX;
  INT32 penLevel;             // below 0 the pen is hidden: calls only measure
  INT32 clipLeft, clipRight;  // the clip rectangle's left edge and its right edge (exclusive)
  INT32 alignX;               // kTextAlign...
  INT32 face;                 // kFaceProportional or 0
  INT32 extra;                // extra advance per character
  INT32 boldExtra;            // extra advance of bold text
  INT32 spaceExtra;           // extra advance of the space character
  INT32 terminator;           // ends the text like a 0
  // Draws `width` columns of the strip the scanline pointers show, from `column` on, with the
  // glyph's left edge at x = left; [cellX, cellX + cell) is the character's cell (opaque text
  // clears it first; a mark placed into its base's cell has none).
  void (*drawGlyph)(void* target, const fontRcd* font, INT32 column, INT32 width, INT32 left,
                    INT32 cellX, INT32 cell);
  void* target;
};
extern TextPort* theTextPort;

extern bool strAsChar;              // a string is being drawn character by character
extern bool gAlbumIPCFirstDisplay;  // the album asks for per-glyph widths

// The glyph number of a character in the font, 0 when it has none.
UINT16 TXTD_GetUnicodeCharWidth(fontRcd* font, UINT16 ch);
// Points the scanline pointers at a strip (only when another one is shown).
void TXTD_SetWCHARRowPointers(fontRcd* font, UINT16 strip);
// Points them at the strip of the last matched map entry, unconditionally.
void TXTD_SetRowPointers(fontRcd* font);

INT32 TXTD_DrawStringW(const void* text, INT32 index, INT32 count, INT32 sizeFlag);
INT32 TXTD_DrawCharW(const void* text, INT32 index, INT32 count, INT32 sizeFlag);
INT32 BMAPF_TextAlignHorizontalCR(const void* text, INT32 index, INT32 count, INT32 sizeFlag);
INT32 BMAPF_TextBlitHorizontal(const void* text, INT32 index, INT32 count, INT32 sizeFlag);
