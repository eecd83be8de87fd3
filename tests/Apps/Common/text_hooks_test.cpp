// The wide-text drawing inside the toolkit: once TK_Config has installed the phone's text
// hooks, 16-bit text goes through the composition, the strips and the clip-bounded alignment
// with the fonts of the resource image.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "UIFramework/inc/grafix_system.h"
#include "UIFramework/inc/text_draw.h"
#include "drivers/video/screen_manager.h"
#include "image_index.h"
#include "platform/grafix/grafix.h"
#include "tests/Apps/Common/Grafix/toolkit_start.h"

namespace {

// The resource image this build made, with its fonts where the index says.
class ToolkitText : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(RESOURCE_IMAGE_PATH, std::ios::binary);
    image_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_GT(image_.size(), static_cast<size_t>(BIN_FNT_SS_C20_15));
    grafix_test::StartToolkit();
  }
  void TearDown() override { grafix_test::StopToolkit(); }
  fontRcd* FontAt(UINT32 offset) { return reinterpret_cast<fontRcd*>(image_.data() + offset); }
  void Use(fontRcd* font, int32_t align) {
    SetFont(font);
    const TextSetUp setup{cProportional, align, alignTop};
    RS_Text_Setup(&setup);
    PenColor(0xFFFF);
    RasterOp(xREPx);
  }
  // The leftmost column of the screen port with the pen colour in rows [top, top + height).
  int FirstInk(int top, int height) {
    const grafPort* port = thePort();
    for (int x = 0; x < port->portMap->pixWidth; ++x)
      for (int y = top; y < top + height; ++y)
        if (reinterpret_cast<const uint16_t*>(port->portMap->pixBase + y * port->portMap->pixBytes)[x] == 0xFFFF)
          return x;
    return -1;
  }

  std::vector<char> image_;
};

}  // namespace

TEST_F(ToolkitText, TheImageHoldsTheThreeFontRecords) {
  struct Case {
    UINT32 offset, size;
    const char* name;
  };
  for (const Case& c : {Case{BIN_FNT_SS_C14_11, SZ_FNT_SS_C14_11, "SS_C14_11"},
                        Case{BIN_FNT_SS_C16_12, SZ_FNT_SS_C16_12, "SS_C16_12"},
                        Case{BIN_FNT_SS_C20_15, SZ_FNT_SS_C20_15, "SS_C20_15"}}) {
    const fontRcd* f = FontAt(c.offset);
    EXPECT_STREQ(f->fontName, c.name);
    EXPECT_EQ(f->fontSize, c.size);
    EXPECT_GT(f->numCRows, 1);  // Latin, Thai and Chinese do not fit one strip
    EXPECT_EQ(f->cmapTbl & ~0xFFFF, 0);
  }
}

TEST_F(ToolkitText, WideTextIsComposedMeasuredAndDrawnThroughTheHooks) {
  fontRcd* font = FontAt(BIN_FNT_SS_C20_15);
  Use(font, alignLeft);
  // Thai marks take no advance: KO KAI with SARA I and MAI THO is as wide as KO KAI.
  EXPECT_EQ(TextWidth16(u"\u0E01\u0E34\u0E49", 0, -1), TextWidth16(u"\u0E01", 0, -1));
  // Vietnamese: a base letter and its mark measure as the precomposed letter.
  EXPECT_EQ(StringWidth16(u"a\u0301"), StringWidth16(u"\u00E1"));
  // A string over several strips: the pen moves by its measured width, strip 0 shows after.
  const char16_t* mixed = u"DB \u66F4\u65B0 \u0E2D\u0E31\u0E1B\u0E40\u0E14\u0E15";
  const int32_t width = StringWidth16(mixed);
  MoveTo(10, 20);
  RS_Text_Draw(mixed, STR16, 0, 0);
  EXPECT_EQ(thePort()->pnLoc.X, 10 + width);
  EXPECT_EQ(reinterpret_cast<INT16*>(reinterpret_cast<char*>(font) + font->offwidTbl)[2], 0);
  EXPECT_GE(FirstInk(20, font->chHeight), 10);
}

TEST_F(ToolkitText, CentredTextWiderThanTheClipStartsAtItsLeftEdge) {
  fontRcd* font = FontAt(BIN_FNT_SS_C14_11);
  Use(font, alignCenter);
  const rect clip{40, 0, 200, 240};
  ClipRect(&clip);
  const char16_t* text = u"Bluetooth visibility of all memory card data will be enabled.";
  ASSERT_GT(StringWidth16(text), clip.Xmax - clip.Xmin);
  MoveTo(120, 30);
  RS_Text_Draw(text, STR16, 0, 0);
  const int ink = FirstInk(30, font->chHeight);
  const ofswid* entries = reinterpret_cast<const ofswid*>(reinterpret_cast<char*>(font) + font->ofwdTbl);
  EXPECT_EQ(ink, clip.Xmin + entries[TXTD_GetUnicodeCharWidth(font, u'B')].ofs);
}
