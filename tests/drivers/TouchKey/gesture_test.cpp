// Finger traces on the touch module, through the controller, the touch-key task's scans and the
// gesture layer, to the key events the window system and the LCD control task receive.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/drivers/TouchKey/touchkey_board.h"
#include "support/modem_link.h"

namespace {

using touchkey_test::TouchKeyBoard;
using board::TouchKeyController;
using Strings = std::vector<std::string>;
using Codes = std::vector<UNSIGNED>;

constexpr sim::Nanos kMs = sim::kMilli;

class GestureTest : public TouchKeyBoard {
 protected:
  // A touch of `scans` scans on one point, then the lift and `after` scans.
  void Tap(unsigned point, unsigned scans, unsigned after = 3) {
    pad().touch(point);
    Scans(scans);
    pad().lift();
    Scans(after);
  }
};

TEST_F(GestureTest, ATapIsAPressAtItsThirdScanAndAClickTwoScansAfterTheLift) {
  Run([&] {
    StartTouchKeyTask();
    EnableAndSettle();
    pad().touch(1);  // the left point
    Scans(2);
    EXPECT_TRUE(Events().empty());
    Scans(1);
    EXPECT_EQ(EventText(), (Strings{"70:1"})) << "button press at scan 3";
    Scans(5);
    pad().lift();
    Scans(1);
    EXPECT_EQ(Events().size(), 1u);
    Scans(1);
    EXPECT_EQ(EventText(), (Strings{"70:1", "80:1"})) << "click after two scans without touch";
    EXPECT_EQ(DrainLcd(), (Codes{LCD_TOUCH_CLICK}));

    Events().clear();
    Tap(7, 2);
    EXPECT_TRUE(Events().empty()) << "two scans are not a press";
  });
}

TEST_F(GestureTest, ASecondTapSoonAfterTheFirstIsADoubleClickWithoutAClickEvent) {
  Run([&] {
    StartTouchKeyTask();
    EnableAndSettle();
    Tap(3, 4, 2);  // released at the second scan without touch
    Scans(5);      // a gap of 7 scans, under 12
    Tap(3, 4, 3);
    EXPECT_EQ(EventText(), (Strings{"70:3", "80:3", "70:3"}));
    Scans(15);
    Tap(3, 4, 3);  // long after: a click again
    EXPECT_EQ(EventText(), (Strings{"70:3", "80:3", "70:3", "70:3", "80:3"}));
  });
}

TEST_F(GestureTest, HoldingAPointIsOneLongPressAtScan23AndItsReleaseOnTheLift) {
  Run([&] {
    StartTouchKeyTask();
    EnableAndSettle();
    pad().touch(5);
    Scans(22);
    EXPECT_EQ(EventText(), (Strings{"70:5"}));
    Scans(1);
    EXPECT_EQ(EventText(), (Strings{"70:5", "94:5"}));
    Scans(60);  // typematic repeats give no events
    EXPECT_EQ(Events().size(), 2u);
    pad().lift();
    Scans(3);
    EXPECT_EQ(EventText(), (Strings{"70:5", "94:5", "98:0"}));
    EXPECT_EQ(DrainLcd(), (Codes{LCD_TOUCH_LONG_PRESS_N_HOLD, LCD_TOUCH_LONG_PRESS_RELEASE}));
  });
}

// Each strip's sweeps in both directions, point by point (2 scans on the first, 4 on the
// middle, 3 on the last): events "81:strip/speed/direction", then the release.
TEST_F(GestureTest, SweepsAlongTheEdgesGiveTheirStripAndDirection) {
  struct Case {
    unsigned from, middle, to;
    int strip, direction;
  };
  const Case kCases[] = {
      {0, 3, 6, 6, 1},  {6, 3, 0, 6, -1},  // top: left to right, right to left
      {6, 7, 8, 9, 2},  {8, 7, 6, 9, -2},  // right: down, up
      {2, 5, 8, 7, 1},  {8, 5, 2, 7, -1},  // bottom
      {0, 1, 2, 8, 2},  {2, 1, 0, 8, -2},  // left
  };
  for (const Case& c : kCases) {
    NewBoard(TouchKeyController::Module::kRA2);
    Run([&] {
      SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
      StartTouchKeyTask();
      EnableAndSettle();
      pad().touch(c.from);
      Scans(2);
      pad().touch(c.middle);
      Scans(4);
      pad().touch(c.to);
      Scans(3);
      pad().lift();
      Scans(4);
      const std::string step = "81:" + std::to_string(c.strip) + "/";
      const std::string dir = "/" + std::to_string(c.direction);
      EXPECT_EQ(EventText(), (Strings{step + "3" + dir, step + "1" + dir, "90:0"}))
          << "the first step has no speed; the second, 6 scans after the touch, is normal";
      EXPECT_EQ(DrainLcd(), (Codes{LCD_TOUCH_SWEEP, LCD_TOUCH_SWEEP, LCD_TOUCH_SWEEP_RELEASE}));
    });
  }
}

// The speed of the second step is the time the finger took to cross the strip.
TEST_F(GestureTest, ASweepsSpeedFollowsItsDuration) {
  struct Case {
    sim::Nanos duration;
    Strings events;
  };
  const Case kCases[] = {
      {100 * kMs, {"81:6/3/1", "81:6/2/1", "90:0"}},          // about 3 scans: fast
      {280 * kMs, {"70:0", "81:6/3/1", "81:6/1/1", "90:0"}},  // about 8: normal
      {800 * kMs, {"70:0", "81:6/3/1", "81:6/0/1", "90:0"}},  // about 24: slow
  };
  for (const Case& c : kCases) {
    NewBoard(TouchKeyController::Module::kRA2);
    Run([&] {
      SCOPED_TRACE(c.duration / kMs);
      StartTouchKeyTask();
      EnableAndSettle();
      pad().sweep(0, 6, c.duration);
      Scans(static_cast<unsigned>(c.duration / (25 * kMs)) + 4);
      pad().lift();
      Scans(4);
      EXPECT_EQ(EventText(), c.events);
    });
  }
}

TEST_F(GestureTest, AJumpAcrossAStripIsOneFastStep) {
  Run([&] {
    StartTouchKeyTask();
    EnableAndSettle();
    pad().touch(0);
    Scans(2);
    pad().touch(6);  // from one end to the other between two scans
    Scans(3);
    pad().lift();
    Scans(4);
    EXPECT_EQ(EventText(), (Strings{"81:6/2/1", "90:0"}));
  });
}

TEST_F(GestureTest, ASweepEndingOnACornerAndHeldThereIsASweepAndHold) {
  Run([&] {
    StartTouchKeyTask();
    EnableAndSettle();
    pad().sweep(2, 8, 280 * kMs);
    Scans(40);
    EXPECT_EQ(EventText(), (Strings{"70:2", "81:7/3/1", "81:7/1/1", "82:7/1/1"}));
    pad().lift();
    Scans(4);
    EXPECT_EQ(EventText().back(), "90:0");
    EXPECT_EQ(DrainLcd(), (Codes{LCD_TOUCH_SWEEP, LCD_TOUCH_SWEEP, LCD_TOUCH_SWEEP_N_HOLD,
                                 LCD_TOUCH_SWEEP_RELEASE}));
  });
}

// A finger lifted off the left point for one scan and put down at the top strip's start is a
// new touch: the scan that keeps the contact must join neither the points into a step up the
// left strip nor the long press to the new point.
TEST_F(GestureTest, ATouchAfterAOneScanLiftStartsAFreshSweep) {
  struct Case {
    unsigned held;
    Strings before;
  };
  const Case kCases[] = {
      {4, {"70:1", "80:1"}},           // a tap: its click once the finger is elsewhere
      {30, {"70:1", "94:1", "98:0"}},  // a long press: its release
  };
  for (const Case& c : kCases) {
    NewBoard(TouchKeyController::Module::kRA2);
    Run([&] {
      SCOPED_TRACE("held " + std::to_string(c.held) + " scans");
      StartTouchKeyTask();
      EnableAndSettle();
      pad().touch(1);
      Scans(c.held);
      pad().lift();
      Scans(1);
      pad().touch(0);
      Scans(2);
      pad().touch(3);
      Scans(4);
      pad().touch(6);
      Scans(3);
      pad().lift();
      Scans(4);
      Strings expected = c.before;
      for (const char* e : {"81:6/3/1", "81:6/1/1", "90:0"}) expected.push_back(e);
      EXPECT_EQ(EventText(), expected);
    });
  }
}

// Within 20 scans after a sweep, a tap on a corner is a sweep-and-press and a tap elsewhere
// is nothing; later taps are clicks again.
TEST_F(GestureTest, ATapRightAfterASweepIsASweepAndPressOnACorner) {
  Run([&] {
    StartTouchKeyTask();
    EnableAndSettle();
    pad().sweep(0, 6, 100 * kMs);
    Scans(6);
    pad().lift();
    Scans(4);
    Events().clear();
    Tap(8, 4);
    EXPECT_EQ(EventText(), (Strings{"84:8"}));
    Tap(1, 4);
    EXPECT_EQ(EventText(), (Strings{"84:8"}));
    Scans(20);
    Tap(8, 4);
    EXPECT_EQ(EventText(), (Strings{"84:8", "70:8", "80:8"}));
  });
}

TEST_F(GestureTest, LockedKeysLetOnlyTheAlarmsLeftAndRightClicksThrough) {
  Run([&] {
    StartTouchKeyTask();
    EnableAndSettle();
    TheKey.SetDWORDValue("DATA_LOCK_KEY", 0);
    Tap(1, 4);
    Tap(3, 4);
    EXPECT_TRUE(Events().empty());
    gAlarmstatus = 1;
    Scans(12);
    Tap(1, 4);
    Scans(12);
    Tap(3, 4);
    Scans(12);
    Tap(7, 4);
    EXPECT_EQ(EventText(), (Strings{"80:1", "80:7"})) << "clicks only, no presses";
    TheSuperPage.APKeyDisable = 1;
    Scans(12);
    Tap(7, 4);
    EXPECT_EQ(Events().size(), 2u) << "keys disabled altogether";
  });
}

TEST_F(GestureTest, WhileTheModemSideOwnsTheKeysTheyGoThereAsFifteenByteMessages) {
  Run([&] {
    StartTouchKeyTask();
    EnableAndSettle();
    TheKey.SetBinaryValue("SEND_TOUCH_KEY", true);
    pad().sweep(0, 6, 100 * kMs);
    Scans(6);
    pad().lift();
    Scans(4);
    EXPECT_TRUE(Events().empty());
    ASSERT_EQ(testsupport::TheModemLink().Sent().size(), 3u);
    const modem::Message& first = testsupport::TheModemLink().Sent()[0];
    EXPECT_EQ(first.main, 1024u);
    EXPECT_EQ(first.sub, 3);
    // eventType (LE 32), speed, direction, eventButtons (LE 32).
    EXPECT_EQ(first.payload, (std::vector<UINT8>{0x81, 0, 0, 0, 3, 1, 6, 0, 0, 0}));
    const modem::Message& release = testsupport::TheModemLink().Sent()[2];
    EXPECT_EQ(release.payload, (std::vector<UINT8>{0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(DrainLcd(), (Codes{LCD_TOUCH_SWEEP, LCD_TOUCH_SWEEP, LCD_TOUCH_SWEEP_RELEASE}))
        << "the panel still learns that the user is there";

    TheKey.SetBinaryValue("SEND_TOUCH_KEY", false);
    Scans(20);
    Tap(7, 4);
    EXPECT_EQ(EventText(), (Strings{"70:7", "80:7"}));
    EXPECT_EQ(testsupport::TheModemLink().Sent().size(), 3u);
  });
}

// A thumb on the OK key also lies on the pad around it: while the key is held, the pad's
// presses and clicks are dropped until both are up.
TEST_F(GestureTest, ThePadSaysNothingWhileTheOkKeyIsHeldUnderTheThumb) {
  Run([&] {
    StartTouchKeyTask();
    EnableAndSettle();
    ok_key().press();
    NU_Sleep(2);
    Events().clear();
    pad().touch(5);  // the point below the key
    Scans(10);
    pad().lift();
    Scans(4);
    ok_key().release();
    NU_Sleep(2);
    Scans(4);
    EXPECT_TRUE(Events().empty());
    Scans(12);
    Tap(5, 4);
    EXPECT_EQ(EventText(), (Strings{"70:5", "80:5"})) << "the mark clears once both are up";
  });
}

}  // namespace
