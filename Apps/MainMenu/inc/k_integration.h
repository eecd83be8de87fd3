// The scene engine's host layer: memory, time, debug output, fonts and glyphs, and the
// engine's archive, which is the blob BIN_TAT_KAVELMENU of the resource image rather than a
// file on a drive. The engine calls these from task "T_TAT" only; the work buffers and the
// archive position are single module globals.

#pragma once

#include "base/types.h"
#include "platform/grafix/font_record.h"
#include "platform/uiengine/khi.h"

// The three line records the engine's font names map onto (ascent, descent, advance).
extern KHI_Font systemfont_12;
extern KHI_Font systemfont_16;
extern KHI_Font systemfont_20;

// The archive blob (set at the first open) and the read position.
extern UINT8* gpResource;
extern UINT32 giResourceSize;
extern UINT32 giOffset;

// Glyph work buffers: the finished mask, the three layers of a composite, and sizes.
inline constexpr UINT32 kGlyphMaskBytes = 900;
extern UINT8 FontBitmap[kGlyphMaskBytes];
extern UINT8 FontBitmap_first[kGlyphMaskBytes];
extern UINT8 FontBitmap_second[kGlyphMaskBytes];
extern UINT8 FontBitmap_third[kGlyphMaskBytes];
extern UINT16 Native_Font_width, Native_Font_height;
extern UINT16 Font_current_width, Font_current_height;

// A collapsed Thai cell: bit 31, then the characters' offsets from U+0E00 in bits 0-9, 10-19
// and 20-29 (0 in the third field: no third character).
inline constexpr UINT32 kCollapsedBit = 0x80000000u;

// One glyph of a one-bit toolkit font as an 8-bit mask (lfcolor where set, lbcolor where
// clear), rows packed; its size goes to Font_current_width/height. A glyph larger than the
// work buffer is not drawn (size 0).
void KHI_makeBitmapFont(UINT8* lpTarget, fontRcd* font, UINT16 glyphindex, UINT8 lfcolor,
                        UINT8 lbcolor);
// Rewrites a mask `oldWidth` columns wide as `adjustWidth` columns, the new ones empty on the
// left (same height, Font_current_height).
void KHI_adjustFontWidth_RightAlign(UINT8* targetBitmap, UINT16 oldWidth, UINT16 adjustWidth);
// The bitmap font a line record draws with: SS_18b for the 12 and 16 pixel records, SS_20b
// for the others.
fontRcd* KHI_GlyphFont(const KHI_Font* font);
