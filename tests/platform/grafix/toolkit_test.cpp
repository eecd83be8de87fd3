// The window toolkit on its own: the desk list and window regions, child windows on their
// parent's port, and controls with the set-up record.

#include <gtest/gtest.h>

#include "platform/grafix/grafix.h"

namespace {

class Toolkit : public ::testing::Test {
 protected:
  void SetUp() override {
    GRAFIX_Reset();
    ASSERT_EQ(SCREENI_InitGraphics(0), 0);
  }
  void TearDown() override { GRAFIX_Reset(); }

  static std::vector<TK_WINDOW> Desk() {
    std::vector<TK_WINDOW> out;
    for (WIND_LIST* i = DeskTop.wStart; i != nullptr; i = i->next) out.push_back(i->data);
    return out;
  }
  static int Area(const region* rgn) {
    int area = 0;
    for (int i = 0; i < rgn->rgnCount; ++i) {
      const rect& r = rgn->rgnList[i];
      area += (r.Xmax - r.Xmin) * (r.Ymax - r.Ymin);
    }
    return area;
  }
};

TEST_F(Toolkit, TheDeskListKeepsTheFrontWindowLastAndRegionsLeaveOutWhatIsInFront) {
  TK_WINDOW a = TK_Create_Window(APPLICATION, u"A", 0, 0, 100, 100, nullptr, 0);
  TK_WINDOW b = TK_Create_Window(APPLICATION, u"B", 50, 50, 100, 100, nullptr, 0);
  TK_WINDOW c = TK_Create_Window(APPLICATION, u"C", 200, 0, 50, 50, nullptr, 0);
  EXPECT_EQ(Desk(), (std::vector<TK_WINDOW>{a, b, c}));
  EXPECT_EQ(Area(a->wRegion), 10000 - 2500);
  WIND_Order_Windows(a);
  EXPECT_EQ(Desk(), (std::vector<TK_WINDOW>{b, c, a}));
  EXPECT_EQ(DeskTop.wLast->data, a);
  EXPECT_EQ(Area(a->wRegion), 10000);
  EXPECT_EQ(Area(b->wRegion), 10000 - 2500);
  b->wAttrib |= HIDEATTR;
  TK_Update_Window_Region(a);
  TK_Set_Focus(c);
  EXPECT_EQ(TK_Current_Window(), c);
  EXPECT_EQ(DeskTop.wCurr->data, c);
  TK_Delete_Window(c);
  EXPECT_EQ(Desk(), (std::vector<TK_WINDOW>{b, a}));
  EXPECT_EQ(TK_Current_Window(), nullptr);
}

TEST_F(Toolkit, ChildWindowsDrawIntoTheirTopWindowsPort) {
  TK_WINDOW top = TK_Create_Window(APPLICATION, u"Top", 0, 0, 320, 240, nullptr, 0);
  TK_WINDOW child = TK_Create_Child_Window(top, APPLICATION, u"C", 10, 10, 50, 50, nullptr, 0, 0);
  TK_WINDOW grandchild =
      TK_Create_Child_Window(child, APPLICATION, u"G", 20, 20, 10, 10, nullptr, 0, 0);
  EXPECT_NE(top->wPort, &screenPort);
  EXPECT_EQ(child->wPort, top->wPort);
  EXPECT_EQ(grandchild->wPort, top->wPort);
  EXPECT_EQ(TK_Top_Window(grandchild), top);
  EXPECT_EQ(top->cwLast->data, child);
  EXPECT_EQ(Desk(), (std::vector<TK_WINDOW>{top})) << "children are not on the desk";
  TK_Delete_Window(top);
  EXPECT_TRUE(Desk().empty());
}

int32_t Handled(TK_WINDOW, rsEvent* event, int32_t command) { return event->eventButtons + command; }

TEST_F(Toolkit, MessagesReachTheWindowsProcedure) {
  TK_WINDOW own = TK_Create_Window(APPLICATION, u"A", 0, 0, 10, 10, Handled, 0);
  TK_WINDOW plain = TK_Create_Window(APPLICATION, u"B", 0, 0, 10, 10, nullptr, 0);
  rsEvent event{};
  event.eventButtons = 5;
  EXPECT_EQ(TK_Send_Message(own, &event, 2), 7);
  EXPECT_EQ(TK_Send_Message(plain, &event, 2), 0);
}

TEST_F(Toolkit, ControlsTakeOnlyTheSetUpFieldsThatAreSet) {
  TK_WINDOW w = TK_Create_Window(APPLICATION, u"W", 0, 20, 320, 220, nullptr, 0);
  w->cFore = 0x1111;
  w->cBack = 0x2222;
  CTRL* c = TK_Create_Control(w, CTEXT, u"title", 5, 6, 50, 20, nullptr, inContent, 7);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(TK_Create_Control(w, LTEXT, u"again", 0, 0, 1, 1, nullptr, inContent, 7), nullptr)
      << "an id is taken once";
  EXPECT_EQ(c->cRect.Ymin, 26) << "placed in the client area";
  EXPECT_EQ(c->hJustify, alignCenter);
  EXPECT_EQ(c->vJustify, alignTop);
  EXPECT_TRUE(c->drawMultiLine);
  EXPECT_EQ(c->cBack, 0x2222);

  TK_Init_Control_Setup();
  theCtrlSetUp.cFore = 0x3333;
  theCtrlSetUp.cForeChangeFlag = 1;
  theCtrlSetUp.cBack = 0x4444;  // without its flag
  theCtrlSetUp.addAttrib = HIDEATTR | CENTERED;
  TK_Control_Setup(w, 7);
  EXPECT_EQ(c->cFore, 0x3333);
  EXPECT_EQ(c->cBack, 0x2222);
  EXPECT_EQ(c->cAttrib, HIDEATTR | CENTERED);
  EXPECT_EQ(theCtrlSetUp.cForeChangeFlag, 0) << "the record is spent";
  theCtrlSetUp.removeAttrib = HIDEATTR;
  TK_Control_Setup(w, 7);
  EXPECT_EQ(c->cAttrib, CENTERED);

  TK_Prep_Control(w, u"new text", 256, nullptr, nullptr, 7);
  EXPECT_EQ(std::u16string(c->title), u"new text");
  TK_Prep_Control(w, u"new text", 3, nullptr, nullptr, 7);
  EXPECT_EQ(std::u16string(c->title), u"new");
  CTRL_Delete_Control(c, w);
  EXPECT_EQ(TK_Find_Control(w, 7), nullptr);
}

}  // namespace
