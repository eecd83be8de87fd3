// Control painting: how one control is framed, clipped and drawn. The phone adds to the
// toolkit's text controls a transparent background (0xF81F: only the glyphs are drawn), a left
// text offset, text drawn from the owner's pointer with or without word wrap, a clip rectangle
// of its own and a callback after the text is painted; pictures are converted to the screen's
// format on every paint.

#include <cstdlib>
#include <cstring>

#include "UIFramework/inc/grafix_system.h"

namespace {

constexpr INT32 kBorderInset = 4;
constexpr UINT16 kLight3D = 0xFFFF;

// The window whose control is being painted (its rectangle is the clip after text).
TK_WINDOW paintingWindow = nullptr;

bool IsTextKind(INT16 type) { return type >= TEXT && type <= RTEXT; }

INT32 LineSpacing() {
  const fontRcd* font = thePort()->txFont;
  return font != nullptr ? font->lnSpacing : 0;
}

// ---- Breaking text into lines ----

struct Line {
  INT32 start;
  INT32 length;
};

struct Lines {
  Line line[CTRL_TEXT_LINES];
  INT32 count = 0;
  // A text of more lines than the table holds draws its first CTRL_TEXT_LINES.
  void Close(INT32 start, INT32 end) {
    if (count < CTRL_TEXT_LINES) line[count++] = {start, end > start ? end - start : 0};
  }
};

struct BreakRules {
  bool wrap;            // the width rule applies at word ends
  bool widthAtFeed;     // ... and at line feeds too
  bool cutLongWords;    // a word wider than the rectangle is cut up
  bool composite;       // measurement may report composed Thai and Vietnamese characters
};

INT32 RunWidth(const UNICHAR* text, INT32 start, INT32 end) {
  CharCountComposite = 0;
  return end > start ? TextWidth16(text, start, end - start) : 0;
}

// The longest run of the word from `start` that fits (at least one character).
INT32 CutEnd(const UNICHAR* text, INT32 start, INT32 end, INT32 width) {
  INT32 fit = start + 1;
  while (fit < end && RunWidth(text, start, fit + 1) <= width) ++fit;
  return fit;
}

void BreakText(const UNICHAR* text, INT32 length, INT32 width, const BreakRules& rules,
               Lines* out) {
  INT32 lineStart = 0;
  INT32 i = 0;
  while (i <= length) {
    INT32 j = i;
    while (j < length && text[j] != u' ' && text[j] != u'\n') ++j;
    const bool feed = j < length && text[j] == u'\n';
    if (rules.wrap && (!feed || rules.widthAtFeed)) {
      INT32 end = j;
      // Blanks at the end of a line show nothing: they never push it past the width (else a
      // hand-broken line that fits would be followed by a line of blanks).
      while (end > lineStart && text[end - 1] == u' ') --end;
      const bool tooWide = RunWidth(text, lineStart, end) > width;
      if (rules.composite) end -= CharCountComposite;
      if (tooWide && i == lineStart) {
        if (rules.cutLongWords) {
          // Every cut but the last is a line; the last goes on with what follows.
          INT32 cut = i;
          for (INT32 stop = CutEnd(text, cut, j, width); stop < j;
               stop = CutEnd(text, cut, j, width)) {
            out->Close(cut, stop);
            cut = stop;
          }
          lineStart = cut;
        } else {
          // The over-long word stands alone; the next line begins at the space after it.
          out->Close(lineStart, end);
          lineStart = feed ? j + 1 : j;
          i = j + 1;
          continue;
        }
      } else if (tooWide) {
        // Closed before the last word, without the space before it; the word is read again.
        out->Close(lineStart, i - 1);
        lineStart = i;
        continue;
      }
    }
    if (feed) {
      out->Close(lineStart, j);
      lineStart = j + 1;
    }
    i = j + 1;
  }
  if (lineStart < length || out->count == 0) out->Close(lineStart, length);
}

// Draws the lines from the pen position down, moved up for bottom and middle alignment so the
// block keeps its place.
void DrawLines(const UNICHAR* text, const Lines& lines, const rect* r, INT32 x) {
  grafPort* port = thePort();
  const INT32 spacing = LineSpacing();
  INT32 y = port->pnLoc.Y;
  const INT32 height = lines.count * spacing;
  if (lines.count > 1 && height < r->Ymax - r->Ymin) {
    if (port->txAlignY == alignBottom) y -= (lines.count - 1) * spacing;
    if (port->txAlignY == alignMiddle) y -= (lines.count - 1) * (spacing / 2);
  }
  for (INT32 n = 0; n < lines.count; ++n) {
    MoveTo(x, y);
    RS_Text_Draw(text, TXT16, lines.line[n].start, lines.line[n].length);
    y += spacing;
  }
}

void Frame3D(const rect& r, bool pressed) {
  grafPort* port = thePort();
  const INT32 pen = port->pnColor;
  const UINT16 topLeft = pressed ? static_cast<UINT16>(grafixConfig.def3DShadow) : kLight3D;
  const UINT16 bottomRight = pressed ? kLight3D : static_cast<UINT16>(grafixConfig.def3DShadow);
  PenColor(topLeft);
  MoveTo(r.Xmin, r.Ymax);
  LineTo(r.Xmin, r.Ymin);
  LineTo(r.Xmax, r.Ymin);
  PenColor(bottomRight);
  LineTo(r.Xmax, r.Ymax);
  LineTo(r.Xmin, r.Ymax);
  port->pnColor = pen;
}

rect Shrunk(const rect& r, INT32 by) {
  return {r.Xmin + by, r.Ymin + by, r.Xmax - by, r.Ymax - by};
}

// The picture converted to the port's format in a buffer of its own, written at r.
void WriteConverted(const image* picture, const rect& r) {
  const INT32 bits = thePort()->portMap->pixBits;
  const INT32 size = XlateImage(picture, nullptr, bits, nullptr, nullptr);
  if (size <= 0) return;
  auto* converted = static_cast<image*>(std::malloc(size));
  XlateImage(picture, converted, bits, nullptr, nullptr);
  WriteImage(&r, converted);
  std::free(converted);
}

void PaintText(CTRL* c) {
  grafPort* port = thePort();
  PenColor(c->cFore);
  BackColor(c->cBack);
  INT32 x = c->cRect.Xmin;
  INT32 y = c->cRect.Ymin;
  INT32 width = c->hRect.Xmax - c->hRect.Xmin;
  const rect clip = c->textRect != nullptr ? *c->textRect : c->hRect;
  ClipRect(&clip);
  const bool transparent = c->cBack == kTransparent565;
  if (!transparent) RS_Rectangle_Draw(ERASE, &c->cRect, 0, 0);
  const bool border = (c->cAttrib & HASBORDER) != 0;
  if (border) {
    x += kBorderInset;
    y += kBorderInset;
    width -= 2 * kBorderInset;
  }
  const INT32 spacing = LineSpacing();
  if ((c->cAttrib & CENTERED) != 0) {
    y = c->cRect.Ymin + (c->cRect.Ymax - c->cRect.Ymin) / 2;
    port->txAlignY = alignMiddle;
  } else if (c->vJustify == alignBottom) {
    y += spacing;
    port->txAlignY = alignBottom;
  } else if (c->vJustify == alignMiddle) {
    y += spacing / 2;
    port->txAlignY = alignMiddle;
  } else if (c->vJustify == alignTop) {
    port->txAlignY = alignTop;
  }
  if (c->hJustify == alignCenter) x += width / 2;
  else if (c->hJustify == alignRight) x += width;
  MoveTo(x, y);
  if (c->data != nullptr) {
    if (transparent) RasterOp(xREPx);
    CTRL_Draw_Text_String_v2(&c->hRect, c->data, c->textXOffset, c->drawMultiLine);
    if (transparent) RasterOp(zREPz);
  } else {
    // A see-through control leaves what lies beneath its glyphs, whichever text it draws.
    if (transparent) RasterOp(xREPx);
    CTRL_Draw_Text_String(border ? &clip : &c->hRect, c->title);
    if (transparent) RasterOp(zREPz);
  }
  if (border) {
    const rect grown{c->cRect.Xmin, c->cRect.Ymin, c->cRect.Xmax + 1, c->cRect.Ymax + 1};
    ClipRect(&grown);
    CTRL_Draw_Border(c->cAttrib, c->type, &c->cRect);
  }
  if (paintingWindow != nullptr) ClipRect(&paintingWindow->wRect);
}

}  // namespace

// ---- One control ----

void TK_Draw_Control(TK_WINDOW window, CTRL* control) {
  if (window == nullptr || control == nullptr) return;
  if (window->wPort == nullptr && (window->wAttrib & HIDEATTR) != 0) return;
  if (control->custDrawProc != nullptr) {
    control->custDrawProc(window, control);
    return;
  }
  // Drawn straight into a window's own port, the control is copied to the screen at once.
  grafPort* saved = thePort();
  const bool toScreen = offscrPort == nullptr && window->wClass != MENUWND &&
                        window->wPort != nullptr && saved != window->wPort;
  if (toScreen) {
    SetPort(window->wPort);
    ClipRegion(nullptr);
  }
  PushGrafix();
  WIND_LIST** curr = window->wParent != nullptr ? &window->wParent->cwCurr : &DeskTop.wCurr;
  WIND_LIST* savedCurr = *curr;
  for (WIND_LIST* i = window->wParent != nullptr ? window->wParent->cwStart : DeskTop.wStart;
       i != nullptr; i = i->next) {
    if (i->data == window) *curr = i;
  }
  TK_WINDOW savedWindow = paintingWindow;
  paintingWindow = window;
  SetFont(control->font);
  const TextSetUp text{cProportional, control->hJustify, control->vJustify};
  RS_Text_Setup(&text);
  ProtectRect(&control->cRect);
  const TK_WINDOW owner = window->wParent != nullptr ? window->wParent : window;
  ClipRect(&owner->clientRect);

  switch (control->type) {
    case PICTURE_BOX: CTRL_Paint_Picture_Box(control); break;
    case PICTURE_BUTTON: CTRL_Paint_Picture_Button(control); break;
    case SLIDER_BAR: {
      const rect grown{control->cRect.Xmin, control->cRect.Ymin, control->cRect.Xmax + 1,
                       control->cRect.Ymax + 1};
      ClipRect(&grown);
      CTRL_Paint_Control(control);
      break;
    }
    case PUSH_BUTTON: case RADIO_BUTTON: case LIST_BOX: case PROMPT_BOX: case COMBO_BOX:
    case SPIN_BOX: case CHECK_BOX: case TEXT_BOX: case EDIT_BOX: case TRACK_BAR: case GRID_BOX:
    case TEXT: case LTEXT: case CTEXT: case RTEXT:
      CTRL_Paint_Control(control);
      break;
    default: break;  // icon buttons, menu items and lines belong to the toolkit's own menus
  }

  ProtectRect(nullptr);
  paintingWindow = savedWindow;
  *curr = savedCurr;
  PopGrafix();
  if (toScreen) {
    SetPort(saved);
    const rect r{control->cRect.Xmin, control->cRect.Ymin, control->cRect.Xmax + 1,
                 control->cRect.Ymax + 1};
    GRAFIX_CopyToScreen(window, r);
  }
  if (control->type >= LTEXT && control->type <= RTEXT && control->function != nullptr &&
      control->drawEventHandler != nullptr) {
    control->function(control->drawEventHandler);
  }
}

// Text kinds are the phone's; the toolkit's own dialog kinds are never created by it and
// draw their frame only.
void CTRL_Paint_Control(CTRL* control) {
  if (IsTextKind(control->type)) {
    PaintText(control);
    return;
  }
  CTRL_Draw_Border(control->cAttrib | HASBORDER, control->type, &control->cRect);
}

// A picture box may be left without a picture on purpose (a multi-toggle on the entry after
// its last picture, a record whose picture is 0): it shows nothing, and the window around it
// paints on.
void CTRL_Paint_Picture_Box(CTRL* control) {
  if (control->picture == nullptr) return;
  WriteConverted(control->picture, control->hRect);
  if ((control->cAttrib & HASBORDER) == 0) return;
  if ((control->cAttrib & HAS3DBORDER) != 0) {
    Frame3D(control->cRect, false);
  } else {
    PenColor(control->cFore);
    RS_Rectangle_Draw(FRAME, &control->cRect, 0, 0);
  }
}

void CTRL_Paint_Picture_Button(CTRL* control) {
  const INT32 shift = control->state == 1 ? 2 : 1;
  rect at = Shrunk(control->hRect, 1);
  at = {at.Xmin + shift, at.Ymin + shift, at.Xmax + shift, at.Ymax + shift};
  RasterOp(zREPz);
  if (control->picture != nullptr) WriteConverted(control->picture, at);
  if ((control->cAttrib & HASBORDER) == 0) return;
  PenColor(control->cFore);
  RS_Rectangle_Draw(FRAME, &control->cRect, 0, 0);
  if ((control->cAttrib & HAS3DBORDER) != 0) {
    Frame3D(Shrunk(control->hRect, 1), control->state == 1);
    const rect inner = Shrunk(control->hRect, 2);
    RS_Rectangle_Draw(FRAME, &inner, 0, 0);
  }
}

// ---- Text ----

void CTRL_Draw_Text_String_v2(const rect* r, const UNICHAR* text, INT32 leftOffset,
                              BOOL multiLine) {
  UNICHAR work[CTRL_TEXT_CHARS + 1];
  INT32 length = 0;
  while (length < CTRL_TEXT_CHARS && text[length] != 0) {
    work[length] = text[length];
    ++length;
  }
  work[length] = 0;
  const INT32 x = thePort()->pnLoc.X + leftOffset;
  Lines lines;
  BreakText(work, length, r->Xmax - r->Xmin, {multiLine != 0, true, false, true}, &lines);
  DrawLines(work, lines, r, x);
}

void CTRL_Draw_Text_String(const rect* r, const UNICHAR* text) {
  INT32 length = 0;
  while (length < CTRL_TEXT_CHARS && text[length] != 0) ++length;
  Lines lines;
  BreakText(text, length, r->Xmax - r->Xmin, {true, false, true, false}, &lines);
  DrawLines(text, lines, r, thePort()->pnLoc.X);
}

// ---- Borders and boxes ----

void CTRL_Draw_Border(UINT32 attrib, INT16 kind, const rect* r) {
  if ((attrib & HASBORDER) == 0) return;
  if ((attrib & HAS3DBORDER) != 0) {
    if (kind == RADIO_BUTTON) {
      const INT32 pen = thePort()->pnColor;
      PenColor(grafixConfig.def3DShadow);
      RS_Oval_Draw(FRAME, r);
      PenColor(pen);
    } else {
      Frame3D(*r, false);
    }
    return;
  }
  if (kind == RADIO_BUTTON) RS_Oval_Draw(FRAME, r);
  else RS_Rectangle_Draw(FRAME, r, 0, 0);
}

void TK_Draw_3D_Box(INT32 x, INT32 y, INT32 width, INT32 height, INT32 pen, INT32 back) {
  grafPort* port = thePort();
  const INT32 savedPen = port->pnColor, savedBack = port->bkColor;
  const rect box{x, y, x + width, y + height};
  BackColor(back);
  RS_Rectangle_Draw(ERASE, &box, 0, 0);
  PenColor(pen);
  RS_Rectangle_Draw(FRAME, &box, 0, 0);
  Frame3D({x - 1, y - 1, x + width + 1, y + height + 1}, false);
  port->pnColor = savedPen;
  port->bkColor = savedBack;
}

// The toolkit's list, prompt, combo, spin, text, edit and slider controls are never created on
// the phone, so there is nothing of theirs to refill.
void TK_Fill_Control(TK_WINDOW, CTRL*) {}
