// Where the wide-text drawing joins the toolkit: its string drawing, alignment step and font
// blit go into grafixVectors, and each call runs on the text state of the toolkit's current
// port, which is handed over on entry and taken back on return.

#include "UIFramework/inc/grafix_system.h"
#include "UIFramework/inc/text_draw.h"

namespace {

void DrawGlyph(void* target, const fontRcd* font, INT32 column, INT32 width, INT32 left, INT32 cellX,
               INT32 cell) {
  const grafPort* port = static_cast<const grafPort*>(target);
  GRAFIX_DrawGlyph(font, true, column, width, cellX, left - cellX, GRAFIX_GlyphTop(port, port->pnLoc.Y),
                   cell);
}

// Runs one text call on the current port's text state.
INT32 OnPort(INT32 (*proc)(const void*, INT32, INT32, INT32), const void* text, INT32 index, INT32 count,
             INT32 sizeFlag) {
  grafPort* gp = thePort();
  TextPort port{};
  port.font = gp->txFont;
  port.penX = gp->pnLoc.X;
  port.penLevel = gp->pnLevel;
  port.clipLeft = gp->portClip.Xmin;
  port.clipRight = gp->portClip.Xmax;
  port.alignX = gp->txAlignX;
  port.face = gp->txFace;
  port.extra = gp->txExtra;
  port.boldExtra = gp->txBold;
  port.spaceExtra = gp->txSpace;
  port.terminator = gp->txTerm;
  port.drawGlyph = DrawGlyph;
  port.target = gp;
  TextPort* outer = theTextPort;
  theTextPort = &port;
  const INT32 width = proc(text, index, count, sizeFlag);
  theTextPort = outer;
  gp->pnLoc.X = port.penX;
  return width;
}

INT32 DrawStringW(const void* text, INT32 index, INT32 count, INT32 sizeFlag) {
  return OnPort(TXTD_DrawStringW, text, index, count, sizeFlag);
}
INT32 AlignCR(const void* text, INT32 index, INT32 count, INT32 sizeFlag) {
  return OnPort(BMAPF_TextAlignHorizontalCR, text, index, count, sizeFlag);
}
INT32 Blit(const void* text, INT32 index, INT32 count, INT32 sizeFlag) {
  return OnPort(BMAPF_TextBlitHorizontal, text, index, count, sizeFlag);
}

}  // namespace

void InstallTextDrawing() {
  grafixVectors.textDrawW = DrawStringW;
  grafixVectors.textAlignCR = AlignCR;
  grafixVectors.textBlit = Blit;
}
