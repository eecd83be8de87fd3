// The toolkit's bitmap-font record, as it is stored in the resource image and read in place.
// Every table lives after the record in the same blob and is reached by a byte offset from the
// record's first byte, so a font can be mapped anywhere (the paged window) without fix-ups.
// The layout is fixed at 32-bit little-endian, because the resource-image generator writes it
// on the host and the firmware reads it as it lies in flash.
//
// Glyph bitmap: one bit per pixel, most significant bit first, `numCRows` strips of `chHeight`
// scanlines each, every scanline `grafMapTbl`'s bytes-per-row wide. A glyph number g (0 ..)
// occupies columns locTbl[g] .. locTbl[g + 1] - 1 of the strip its character-map entry names.
#pragma once

#include <cstdint>

struct ofswid {
  uint8_t wid;  // advance of the glyph in proportional spacing
  int8_t ofs;   // left bearing added to the pen position
};

// One entry of the character map: codes first..last are glyphs glyph..glyph+(last-first),
// drawn from strip `strip`.
struct fontCMap {
  uint16_t first;
  uint16_t last;
  uint16_t glyph;
  uint16_t strip;
};

// The bitmap's map: what the blit needs to walk one scanline.
struct fontGrafMap {
  int32_t pixBytes;   // bytes per scanline
  int32_t pixWidth;   // pixels per scanline
  int32_t pixHeight;  // scanlines per strip (== chHeight)
  int32_t pixBits;    // bits per pixel (1)
};

struct fontRcd {
  char fontName[16];     // e.g. "SS_C14_11", NUL-padded
  uint32_t fontSize;     // total bytes of the record and its tables
  uint16_t fontVersion;  // 1
  uint16_t fontFlags;    // reserved, 0
  uint16_t fontMax;      // highest character code of the glyph tables (fontMin + glyphs - 1)
  uint16_t fontMin;      // lowest character code of the glyph tables (usually 0)
  int16_t chWidth;       // fixed cell width
  int16_t chHeight;      // strip height in scanlines
  int16_t chBad;         // replacement character code (within fontMin..fontMax)
  int16_t ascent;        // pixels above the baseline
  int16_t descent;       // pixels below the baseline
  int16_t lnSpacing;     // distance between baselines of two lines
  uint16_t numCRows;     // number of glyph strips
  uint16_t numCMaps;     // entries of the character map
  int32_t ofwdTbl;       // -> ofswid[fontMax - fontMin + 1]
  int32_t locTbl;        // -> int16_t[glyphs + 1], glyph column positions within a strip
  int32_t grafMapTbl;    // -> fontGrafMap
  int32_t rowTbl;        // -> uint32_t[chHeight], scanline pointers the blit uses (32-bit
                         //    addresses; written at run time when the strip changes)
  int32_t fontTbl;       // -> glyph bitmap: numCRows * chHeight * pixBytes bytes
  int32_t cmapTbl;       // -> fontCMap[numCMaps]; only the low 16 bits are used
  int32_t offwidTbl;     // -> int16_t[3] lookup cache: matched map entry, its strip, the strip
                         //    the scanline pointers show now (starts {0, 0, 0})
};
static_assert(sizeof(fontRcd) == 72, "the generator and the firmware agree on this layout");
