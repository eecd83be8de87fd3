// The phone's code inside the graphics toolkit: the colour-keyed blit behind CopyBlit, the
// screen target, the window set-up, window painting and the copy to the screen, control
// painting with its word wrap, and a few composed screens against golden pictures.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "UIFramework/inc/grafix_system.h"
#include "drivers/video/screen_manager.h"
#include "tests/Apps/Common/Grafix/toolkit_start.h"
#include "tests/platform/grafix/grafix_test_support.h"

namespace {

using grafix_test::Font;
using grafix_test::Pixel;

constexpr uint16_t kKey = 0xF81F;

class GrafixSystem : public ::testing::Test {
 protected:
  void SetUp() override { grafix_test::StartToolkit(Font()); }
  void TearDown() override { grafix_test::StopToolkit(); }

  static void Fill(grafPort* port, uint16_t color) {
    uint16_t* p = reinterpret_cast<uint16_t*>(port->portMap->pixBase);
    std::fill_n(p, port->portMap->pixBytes / 2 * port->portMap->pixHeight, color);
  }
  // A pattern that tells every pixel apart (and avoids the key).
  static uint16_t PatternAt(int x, int y) { return static_cast<uint16_t>((x * 7 + y * 331) & 0x7FFF); }
  static void FillPattern(grafPort* port) {
    for (int y = 0; y < port->portMap->pixHeight; ++y) {
      for (int x = 0; x < port->portMap->pixWidth; ++x) {
        reinterpret_cast<uint16_t*>(port->portMap->pixBase + y * port->portMap->pixBytes)[x] =
            PatternAt(x, y);
      }
    }
  }
};

// ---- The colour-keyed blit ----

struct BlitCase {
  const char* name;
  rect from, to;
  bool samePort;
  bool keySource;                  // the source is all 0xF81F
  std::vector<rect> clipRegion;    // empty: none
  rect clip;                       // the destination port's clip rectangle
};

TEST_F(GrafixSystem, CopyBlitCases) {
  const rect kAll{0, 0, 320, 240};
  const BlitCase kCases[] = {
      {"a source of only 0xF81F leaves the destination unchanged", {10, 10, 60, 40},
       {100, 100, 150, 130}, false, true, {}, kAll},
      {"a one-row-down copy within one port", {0, 20, 320, 120}, {0, 21, 320, 121}, true, false,
       {}, kAll},
      {"a one-row-up copy within one port", {0, 21, 320, 121}, {0, 20, 320, 120}, true, false,
       {}, kAll},
      {"one pixel right on the same rows", {5, 5, 205, 50}, {6, 5, 206, 50}, true, false, {},
       kAll},
      {"odd width and unaligned start", {3, 7, 34, 19}, {41, 60, 72, 72}, false, false, {},
       kAll},
      {"clipped by the clip rectangle", {0, 0, 100, 100}, {50, 50, 150, 150}, false, false, {},
       {70, 60, 120, 90}},
      {"clipped by a region of two rectangles", {0, 0, 100, 100}, {50, 50, 150, 150}, false,
       false, {{50, 50, 80, 150}, {100, 60, 150, 70}}, kAll},
      {"one row down within one port through a region", {0, 20, 200, 120}, {0, 21, 200, 121},
       true, false, {{0, 21, 100, 121}, {100, 21, 200, 121}}, kAll},
  };
  for (const BlitCase& c : kCases) {
    SCOPED_TRACE(c.name);
    grafPort* src = OpenOffscreenPort(320, 240);
    grafPort* dst = c.samePort ? src : OpenOffscreenPort(320, 240);
    if (c.keySource) Fill(src, kKey); else FillPattern(src);
    if (!c.samePort) Fill(dst, 0x1234);
    // The expected picture: the source read whole first, then written where the clip allows.
    std::vector<uint16_t> before(320 * 240), expected(320 * 240);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) before[y * 320 + x] = Pixel(dst, x, y);
    expected = before;
    const int dx = c.from.Xmin - c.to.Xmin, dy = c.from.Ymin - c.to.Ymin;
    for (int y = c.to.Ymin; y < c.to.Ymax; ++y) {
      for (int x = c.to.Xmin; x < c.to.Xmax; ++x) {
        bool inside = x >= c.clip.Xmin && x < c.clip.Xmax && y >= c.clip.Ymin && y < c.clip.Ymax;
        if (!c.clipRegion.empty()) {
          bool inRegion = false;
          for (const rect& r : c.clipRegion)
            inRegion |= x >= r.Xmin && x < r.Xmax && y >= r.Ymin && y < r.Ymax;
          inside &= inRegion;
        }
        const uint16_t s = c.samePort ? before[(y + dy) * 320 + x + dx] : Pixel(src, x + dx, y + dy);
        if (inside && s != kKey) expected[y * 320 + x] = s;
      }
    }
    SetPort(dst);
    ClipRect(&c.clip);
    region* rgn = nullptr;
    if (!c.clipRegion.empty()) {
      OpenRegion();
      for (const rect& r : c.clipRegion) RS_Rectangle_Draw(PAINT, &r, 0, 0);
      rgn = CloseRegion();
      ClipRegion(rgn);
    }
    ASSERT_EQ(CopyBlit(src, dst, &c.from, &c.to), 0);
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) wrong += Pixel(dst, x, y) != expected[y * 320 + x];
    EXPECT_EQ(wrong, 0);
    DestroyRegion(rgn);
    SetPort(&screenPort);
    if (!c.samePort) ClosePort(dst);
    ClosePort(src);
  }
}

TEST_F(GrafixSystem, KeyedBlitLeavesKeyPixelsOutOnEveryPath) {
  // Aligned even rows go through the block copy, others pixel by pixel, backwards copies from
  // the end: a key pixel at each place of a row must survive all three.
  for (int width : {28, 30, 31, 14, 1}) {
    for (bool backwards : {false, true}) {
      SCOPED_TRACE(testing::Message() << "width " << width << (backwards ? " backwards" : ""));
      std::vector<uint16_t> buffer(2 * 64, 0);
      uint16_t* a = buffer.data();
      uint16_t* b = buffer.data() + 64;
      const uint16_t* src = backwards ? a : b;
      uint16_t* dst = backwards ? b : a;
      for (int x = 0; x < width; ++x) const_cast<uint16_t*>(src)[x] = x % 3 == 1 ? kKey : x + 1;
      for (int x = 0; x < width; ++x) dst[x] = 0x0777;
      M16BD_RepDestM16Bit(src, 128, dst, 128, width, 1);
      for (int x = 0; x < width; ++x) EXPECT_EQ(dst[x], x % 3 == 1 ? 0x0777 : x + 1) << x;
    }
  }
}

// ---- Screen target ----

TEST_F(GrafixSystem, ClearScreenClearsOneScreenOfPixelsAndNoMore) {
  uint8_t* frame = U32_TO_PTR(uint8_t*, GRAFIX_SCREEN_FRAME);
  EXPECT_EQ(screenMap.pixBase, frame) << "the toolkit draws into the window system's frame";
  std::memset(frame - 16, 0xAB, 153600 + 32);
  SCREENT_ClearScreen();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(frame[-1 - i], 0xAB);
    EXPECT_EQ(frame[153600 + i], 0xAB);
  }
  int nonzero = 0;
  for (int i = 0; i < 153600; ++i) nonzero += frame[i] != 0;
  EXPECT_EQ(nonzero, 0);
}

// ---- Window set-up ----

TEST_F(GrafixSystem, ASetUpThatOnlyRemovesHiddenChangesNothingElseAndIsSpentAfterwards) {
  TK_WINDOW w = TK_Create_Window(APPLICATION, u"Win", 10, 20, 100, 80, nullptr,
                                 HIDEATTR | HASBORDER);
  const TK_WINDOW_STRUCT before = *w;
  TK_Init_Window_Setup();
  theWndSetUp.removeAttrib = HIDEATTR;
  TK_Window_Setup(w);
  EXPECT_EQ(w->wAttrib, static_cast<uint32_t>(HASBORDER));
  TK_WINDOW_STRUCT after = *w;
  after.wAttrib = before.wAttrib;
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);

  WndSetUp unset;
  std::memcpy(&unset, &theWndSetUp, sizeof unset);
  TK_Init_Window_Setup();
  EXPECT_EQ(std::memcmp(&unset, &theWndSetUp, sizeof unset), 0);

  theWndSetUp.cBack = 0x001F;  // without its flag
  theWndSetUp.wTitle = u"New";
  theWndSetUp.btnHeight = 9;
  TK_Window_Setup(w);
  EXPECT_EQ(w->cBack, before.cBack);
  EXPECT_EQ(std::u16string(w->wTitle), u"New");
  EXPECT_EQ(w->btnHeight, 9);
}

// ---- Window painting ----

TEST_F(GrafixSystem, ATopWindowPaintsIntoItsOwnPortAndAChildIntoItsParents) {
  TK_WINDOW top = TK_Create_Window(DEFAULTWND, u"Top", 0, 0, 320, 240, nullptr, 0);
  TK_WINDOW child = TK_Create_Child_Window(top, DEFAULTWND, u"Child", 40, 40, 80, 60, nullptr, 0, 0);
  top->cBack = 0x07E0;
  child->cBack = 0x001F;
  ASSERT_NE(top->wPort, &screenPort);
  EXPECT_EQ(child->wPort, top->wPort);
  Fill(&screenPort, 0);
  TK_Paint_Window(top);
  EXPECT_EQ(Pixel(top->wPort, 50, 50), 0x07E0);
  EXPECT_EQ(Pixel(&screenPort, 50, 50), 0x07E0) << "shown once painted";
  TK_Paint_Window(child);
  EXPECT_EQ(Pixel(top->wPort, 50, 50), 0x001F);
  EXPECT_EQ(Pixel(top->wPort, 39, 39), 0x07E0);
  EXPECT_EQ(Pixel(&screenPort, 50, 50), 0x001F);
}

TEST_F(GrafixSystem, ShowWindowCopiesOnlyTheWindowRectanglePlusTheBorderEdge) {
  for (bool border : {false, true}) {
    SCOPED_TRACE(border ? "with a border" : "without");
    TK_WINDOW w = TK_Create_Window(APPLICATION, u"W", 30, 40, 100, 50, nullptr,
                                   border ? HASBORDER : 0);
    Fill(w->wPort, 0xFFE0);
    Fill(&screenPort, 0x0000);
    TK_Show_Window(w);
    const int right = border ? 131 : 130, bottom = border ? 91 : 90;
    int wrong = 0;
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= 30 && x < right && y >= 40 && y < bottom;
        wrong += Pixel(&screenPort, x, y) != (inside ? 0xFFE0 : 0x0000);
      }
    }
    EXPECT_EQ(wrong, 0);
    w->wAttrib |= HIDEATTR;
    Fill(&screenPort, 0x0000);
    TK_Show_Window(w);
    EXPECT_EQ(Pixel(&screenPort, 50, 50), 0x0000) << "a hidden window shows nothing";
    TK_Delete_Window(w);
  }
}

TEST_F(GrafixSystem, HidingTheFrontWindowShowsWhatItCovered) {
  TK_WINDOW back = TK_Create_Window(APPLICATION, u"Back", 0, 0, 160, 240, nullptr, 0);
  TK_WINDOW front = TK_Create_Window(APPLICATION, u"Front", 100, 50, 120, 80, nullptr, 0);
  back->cBack = 0x07E0;
  front->cBack = 0xF800;
  TK_Paint_Window(back);
  TK_Paint_Window(front);
  EXPECT_EQ(Pixel(&screenPort, 120, 60), 0xF800);
  TK_Hide_Window(front);
  EXPECT_EQ(Pixel(&screenPort, 120, 60), 0x07E0) << "the window behind";
  EXPECT_EQ(Pixel(&screenPort, 200, 60), grafixConfig.patternBack) << "the desk";
  EXPECT_EQ(Pixel(&screenPort, 200, 200), 0x0000) << "outside it nothing changes";
}

// A window hidden behind others: the one behind a see-through window in front (a dialog's
// backdrop over an application) must show through it again, not the desk.
TEST_F(GrafixSystem, HidingAWindowBehindASeeThroughOneShowsTheWindowsBetween) {
  TK_WINDOW hidden = TK_Create_Window(APPLICATION, u"Hidden", 0, 0, 320, 240, nullptr, 0);
  hidden->cBack = 0xF800;
  TK_Paint_Window(hidden);
  TK_WINDOW app = TK_Create_Window(APPLICATION, u"App", 0, 0, 320, 240, nullptr, 0);
  app->cBack = 0x07E0;
  TK_Paint_Window(app);
  TK_WINDOW dialog = TK_Create_Window(APPLICATION, u"Dialog", 0, 0, 320, 240, nullptr, 0);
  dialog->cBack = kTransparent565;
  TK_Paint_Window(dialog);
  ASSERT_EQ(Pixel(&screenPort, 160, 120), 0x07E0);
  TK_Hide_Window(hidden);
  EXPECT_EQ(Pixel(&screenPort, 160, 120), 0x07E0) << "the application through the dialog";
  // Only that repaint ignores what lies in front: painted alone later, the application stays
  // behind the dialog.
  app->cBack = 0x001F;
  TK_Paint_Window(app);
  EXPECT_EQ(Pixel(&screenPort, 160, 120), 0x07E0) << "covered by the dialog";
}

// ---- Controls ----

TEST_F(GrafixSystem, HiddenControlsAreSkippedByWholeWindowPaintButDrawnOnRequest) {
  TK_WINDOW w = TK_Create_Window(APPLICATION, u"W", 0, 0, 320, 240, nullptr, 0);
  CTRL* c = TK_Create_Control(w, LTEXT, u"", 10, 10, 50, 20, nullptr, inContent, 1);
  ASSERT_NE(c, nullptr);
  theCtrlSetUp.cBack = 0xF800;
  theCtrlSetUp.cBackChangeFlag = 1;
  theCtrlSetUp.addAttrib = HIDEATTR;
  TK_Control_Setup(w, 1);
  Fill(w->wPort, 0x0000);
  SetPort(w->wPort);
  CTRL_Paint_Controls(w);
  EXPECT_EQ(Pixel(w->wPort, 20, 20), 0x0000);
  TK_Draw_Control(w, c);
  EXPECT_EQ(Pixel(w->wPort, 20, 20), 0xF800);
  SetPort(&screenPort);
}

TEST_F(GrafixSystem, AControlDrawnStraightIntoItsWindowsPortIsCopiedToTheScreenAlone) {
  TK_WINDOW w = TK_Create_Window(APPLICATION, u"W", 0, 0, 320, 240, nullptr, 0);
  CTRL* c = TK_Create_Control(w, LTEXT, u"", 40, 30, 50, 20, nullptr, inContent, 1);
  c->cBack = 0x001F;
  c->cAttrib = HASBORDER;
  c->cFore = 0xFFE0;
  Fill(w->wPort, 0x07E0);
  Fill(&screenPort, 0x0000);
  SetPort(&screenPort);
  TK_Draw_Control(w, c);
  EXPECT_EQ(thePort(), &screenPort) << "the current port is given back";
  int wrong = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool inside = x >= 40 && x <= 90 && y >= 30 && y <= 50;  // and the border's edge
      wrong += inside != (Pixel(&screenPort, x, y) != 0x0000);
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Pixel(&screenPort, 90, 50), 0xFFE0) << "the border's far corner";
  EXPECT_EQ(Pixel(&screenPort, 60, 40), 0x001F);
}

TEST_F(GrafixSystem, ATransparentTextBackgroundDrawsOnlyTheGlyphs) {
  TK_WINDOW w = TK_Create_Window(APPLICATION, u"W", 0, 0, 320, 240, nullptr, 0);
  static char16_t text[] = u"HELLO world";
  for (uint16_t back : {kKey, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(back);
    CTRL* c = TK_Create_Control(w, LTEXT, nullptr, 20, 20, 120, 16, nullptr, inContent, 2);
    c->data = text;
    c->font = Font();
    c->cFore = 0x001F;
    c->cBack = back;
    Fill(w->wPort, 0x07E0);
    SetPort(w->wPort);
    TK_Draw_Control(w, c);
    SetPort(&screenPort);
    int glyph = 0, behind = 0, other = 0;
    for (int y = 20; y < 36; ++y) {
      for (int x = 20; x < 140; ++x) {
        const uint16_t p = Pixel(w->wPort, x, y);
        if (p == 0x001F) ++glyph;
        else if (p == 0x07E0) ++behind;
        else ++other;
      }
    }
    EXPECT_GT(glyph, 40);
    if (back == kKey) {
      EXPECT_EQ(other, 0) << "nothing but glyphs is drawn";
    } else {
      EXPECT_EQ(behind, 0) << "the background is erased";
    }
    CTRL_Delete_Control(c, w);
  }
}

// What the text drawing is asked to draw, with where: every drawn line is one entry. Widths are
// 6 pixels a character.
struct DrawnLine {
  std::u16string text;
  int x, y;
};
std::vector<DrawnLine> drawn;
int32_t RecordText(const void* text, int32_t index, int32_t count, int32_t) {
  const char16_t* t = static_cast<const char16_t*>(text) + index;
  std::u16string s(t, count);
  grafPort* port = thePort();
  if (port->pnLevel >= 0) drawn.push_back({s, port->pnLoc.X, port->pnLoc.Y});
  port->pnLoc.X += 6 * count;
  return 6 * count;
}

std::vector<std::u16string> Texts() {
  std::vector<std::u16string> out;
  for (const auto& d : drawn) out.push_back(d.text);
  return out;
}

TEST_F(GrafixSystem, WrapCases) {
  struct Case {
    const char* name;
    const char16_t* text;
    int width;
    bool title;   // drawn as a stored title
    bool multi;
    std::vector<std::u16string> lines;
  };
  const Case kCases[] = {
      {"a long word stands alone on its line", u"ab verylongword cd", 36, false, true,
       {u"ab", u"verylongword", u" cd"}},
      {"words wrap before the one that does not fit", u"one two three four", 60, false, true,
       {u"one two", u"three four"}},
      {"a line feed closes the line", u"ab\ncd ef", 120, false, true, {u"ab", u"cd ef"}},
      {"blanks at a line end do not count to the width", u"one two  \nsix", 42, false,
       true, {u"one two  ", u"six"}},
      {"a word before a line feed that does not fit wraps", u"one two\nsix", 36, false, true,
       {u"one", u"two", u"six"}},
      {"without multi-line one line per line feed, however wide",
       u"one two three four five\nsix", 30, false, false, {u"one two three four five", u"six"}},
      {"a title word wider than the rectangle is cut up", u"abcdefghij", 24, true,
       true, {u"abcd", u"efgh", u"ij"}},
      {"a cut title word goes on with the next word", u"abcdefg hi", 24, true, true,
       {u"abcd", u"efg", u"hi"}},
      {"a title line feed closes without the width rule", u"abcdefgh\nij", 24, true, true,
       {u"abcdefgh", u"ij"}},
  };
  grafixVectors.textDrawW = RecordText;
  SetFont(Font());
  const TextSetUp top{0, alignLeft, alignTop};
  RS_Text_Setup(&top);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    drawn.clear();
    const rect r{0, 0, c.width, 200};
    MoveTo(0, 0);
    if (c.title) CTRL_Draw_Text_String(&r, c.text);
    else CTRL_Draw_Text_String_v2(&r, c.text, 0, c.multi);
    EXPECT_EQ(Texts(), c.lines);
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i].y, 10 * static_cast<int>(i));
  }
}

TEST_F(GrafixSystem, ACentredTwoLineTextStartsHalfALineAboveTheCentre) {
  grafixVectors.textDrawW = RecordText;
  TK_WINDOW w = TK_Create_Window(APPLICATION, u"W", 0, 0, 320, 240, nullptr, 0);
  static char16_t text[] = u"first\nsecond";
  CTRL* c = TK_Create_Control(w, LTEXT, nullptr, 10, 100, 200, 40, nullptr, inContent, 3);
  c->data = text;
  c->font = Font();
  c->cAttrib |= CENTERED;
  c->textXOffset = 7;
  drawn.clear();
  SetPort(w->wPort);
  TK_Draw_Control(w, c);
  SetPort(&screenPort);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].y, 120 - 5);
  EXPECT_EQ(drawn[1].y, 120 + 5);
  EXPECT_EQ(drawn[0].x, 10 + 7) << "the left offset moves the start";
}

TEST_F(GrafixSystem, MoreLineBreaksThanTheTableHoldsDrawTheFirstHundredLines) {
  grafixVectors.textDrawW = RecordText;
  SetFont(Font());
  std::u16string text;
  for (int i = 0; i < 300; ++i) text += u"x\n";
  const rect r{0, 0, 100, 240};
  drawn.clear();
  MoveTo(0, 0);
  CTRL_Draw_Text_String_v2(&r, text.c_str(), 0, TRUE);
  EXPECT_EQ(drawn.size(), static_cast<size_t>(CTRL_TEXT_LINES));
  drawn.clear();
  CTRL_Draw_Text_String(&r, text.c_str());
  EXPECT_EQ(drawn.size(), static_cast<size_t>(CTRL_TEXT_LINES));
}

// The text drawing may rewrite what it is given (composition): never the caller's text.
int32_t Rewrite(const void* text, int32_t index, int32_t count, int32_t) {
  char16_t* t = const_cast<char16_t*>(static_cast<const char16_t*>(text));
  for (int32_t i = index; i < index + count; ++i) t[i] = u'#';
  return 6 * count;
}

TEST_F(GrafixSystem, TextDrawingNeverWritesIntoTheCallersText) {
  grafixVectors.textDrawW = Rewrite;
  static const char16_t kLiteral[] = u"literal";
  SetFont(Font());
  MoveTo(0, 0);
  RS_Text_Draw(kLiteral, STR16, 0, 0);
  RS_Text_Draw(kLiteral, TXT16, 2, 3);
  EXPECT_EQ(StringWidth16(kLiteral), 42);
  TK_WINDOW w = TK_Create_Window(APPLICATION, u"W", 0, 0, 320, 240, nullptr, 0);
  CTRL* c = TK_Create_Control(w, LTEXT, kLiteral, 0, 0, 100, 20, nullptr, inContent, 4);
  SetPort(w->wPort);
  TK_Draw_Control(w, c);
  SetPort(&screenPort);
  EXPECT_EQ(std::u16string(kLiteral), u"literal");
  EXPECT_EQ(std::u16string(c->title), u"literal");
}

TEST_F(GrafixSystem, TextControlsTellTheirOwnerAfterPainting) {
  static int told = 0;
  static void* with = nullptr;
  told = 0;
  TK_WINDOW w = TK_Create_Window(APPLICATION, u"W", 0, 0, 320, 240, nullptr, 0);
  CTRL* c = TK_Create_Control(
      w, CTEXT, u"t", 0, 0, 50, 20,
      [](void* arg) -> int32_t {
        ++told;
        with = arg;
        return 0;
      },
      inContent, 5);
  int handler = 0;
  TK_Draw_Control(w, c);
  EXPECT_EQ(told, 0) << "no handler, no call";
  c->drawEventHandler = &handler;
  TK_Draw_Control(w, c);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(with, &handler);
}

// ---- Composed screens ----

image* MakePicture(int w, int h) {
  auto* img = static_cast<image*>(std::calloc(1, sizeof(image) + w * h * 2));
  img->imWidth = w;
  img->imHeight = h;
  img->imBytes = w * 2;
  img->imBits = 16;
  img->imPlanes = 1;
  img->imFlags = kImageKeyed;  // a bitmap whose corners are see-through
  auto* px = reinterpret_cast<uint16_t*>(img + 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int dx = x - w / 2, dy = y - h / 2;
      px[y * w + x] = dx * dx + dy * dy > (w / 2) * (w / 2) ? kKey
                      : static_cast<uint16_t>(((x * 31 / w) << 11) | ((y * 63 / h) << 5) | 12);
    }
  }
  return img;
}

// ---- Pictures and the colour key ----

// Only a bitmap that carries the key leaves its 0xF81F pixels out; a photo's pure magenta is
// drawn (one green step off the key, so the copy to the screen keeps it too).
TEST_F(GrafixSystem, APhotosMagentaIsDrawnAndOnlyAKeyedBitmapIsSeeThrough) {
  TK_WINDOW w = TK_Create_Window(DEFAULTWND, u"W", 0, 0, 320, 240, nullptr, 0);
  w->cBack = 0x07E0;
  struct Case {
    const char* name;
    uint8_t flags;
    uint16_t onScreen;  // where the picture holds 0xF81F
  } const kCases[] = {
      {"a photo", 0, kNearestToKey565},
      {"a keyed bitmap", kImageKeyed, 0x07E0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    image* picture = static_cast<image*>(std::calloc(1, sizeof(image) + 16 * 8 * 2));
    *picture = image{16, 8, 1, c.flags, 0, 32, 16, 1};
    auto* px = reinterpret_cast<uint16_t*>(picture + 1);
    for (int i = 0; i < 16 * 8; ++i) px[i] = i < 16 * 4 ? kKey : 0x001F;
    CTRL* box = TK_Create_Control(w, PICTURE_BOX, nullptr, 100, 100, 16, 8, nullptr, inContent, 1);
    TK_Prep_Control(w, nullptr, 0, picture, nullptr, 1);
    Fill(&screenPort, 0);
    TK_Paint_Window(w);
    EXPECT_EQ(Pixel(&screenPort, 105, 101), c.onScreen) << "the picture's magenta half";
    EXPECT_EQ(Pixel(&screenPort, 105, 106), 0x001F) << "its blue half";
    RasterOp(xREPx);  // a transparent write keys only what carries the key as well
    SetPort(w->wPort);
    RasterOp(xREPx);
    const rect at{0, 0, 16, 8};
    WriteImage(&at, picture);
    RasterOp(zREPz);
    SetPort(&screenPort);
    RasterOp(zREPz);
    EXPECT_EQ(Pixel(w->wPort, 5, 1), c.flags != 0 ? 0x07E0 : kNearestToKey565);
    CTRL_Delete_Control(box, w);
    std::free(picture);
  }
}

// ---- The fresh repaint ----

// The screen after the toolkit's own painting equals a repaint of every window from scratch,
// see-through windows and children included; a change painted into a port but never shown is
// found, with its first pixel.
TEST_F(GrafixSystem, TheScreenIsComparedWithAFreshRepaintOfEveryWindow) {
  TK_WINDOW app = TK_Create_Window(DEFAULTWND, u"App", 0, 0, 320, 240, nullptr, 0);
  app->cBack = 0x07E0;
  CTRL* label = TK_Create_Control(app, LTEXT, u"Label", 8, 8, 100, 14, nullptr, inContent, 1);
  label->font = Font();
  label->cFore = 0xFFFF;
  label->cBack = kKey;
  TK_Paint_Window(app);
  TK_WINDOW child = TK_Create_Child_Window(app, DEFAULTWND, u"Child", 40, 40, 80, 60, nullptr,
                                           HASBORDER, 0);
  child->cBack = 0x001F;
  child->wFore = 0xFFFF;
  TK_Paint_Window(child);
  TK_WINDOW dialog = TK_Create_Window(DEFAULTWND, u"Dialog", 0, 0, 320, 240, nullptr, 0);
  dialog->cBack = kKey;  // a backdrop that lets the application show
  CTRL* text = TK_Create_Control(dialog, LTEXT, u"Sure?", 100, 150, 120, 20, nullptr, inContent, 1);
  text->font = Font();
  text->cFore = 0x0000;
  text->cBack = 0xFFE0;
  TK_Paint_Window(dialog);
  GrafixRepaintDiff d = GRAFIX_CompareWithRepaint();
  EXPECT_EQ(d.pixels, 0) << "first at " << d.firstX << "," << d.firstY;
  EXPECT_EQ(Pixel(&screenPort, 60, 60), 0x001F) << "the comparison leaves the screen alone";

  // The application changes behind the dialog, painted into its port but not shown.
  app->cBack = 0xF800;
  SetPort(app->wPort);
  WIND_Paint_Standard_Window(app);
  SetPort(&screenPort);
  d = GRAFIX_CompareWithRepaint();
  EXPECT_GT(d.pixels, 0);
  EXPECT_EQ(d.firstX, 0);
  EXPECT_EQ(d.firstY, 0);
  EXPECT_EQ(d.shown, 0x07E0);
  EXPECT_EQ(d.fresh, 0xF800);
  TK_Hide_Window(dialog);
  TK_Paint_Window(app);
  TK_Paint_Window(child);
  d = GRAFIX_CompareWithRepaint();
  EXPECT_EQ(d.pixels, 0) << "first at " << d.firstX << "," << d.firstY;
}

TEST_F(GrafixSystem, ComposedScreensMatchTheirGoldens) {
  // A window with a label, a centred wrapped text and a see-through picture; a child window
  // over it with a bordered text; then a second top window in front, clipped by the desk.
  TK_WINDOW main = TK_Create_Window(APPLICATION, u"Main", 0, 0, 320, 240, nullptr, 0);
  main->cBack = 0x2104;
  CTRL* label = TK_Create_Control(main, LTEXT, u"Label: 0123", 8, 8, 150, 14, nullptr, inContent, 1);
  label->font = Font();
  label->cFore = 0xFFFF;
  label->cBack = kKey;
  static char16_t wrapped[] = u"A centred text that wraps over lines";
  CTRL* centred = TK_Create_Control(main, CTEXT, nullptr, 8, 30, 120, 60, nullptr, inContent, 2);
  centred->data = wrapped;
  centred->font = Font();
  centred->cFore = 0x0000;
  centred->cBack = 0xFFE0;
  centred->cAttrib = CENTERED | HASBORDER;
  image* picture = MakePicture(60, 60);
  CTRL* box = TK_Create_Control(main, PICTURE_BOX, nullptr, 200, 20, 60, 60, nullptr, inContent, 3);
  TK_Prep_Control(main, nullptr, 0, picture, nullptr, 3);
  box->cFore = 0xF800;
  box->cAttrib = HASBORDER;
  WIND_Order_Windows(main);
  TK_Set_Focus(main);
  SetPort(main->wPort);
  WIND_Paint_Standard_Window(main);
  CTRL_Paint_Controls(main);
  SetPort(&screenPort);
  TK_Show_Window(main);
  grafix_test::ExpectGolden("window-text-picture", &screenMap);

  TK_WINDOW child = TK_Create_Child_Window(main, APPLICATION, u"Child", 60, 110, 200, 100,
                                           nullptr, HASBORDER, 0);
  child->cBack = 0x8410;
  child->wFore = 0xFFFF;
  CTRL* note = TK_Create_Control(child, RTEXT, u"right aligned", 4, 4, 180, 14, nullptr, inContent, 1);
  note->font = Font();
  note->cFore = 0x001F;
  note->cBack = 0xFFFF;
  SetPort(child->wPort);
  WIND_Paint_Standard_Window(child);
  CTRL_Paint_Controls(child);
  SetPort(&screenPort);
  TK_Show_Window(child);
  grafix_test::ExpectGolden("child-window", &screenMap);

  // A clipped blit: the picture copied across the screen through a two-rectangle region.
  TK_WINDOW front = TK_Create_Window(APPLICATION, u"Front", 180, 150, 120, 70, nullptr, HASBORDER);
  front->cBack = 0x07FF;
  front->wFore = 0x0000;
  TK_Paint_Window(front);
  SetPort(&screenPort);
  OpenRegion();
  const rect a{0, 0, 320, 120}, b{0, 160, 100, 240};
  RS_Rectangle_Draw(PAINT, &a, 0, 0);
  RS_Rectangle_Draw(PAINT, &b, 0, 0);
  region* rgn = CloseRegion();
  ClipRegion(rgn);
  const rect from{200, 20, 260, 80}, to{20, 100, 80, 160};
  ASSERT_EQ(CopyBlit(main->wPort, &screenPort, &from, &to), 0);
  ClipRegion(nullptr);
  DestroyRegion(rgn);
  grafix_test::ExpectGolden("front-window-clipped-blit", &screenMap);
  std::free(picture);
}

}  // namespace
