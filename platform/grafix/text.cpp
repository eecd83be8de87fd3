// Text: the font set-up of the current port, the text entry point and the default bitmap-font
// drawing (fixed cells from glyph strip 0). The phone replaces the string drawing, alignment
// and blit through grafixVectors; the entry point always hands them a copy of the caller's
// text, because the phone's composition rewrites the text it is given.

#include <cstring>
#include <string>

#include "platform/grafix/grafix.h"
#include "platform/grafix/raster_inner.h"
#include "platform/port/addr.h"

namespace {

template <typename T>
const T* Table(const fontRcd* font, int32_t offset) {
  return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(font) + offset);
}

// The text from index, up to count characters or the terminating 0 (count < 0: no limit).
std::u16string OwnCopy(const char16_t* text, int32_t index, int32_t count) {
  std::u16string copy;
  for (int32_t i = index; (count < 0 || i - index < count) && text[i] != 0; ++i) {
    copy.push_back(text[i]);
  }
  return copy;
}

int32_t Measure(grafPort* port, TextProc proc, const void* text, int32_t index, int32_t count,
                int32_t sizeFlag) {
  const point pen = port->pnLoc;
  --port->pnLevel;
  const int32_t width = proc(text, index, count, sizeFlag);
  ++port->pnLevel;
  port->pnLoc = pen;
  return width;
}

}  // namespace

int32_t GRAFIX_GlyphOf(const fontRcd* font, uint16_t code) {
  if (font == nullptr) return -1;
  if (font->numCMaps == 0) {
    return code >= font->fontMin && code <= font->fontMax ? code - font->fontMin : -1;
  }
  const fontCMap* map = Table<fontCMap>(font, font->cmapTbl & 0xFFFF);
  for (uint16_t i = 0; i < font->numCMaps; ++i) {
    if (map[i].strip == 0 && code >= map[i].first && code <= map[i].last) {
      return map[i].glyph + (code - map[i].first);
    }
  }
  return -1;
}

int32_t GRAFIX_GlyphTop(const grafPort* port, int32_t y) {
  const fontRcd* font = port->txFont;
  if (font == nullptr) return y;
  switch (port->txAlignY) {
    case alignTop: return y;
    case alignBottom: return y - font->chHeight;
    case alignMiddle: return y - font->chHeight / 2;
    default: return y - font->ascent;
  }
}

void GRAFIX_DrawGlyph(const fontRcd* font, bool useRowTbl, int32_t column, int32_t width,
                      int32_t penX, int32_t ofs, int32_t y, int32_t advance) {
  grafPort* port = thePort();
  if (port->pnLevel < 0 || font == nullptr) return;
  const int32_t height = font->chHeight;
  if (port->rasterOp != xREPx) {
    grafix::FillRect(port, {penX, y, penX + advance, y + height},
                     static_cast<uint16_t>(port->bkColor));
  }
  const int32_t rowBytes = Table<fontGrafMap>(font, font->grafMapTbl)->pixBytes;
  const uint16_t pen = static_cast<uint16_t>(port->pnColor);
  const int32_t left = penX + ofs;
  grafix::ForEachClip(port, {left, y, left + width, y + height}, [&](const rect& c) {
    for (int32_t row = c.Ymin; row < c.Ymax; ++row) {
      const int32_t a = row - y;
      const uint8_t* line =
          useRowTbl ? U32_TO_PTR(const uint8_t*, Table<uint32_t>(font, font->rowTbl)[a])
                    : Table<uint8_t>(font, font->fontTbl) + static_cast<size_t>(a) * rowBytes;
      uint16_t* out = grafix::PixelAt(port->portMap, 0, row);
      for (int32_t x = c.Xmin; x < c.Xmax; ++x) {
        const int32_t bit = column + (x - left);
        if (line[bit >> 3] & (0x80 >> (bit & 7))) out[x] = pen;
      }
    }
  });
}

// The default blit: each code through the character map of strip 0, the font's replacement
// character for codes it lacks, fixed cells unless the face is proportional.
int32_t grafix::DefaultBlit(const void* text, int32_t index, int32_t count, int32_t sizeFlag) {
  grafPort* port = thePort();
  const fontRcd* font = port->txFont;
  if (font == nullptr) return 0;
  const int16_t* loc = Table<int16_t>(font, font->locTbl);
  const ofswid* ow = Table<ofswid>(font, font->ofwdTbl);
  const int32_t top = GRAFIX_GlyphTop(port, port->pnLoc.Y);
  int32_t width = 0;
  for (int32_t i = index; count < 0 || i - index < count; ++i) {
    const int32_t code = sizeFlag != 0 ? static_cast<const char16_t*>(text)[i]
                                       : static_cast<const uint8_t*>(text)[i];
    if (code == port->txTerm || code == 0) break;
    int32_t glyph = GRAFIX_GlyphOf(font, static_cast<uint16_t>(code));
    if (glyph < 0) glyph = GRAFIX_GlyphOf(font, static_cast<uint16_t>(font->chBad));
    if (glyph < 0 || glyph > font->fontMax - font->fontMin) continue;
    const ofswid& entry = ow[glyph];
    int32_t advance = port->txExtra + ((port->txFace & cProportional) ? entry.wid : font->chWidth);
    if (code == ' ') advance += port->txSpace;
    GRAFIX_DrawGlyph(font, false, loc[glyph], loc[glyph + 1] - loc[glyph], port->pnLoc.X,
                     entry.ofs, top, advance);
    port->pnLoc.X += advance;
    width += advance;
  }
  return width;
}

// Measures with the pen hidden, moves the start by the port's horizontal alignment (centred
// and right-aligned text stay within the clip rectangle), then draws.
int32_t grafix::DefaultAlignedText(const void* text, int32_t index, int32_t count,
                                   int32_t sizeFlag) {
  grafPort* port = thePort();
  const int32_t width = Measure(port, port->txBlit, text, index, count, sizeFlag);
  if (port->pnLevel < 0) {
    port->pnLoc.X += width;
    return width;
  }
  int32_t start = port->pnLoc.X;
  if (port->txAlignX == alignCenter) {
    start -= width / 2;
    if (start + width > port->portClip.Xmax) start = port->portClip.Xmax - width;
    if (start < port->portClip.Xmin) start = port->portClip.Xmin;
  } else if (port->txAlignX == alignRight) {
    start -= width;
    if (start < port->portClip.Xmin) start = port->portClip.Xmin;
  }
  port->pnLoc.X = start;
  port->txBlit(text, index, count, sizeFlag);
  return width;
}

void SetFont(fontRcd* font) {
  grafPort* port = thePort();
  port->txFont = font;
  port->txBlit = grafixVectors.textBlit;
}

void RS_Text_Setup(const TextSetUp* setup) {
  grafPort* port = thePort();
  port->txFace = setup->face;
  port->txAlignX = setup->alignX;
  port->txAlignY = setup->alignY;
  port->txBlit = grafixVectors.textBlit;
  port->txAlign = setup->alignX == alignLeft ? grafixVectors.textBlit : grafixVectors.textAlignCR;
}

int32_t RS_Text_Draw(const void* text, int32_t type, int32_t index, int32_t count) {
  grafPort* port = thePort();
  const bool wide = type == CH16 || type == CHWIDE || type == STR16 || type == STRWIDE ||
                    type == TXT16 || type == TXTWIDE;
  const int32_t savedTerm = port->txTerm;
  if (type == CH || type == CH16 || type == CHWIDE) {
    const int32_t ch = wide ? *static_cast<const char16_t*>(text)
                            : *static_cast<const uint8_t*>(text);
    port->txTerm = ~ch & 0xFFFF;  // a character never ends itself
    index = 0;
    count = 1;
  } else if (type == STR || type == STR16 || type == STRWIDE) {
    index = 0;
    count = -1;
  }
  if (wide) {
    std::u16string copy = OwnCopy(static_cast<const char16_t*>(text), index, count);
    grafixVectors.textDrawW(copy.c_str(), 0, static_cast<int32_t>(copy.size()), 1);
  } else {
    if (count < 0) count = static_cast<int32_t>(std::strlen(static_cast<const char*>(text)));
    port->txAlign(text, index, count, 0);
  }
  port->txTerm = savedTerm;
  return 0;
}

int32_t TextWidth16(const char16_t* text, int32_t index, int32_t count) {
  std::u16string copy = OwnCopy(text, index, count);
  return Measure(thePort(), grafixVectors.textDrawW, copy.c_str(), 0,
                 static_cast<int32_t>(copy.size()), 1);
}

int32_t StringWidth16(const char16_t* text) { return TextWidth16(text, 0, -1); }

int32_t CharWidth16(char16_t c) { return TextWidth16(&c, 0, 1); }
