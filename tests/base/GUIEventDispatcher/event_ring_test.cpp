// The toolkit's event ring between the input producers and the GUI event dispatcher: a full
// ring loses the event but still wakes the dispatcher, masked types are never stored, and the
// reader takes the oldest first.

#include "tests/UIFramework/GUIEventDispatcher/gui_board.h"

namespace gui_test {
namespace {

class EventRingTest : public GuiBoard {
 protected:
  static bool Signalled() {
    UNSIGNED got = 0;
    return NU_Retrieve_Events(&evGrafixDefaultEvent, EV_GRAFIX_GUI_EVENT, NU_OR_CONSUME, &got,
                              NU_NO_SUSPEND) == NU_SUCCESS;
  }
  static INT32 Put(UINT8 type, INT16 button) {
    rsEvent event = Event(type, button);
    event.eventTime = 77;
    return EVENTH_StoreEvent(&event);
  }
};

TEST_F(EventRingTest, AFullRingLosesTheEventButStillSignals) {
  Run([&] {
    StartToolkit();        // its reader, every type stored
    EVENTH_EventQueue(4);  // holds three
    struct Step {
      UINT8 type;
      INT16 button;
      INT32 stored;
    };
    const Step kSteps[] = {
        {tkeyClick, 1, TRUE}, {tkeySweep, 2, TRUE}, {tkeyClick, 3, TRUE},
        {tkeyClick, 4, FALSE},  // the ring is full
    };
    for (const Step& s : kSteps) {
      SCOPED_TRACE(s.button);
      EXPECT_EQ(Put(s.type, s.button), s.stored);
      EXPECT_TRUE(Signalled()) << "the dispatcher is woken either way";
    }
    rsEvent out;
    for (INT16 button : {1, 2, 3}) {
      ASSERT_EQ(EVENTH_KeyEvent(0, &out), TRUE);
      EXPECT_EQ(out.eventButtons, button);
      EXPECT_EQ(out.eventTime, 0) << "the time is cleared when stored";
    }
    out.eventType = 0x55;
    EXPECT_EQ(TK_Get_Next_Event(0, &out), 0);
    EXPECT_EQ(out.eventType, 0) << "an empty ring gives a null event";

    EXPECT_EQ(Put(tkeyClick, 5), TRUE) << "room again once read";
    EVENTH_EventMask = 0x7F;
    EXPECT_EQ(Put(tkeyClick, 6), FALSE) << "a type without a bit in the mask";
    EXPECT_TRUE(Signalled());
    ASSERT_EQ(TK_Get_Next_Event(0, &out), 1);
    EXPECT_EQ(out.eventButtons, 5);
    EXPECT_EQ(TK_Get_Next_Event(0, &out), 0);
  });
}

}  // namespace
}  // namespace gui_test
