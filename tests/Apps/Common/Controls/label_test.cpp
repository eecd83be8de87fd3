// Text labels: text that fits keeps its alignment and never scrolls; text too wide is cut with
// "..." and, focused, scrolls 2 pixels a step (300 ticks after its drawing, then every 100) and
// wraps after the text and eight spaces; focus, hiding and new text stop it; buffers stay
// bounded whatever the caller's text.

#include "Apps/Common/inc/label.h"

#include <string>

#include "tests/Apps/Common/Controls/control_board.h"

namespace {

using controls_test::ControlBoard;
using controls_test::TestWnd;

std::u16string Shown(const CLabel& l) { return l.DisplayedText(); }

INT32 Width(const std::u16string& text) {
  grafPort* port = thePort();
  fontRcd* saved = port->txFont;
  const INT32 face = port->txFace;
  SetFont(SS_16d);
  port->txFace = cProportional;
  const INT32 w = StringWidth16(text.c_str());
  SetFont(saved);
  port->txFace = face;
  return w;
}

class TextLabelTest : public ControlBoard {};

TEST_F(TextLabelTest, TextIsCutWithDotsOnlyWhenItDoesNotFit) {
  const std::u16string kText = u"Greatest hits of the year";
  const std::u16string kLong(300, u'W');
  struct Case {
    const char* name;
    std::u16string text;
    INT32 extraWidth;  // the label's width less the text's
    INT32 align;
    bool cut;
  };
  const Case kCases[] = {
      {"fits exactly, right-aligned: shown whole, alignment kept", kText, 0, alignRight, false},
      {"fits, centred", kText, 20, alignCenter, false},
      {"one pixel too wide: cut and left-aligned", kText, -1, alignRight, true},
      {"300 units: kept to 255 with the dots", kLong, -2000, alignLeft, true},
  };
  Run([&] {
    TestWnd wnd;
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      CLabel label(&wnd);
      const INT32 full = Width(c.text.substr(0, 255));
      const INT32 width = c.extraWidth < -1000 ? 100 : full + c.extraWidth;
      label.CreateLabel(c.text.c_str(), CRect(10, 20, static_cast<UINT32>(width), 24), 0xFFFF,
                        0xF28C, 0xB8C4, 0x10F1, FALSE);
      label.SetAttrib(nullptr, c.align, -1);
      label.SetContext(c.text.c_str());
      EXPECT_EQ(label.IsCut(), c.cut);
      const std::u16string shown = Shown(label);
      if (!c.cut) {
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(label.TextControl()->hJustify, c.align);
        continue;
      }
      EXPECT_EQ(label.TextControl()->hJustify, alignLeft);
      ASSERT_GE(shown.size(), 3u);
      EXPECT_LE(shown.size(), 255u);
      EXPECT_EQ(shown.substr(shown.size() - 3), u"...");
      const std::u16string kept = shown.substr(0, shown.size() - 3);
      EXPECT_EQ(kept, c.text.substr(0, kept.size()));
      // The kept part and the dots fit the label.
      EXPECT_LE(Width(kept) + Width(u"..."), width);
    }
  });
}

TEST_F(TextLabelTest, AFocusedCutLabelScrollsAndWrapsAfterTheTextAndEightSpaces) {
  Run([&] {
    TestWnd wnd;
    const std::u16string text = u"A title far too long for the label";
    CLabel label(&wnd);
    label.CreateLabel(text.c_str(), CRect(10, 20, 120, 24), 0xFFFF, 0xF28C, 0xB8C4, 0x10F1, FALSE);
    ASSERT_TRUE(label.IsCut());
    label.SetFocus(true);
    wnd.Show();
    MGrafixProc::ObtainUILock();
    label.DrawControl();  // the drawing starts the marquee
    MGrafixProc::ReleaseUILock();
    CTRL* c = label.TextControl();
    NU_Sleep(299);
    EXPECT_EQ(c->textXOffset, 0) << "nothing moves before 300 ticks";
    NU_Sleep(2);
    EXPECT_EQ(c->textXOffset, -2);
    NU_Sleep(100);
    EXPECT_EQ(c->textXOffset, -4);
    EXPECT_EQ(std::u16string(c->data), text + u"        " + text);

    // Step on until the offset returns to rest: the first copy has then moved out by the
    // text's width and the gap, within one step.
    const INT32 period = Width(text) + Width(u"        ");
    INT32 lowest = 0;
    for (int step = 0; step < 400 && c->textXOffset != 0; ++step) {
      lowest = std::min<INT32>(lowest, c->textXOffset);
      NU_Sleep(100);
    }
    EXPECT_EQ(c->textXOffset, 0);
    EXPECT_GE(-lowest, period - 2);
    EXPECT_LT(-lowest, period);

    // Unfocused: the cut text at rest, and nothing moves any more.
    NU_Sleep(100);
    MGrafixProc::ObtainUILock();
    label.SetFocus(false);
    MGrafixProc::ReleaseUILock();
    EXPECT_EQ(c->data, label.DisplayedText());
    EXPECT_EQ(c->textXOffset, 0);
    NU_Sleep(1000);
    EXPECT_EQ(c->textXOffset, 0);
  });
}

TEST_F(TextLabelTest, HidingOrNewTextStopsTheMarqueeAndANullTextChangesNothing) {
  Run([&] {
    TestWnd wnd;
    wnd.Show();
    const std::u16string text = u"Another title far too long for it";
    CLabel label(&wnd);
    label.CreateLabel(text.c_str(), CRect(10, 20, 120, 24), 0xFFFF, 0xF28C, 0xB8C4, 0x10F1, FALSE);
    const struct {
      const char* name;
      void (*stop)(CLabel&);
    } kStops[] = {
        {"hidden", [](CLabel& l) { l.HideControl(); }},
        {"new text", [](CLabel& l) { l.SetContext(u"Yet another title far too long here"); }},
    };
    for (const auto& s : kStops) {
      SCOPED_TRACE(s.name);
      MGrafixProc::ObtainUILock();
      label.ShowControl();
      label.SetFocus(true);
      label.DrawControl();
      MGrafixProc::ReleaseUILock();
      NU_Sleep(450);
      ASSERT_LT(label.TextControl()->textXOffset, 0) << "it scrolls";
      MGrafixProc::ObtainUILock();
      s.stop(label);
      MGrafixProc::ReleaseUILock();
      NU_Sleep(500);
      EXPECT_EQ(label.TextControl()->textXOffset, 0);
      EXPECT_EQ(label.TextControl()->data, label.DisplayedText());
    }
    const std::u16string before = Shown(label);
    label.SetContext(nullptr);
    EXPECT_EQ(Shown(label), before);
  });
}

TEST_F(TextLabelTest, NumbersBelowAThousandAndOutlinedText) {
  Run([&] {
    TestWnd wnd;
    CLabelBase number(&wnd);
    number.SetData(CRect(0, 0, 40, 20), SS_16d, 0xFFFF, alignRight);
    number.DrawLabel(999, TRUE);
    EXPECT_EQ(std::u16string(number.mNumberTxt->DisplayedText()), u"999");
    number.DrawLabel(1000, TRUE);
    EXPECT_EQ(std::u16string(number.mNumberTxt->DisplayedText()), u"999");

    COutLineLabel outlined(&wnd);
    outlined.CreateLabel(u"Play", CRect(50, 50, 60, 20), 0xFFFF, kTransparent565, 0xFFFF,
                         kTransparent565, FALSE);
    outlined.SetOutLineColor(0x0841, kTransparent565, 0x0841, kTransparent565);
    const struct {
      CLabel* label;
      INT32 dx, dy;
    } kCopies[] = {{outlined.mOutLineLabel1, -1, -1},
                   {outlined.mOutLineLabel2, 1, -1},
                   {outlined.mOutLineLabel3, -1, 1},
                   {outlined.mOutLineLabel4, 1, 1},
                   {outlined.mOriginalLabel, 0, 0}};
    for (const auto& k : kCopies) {
      EXPECT_EQ(k.label->TextControl()->cRect.Xmin, 50 + k.dx);
      EXPECT_EQ(k.label->TextControl()->cRect.Ymin, 50 + k.dy);
    }
    CTRL* last = wnd.mWindow->ctrlStart;
    while (last->next != nullptr) last = last->next;
    EXPECT_EQ(last, outlined.mOriginalLabel->TextControl()) << "the text is drawn last, on top";
  });
}

}  // namespace
