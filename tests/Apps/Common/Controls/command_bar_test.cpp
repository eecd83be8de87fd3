// The command bar: each of the 26 layouts answers the left, centre and right keys (and their
// modem-side twins) with its op codes, the hall-sensor keys whatever the layout, and lets every
// other event pass; keys sit where the layout puts them; a picture bar hides without text.

#include "Apps/Common/inc/command_bar.h"

#include "base/key_events.h"
#include "tests/Apps/Common/Controls/control_board.h"

namespace {

using controls_test::ControlBoard;
using controls_test::TestWnd;

class CommandBarTest : public ControlBoard {};

rsEvent Click(INT16 button, UINT8 type = tkeyClick) {
  rsEvent e{};
  e.eventType = type;
  e.eventButtons = button;
  return e;
}


// The response word's address as the bar takes it.
INT32 Address(INT32* response) { return static_cast<INT32>(PTR_TO_U32(response)); }

TEST_F(CommandBarTest, EveryLayoutAnswersItsKeysWithItsOpCodes) {
  struct Case {
    CmdBarType type;
    CmdBarOpCode left, middle, right;
    UINT32 slots;
  };
  const Case kCases[] = {
      {ECmdNone, EIDNONE, EIDNONE, EIDNONE, 0},
      {ECmdYesNo, EIDYES, EIDNONE, EIDNO, 2},
      {ECmdCancelOnlyR, EIDNONE, EIDNONE, EIDCANCEL, 1},
      {ECmdStopOnlyR, EIDNONE, EIDNONE, EIDSTOP, 1},
      {ECmdAddCancl, EIDADD, EIDNONE, EIDCANCEL, 2},
      {ECmdAddBackCheck, EIDADD, EIDCHECK, EIDBACK, 3},
      {ECmdAddCancelCheck, EIDADD, EIDCHECK, EIDCANCEL, 3},
      {ECmdDeleteBackCheck, EIDDELETE, EIDCHECK, EIDBACK, 3},
      {ECmdRotateDeleteBackCheck, EIDDELETE, EIDCHECK, EIDBACK, 3},
      {ECmdRemoveBackCheck, EIDREMOVE, EIDCHECK, EIDBACK, 3},
      {ECmdSaveCancel, EIDSAVE, EIDNONE, EIDCANCEL, 2},
      {ECmdSaveCancelRadio, EIDSAVE, EIDSELECT, EIDCANCEL, 3},
      {ECmdSelectCancel, EIDSELECT, EIDNONE, EIDCANCEL, 2},
      {ECmdOkOnlyC, EIDNONE, EIDOK, EIDNONE, 1},
      {ECmdSelectBack, EIDSELECT, EIDNONE, EIDBACK, 2},
      {ECmdViewfinderDelete, EIDVIEWFINDER, EIDNONE, EIDDELETE, 2},
      {ECmdRotateViewfinderDelete, EIDVIEWFINDER, EIDNONE, EIDDELETE, 2},
      {ECmdRotateYesNo, EIDYES, EIDNONE, EIDNO, 2},
      // The rotated select/back layout answers yes and no; the clear and set keys answer add.
      {ECmdRotateSelectBack, EIDYES, EIDNONE, EIDNO, 2},
      {ECmdClearCancelCheck, EIDADD, EIDCHECK, EIDCANCEL, 3},
      {ECmdViewfinderSetBack, EIDADD, EIDCHECK, EIDCANCEL, 3},
      {ECmdOkOnlyL, EIDOK, EIDNONE, EIDNONE, 1},
      {ECmdRotateOkOnlyL, EIDOK, EIDNONE, EIDNONE, 1},
      {ECmdBackOnlyR, EIDNONE, EIDNONE, EIDBACK, 1},
      {ECmdOkSnooze, EIDOK, EIDNONE, EIDSNOOZE, 2},
      {ECmdRotateOkSnooze, EIDOK, EIDNONE, EIDSNOOZE, 2},
      {static_cast<CmdBarType>(26), EIDNONE, EIDNONE, EIDNONE, 0},
  };
  Run([&] {
    TestWnd wnd;
    for (const Case& c : kCases) {
      SCOPED_TRACE(static_cast<int>(c.type));
      CCommandBar bar(&wnd);
      bar.SetData(c.type, CRect(5, 160, 310, 24), ETextOSDBlack, false);
      bar.PrepareControl();
      EXPECT_EQ(bar.mCmdBarNumber, c.slots);
      const struct {
        INT16 button;
        INT32 answer;
      } kKeys[] = {{EKEYLEFT, c.left},
                   {EKEYCP1, c.left},
                   {EKEYCENTER, c.middle},
                   {EKEYRIGHT, c.right},
                   {EKEYCPSTAR, c.right},
                   {EKEYCPHALLSENSINGON, EIDHALLSEINGON},
                   {EKEYCPHALLSENSINGOFF, EIDHALLSEINGOFF}};
      for (const auto& k : kKeys) {
        SCOPED_TRACE(k.button);
        rsEvent e = Click(k.button);
        INT32 response = -1;
        EXPECT_EQ(bar.ControlProc(&e, 0, Address(&response)), EKeyConsumed);
        EXPECT_EQ(response, k.answer);
      }
      // Other keys and other events pass, the response untouched.
      for (rsEvent e : {Click(EKEYCP2), Click(EKEYLEFT, tkeySweep), Click(EKEYLEFT, tkeyLongPressNHold)}) {
        INT32 response = -1;
        EXPECT_EQ(bar.ControlProc(&e, 0, Address(&response)), EKeyNotConsumed);
        EXPECT_EQ(response, -1);
      }
    }
  });
}

TEST_F(CommandBarTest, KeysSitAtTheLayoutsPlacesAndAPictureBarHidesWithoutText) {
  Run([&] {
    TestWnd wnd;
    CCommandBar bar(&wnd);
    bar.SetData(ECmdAddBackCheck, CRect(5, 160, 310, 24), ETextOSDBlack, false);
    bar.PrepareControl();
    const struct {
      const char* name;
      CPictureBoxBase* icon;
      INT32 x;
    } kKeys[] = {{"left: 8 in", bar.mIconLeft, 13},
                 {"middle: centred, integer halves", bar.mIconMiddle, 5 + 155 - 27},
                 {"right: 8 in", bar.mIconRight, 5 + 310 - 8 - 55}};
    for (const auto& k : kKeys) {
      SCOPED_TRACE(k.name);
      ASSERT_NE(k.icon, nullptr);
      const rect r = k.icon->GetPictureBoxHandle()->cRect;
      EXPECT_EQ(r.Xmin, k.x);
      EXPECT_EQ(r.Ymin, 160 + 12 - 10);
      EXPECT_EQ(r.Xmax - r.Xmin, 55);
      EXPECT_EQ(r.Ymax - r.Ymin, 21);
    }
    INT32 controls = 0;
    for (CTRL* c = wnd.mWindow->ctrlStart; c != nullptr; c = c->next) ++controls;
    bar.HideControl();
    for (CTRL* c = wnd.mWindow->ctrlStart; c != nullptr; c = c->next) {
      EXPECT_NE(c->cAttrib & HIDEATTR, 0u);
      EXPECT_EQ(c->type, PICTURE_BOX) << "no text control was made or touched";
    }
    EXPECT_EQ(controls, 3);
    bar.UnHideControl();
    for (CTRL* c = wnd.mWindow->ctrlStart; c != nullptr; c = c->next) {
      EXPECT_EQ(c->cAttrib & HIDEATTR, 0u);
    }
  });
}

TEST_F(CommandBarTest, ASoftKeyTextStaysWithinItsBuffer) {
  Run([&] {
    TestWnd wnd;
    CCommandBar bar(&wnd);
    const std::u16string kLong(100, u'x');
    bar.SetCmdBarStruct(0, kLong.c_str(), static_cast<IMAGE_INDEX>(0), static_cast<IMAGE_INDEX>(0),
                        static_cast<IMAGE_INDEX>(0), ECmdBarAlignLeft, EIDOK, ECmdBarText);
    EXPECT_EQ(std::u16string(bar.mCmdBarData[0].mText), kLong.substr(0, 63));
    bar.SetCmdBarStruct(0, nullptr, static_cast<IMAGE_INDEX>(0), static_cast<IMAGE_INDEX>(0),
                        static_cast<IMAGE_INDEX>(0), ECmdBarAlignLeft, EIDOK, ECmdBarText);
    EXPECT_EQ(bar.mCmdBarData[0].mText[0], 0);
  });
}

}  // namespace
