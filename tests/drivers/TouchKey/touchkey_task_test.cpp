// The touch-key task: the OK and camera keys through their GPIO interrupts, the key lock, the
// LCD control task's wake messages, and the requests other tasks post to the task.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/drivers/TouchKey/touchkey_board.h"
#include "support/modem_link.h"

namespace {

using touchkey_test::TouchKeyBoard;
using Strings = std::vector<std::string>;
using Codes = std::vector<UNSIGNED>;

class TouchKeyTaskTest : public TouchKeyBoard {
 protected:
  // A press held for `ticks`, then the release and a pause long enough for the next press.
  void Click(board::PushKey& key, UNSIGNED ticks = 15, unsigned bounces = 0) {
    key.press(bounces);
    NU_Sleep(ticks);
    key.release(bounces);
    NU_Sleep(15);
  }
};

TEST_F(TouchKeyTaskTest, TheOkKeyIsACentreClickAndWakesThePanel) {
  Run([&] {
    gDebugMask |= KTOUCHKEY;
    StartTouchKeyTask();
    NU_Sleep(20);  // the debounce counts from tick 0
    ok_key().press();
    NU_Sleep(2);
    EXPECT_EQ(EventText(), (Strings{"80:4"}));
    EXPECT_EQ(DrainLcd(), (Codes{LCD_TOUCH_CLICK}));
    EXPECT_TRUE(tkey_isNeighborKeyPressed);
    NU_Sleep(15);
    ok_key().release();
    NU_Sleep(15);
    EXPECT_EQ(Events().size(), 1u) << "the release is no event";
    EXPECT_FALSE(tkey_isNeighborKeyPressed);
    EXPECT_TRUE(HistoryHas("[TOUCHKEY] EV_TOUCHKEY_OK !!-Down"));
    EXPECT_TRUE(HistoryHas("[TOUCHKEY] EV_TOUCHKEY_OK !!-Up"));
  });
}

// A bouncing contact interrupts on every edge; edges within 10 ticks of the last accepted one
// are dropped, so one press is one click however much it bounces.
TEST_F(TouchKeyTaskTest, TheOkKeyIsDebounced) {
  Run([&] {
    StartTouchKeyTask();
    NU_Sleep(20);
    Click(ok_key(), 20, 4);
    Click(ok_key(), 20, 4);
    EXPECT_EQ(EventText(), (Strings{"80:4", "80:4"}));
    ok_key().press();
    NU_Sleep(5);
    ok_key().release();  // within 10 ticks of the press: the release is dropped...
    NU_Sleep(3);
    ok_key().press();    // ...and so is this press
    NU_Sleep(30);
    ok_key().release();  // the task still counts the key as held: this is its release
    NU_Sleep(15);
    EXPECT_EQ(Events().size(), 3u);
    EXPECT_FALSE(tkey_isNeighborKeyPressed);
  });
}

// A release the HISR never saw (the key was switched off around a sleep): the next press reads
// down twice in a row and is reported as the missing release; the following release is nothing.
TEST_F(TouchKeyTaskTest, AMissedReleaseIsReportedBeforeTheNextPress) {
  Run([&] {
    StartTouchKeyTask();
    NU_Sleep(20);
    ok_key().press();
    NU_Sleep(15);
    TouchOKDisable();
    ok_key().release();
    NU_Sleep(15);
    TouchOKEnable();
    ok_key().press();
    NU_Sleep(15);
    EXPECT_EQ(DialecticLevel, 1);
    EXPECT_FALSE(tkey_isNeighborKeyPressed) << "taken as the release";
    ok_key().release();
    NU_Sleep(15);
    ok_key().press();
    NU_Sleep(15);
    EXPECT_EQ(EventText(), (Strings{"80:4", "80:4"}));
  });
}

TEST_F(TouchKeyTaskTest, AnOkPressUnderTheKeyLockIsRefusedWithoutWakingThePanel) {
  Run([&] {
    gDebugMask |= KTOUCHKEY;
    StartTouchKeyTask();
    NU_Sleep(20);
    TheKey.SetDWORDValue("DATA_LOCK_KEY", 0);
    Click(ok_key());
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(DrainLcd().empty());
    EXPECT_TRUE(HistoryHas("[TOUCHKEY] EV_TOUCHKEY_OK is ignored! (CP state)"));
    EXPECT_TRUE(HistoryHas("[TOUCHKEY] AP is Locked !!"));
  });
}

TEST_F(TouchKeyTaskTest, WithThePanelOffTheOkKeyOnlyWakesIt) {
  Run([&] {
    StartTouchKeyTask();
    NU_Sleep(20);
    LcdStatus = LCD_OFF;
    Click(ok_key());
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(DrainLcd(), (Codes{LCD_TOUCH_CLICK}));
    TheKey.SetBinaryValue("SEND_TOUCH_KEY", true);  // the modem side shows its screen
    Click(ok_key());
    ASSERT_EQ(testsupport::TheModemLink().Sent().size(), 1u);
    EXPECT_EQ(testsupport::TheModemLink().Sent()[0].payload,
              (std::vector<UINT8>{0x80, 0, 0, 0, 0, 0, 4, 0, 0, 0}));
  });
}

TEST_F(TouchKeyTaskTest, TheCameraKeyIsAClickAndAtTwentyScansOneLongPress) {
  struct Case {
    unsigned scans;
    Strings events;
    Codes lcd;
  };
  const Case kCases[] = {
      {19, {"80:9"}, {}},
      {20, {"80:9", "94:9", "98:9"},
       {LCD_TOUCH_LONG_PRESS_N_HOLD, LCD_TOUCH_LONG_PRESS_RELEASE}},
      {60, {"80:9", "94:9", "98:9"},
       {LCD_TOUCH_LONG_PRESS_N_HOLD, LCD_TOUCH_LONG_PRESS_RELEASE}},
  };
  for (const Case& c : kCases) {
    NewBoard(board::TouchKeyController::Module::kRA2);
    Run([&] {
      SCOPED_TRACE(c.scans);
      StartTouchKeyTask();
      EnableAndSettle();
      camera_key().press();
      NU_Sleep(3);
      Scans(c.scans);
      camera_key().release();
      Scans(2);
      EXPECT_EQ(EventText(), c.events);
      EXPECT_EQ(DrainLcd(), c.lcd);
    });
  }
}

TEST_F(TouchKeyTaskTest, TheCameraKeyIsIgnoredInAVideoCallAndWithThePanelOff) {
  Run([&] {
    StartTouchKeyTask();
    NU_Sleep(30);
    TheSuperPage.Camera.isVTCallState = true;
    Click(camera_key());
    NU_Sleep(30);
    TheSuperPage.Camera.isVTCallState = false;
    LcdStatus = LCD_OFF;
    Click(camera_key());
    NU_Sleep(30);
    EXPECT_TRUE(Events().empty());
    TheSuperPage.Camera.isSelfCameraPreviewState = true;  // the self-camera preview wants it
    Click(camera_key());
    EXPECT_EQ(EventText(), (Strings{"80:9"}));
  });
}

TEST_F(TouchKeyTaskTest, ALightRequestIsIgnoredWhileTheKeyLightsAreSwitchedOffByTheUser) {
  Run([&] {
    StartTouchKeyTask();
    TheSuperPage.Touchkey_Backlight = 1;
    EnableAndSettle();
    Post(EV_TOUCHKEY_LED_ALL_ON);
    Scans(20);
    EXPECT_FALSE(isTouchkeyLedOn());
    EXPECT_EQ(pad().guide_level(0), 0u);
  });
}

TEST_F(TouchKeyTaskTest, ADisableFollowedByAnEnableWithinTheFadeKeepsThePadOn) {
  Run([&] {
    StartTouchKeyTask();
    EnableAndSettle();
    const unsigned resets = pad().resets();
    Post(EV_TOUCHKEY_DISABLE);
    NU_Sleep(5 * 26);  // a sleeping pad is not sensed: only its guides move
    EXPECT_LT(pad().guide_level(0), 15u) << "fading out";
    Post(EV_TOUCHKEY_ENABLE);
    NU_Sleep(1);
    Scans(20);
    EXPECT_TRUE(pad().running());
    EXPECT_EQ(pad().resets(), resets) << "never reset or powered down";
    EXPECT_EQ(pad().guide_level(0), 15u) << "and the guides came back";
    Events().clear();
    pad().touch(1);
    Scans(4);
    pad().lift();
    Scans(3);
    EXPECT_EQ(EventText(), (Strings{"70:1", "80:1"}));
  });
}

// The LCD switching the pad off and on, as the modem-side screen does, without an LED request:
// the guides must come back with the pad.
TEST_F(TouchKeyTaskTest, AfterASleepTheGuidesLightAgainWithThePad) {
  Run([&] {
    StartTouchKeyTask();
    EnableAndSettle();
    Post(EV_TOUCHKEY_DISABLE);
    NU_Sleep(30 * 26);
    EXPECT_FALSE(tkey_IsScanActivated());
    EXPECT_EQ(pad().guide_level(0), 0u);
    Post(EV_TOUCHKEY_ENABLE);
    NU_Sleep(1);
    Scans(17);
    EXPECT_EQ(pad().guide_level(0), 15u);
  });
}

TEST_F(TouchKeyTaskTest, RequestsPostedTogetherAreAllCarriedOut) {
  Run([&] {
    StartTouchKeyTask();
    NU_Sleep(30);
    Post(EV_TOUCHKEY_ENABLE | EV_TOUCHKEY_LED_ALL_OFF);
    NU_Sleep(5);
    EXPECT_TRUE(tkey_IsScanActivated());
    EXPECT_FALSE(isTouchkeyLedOn()) << "the enable lit the guides, the second request darkened them";
  });
}

TEST_F(TouchKeyTaskTest, TheModemSidesSettingMessageReleasesTheTouchLock) {
  Run([&] {
    gDebugMask |= KTOUCHKEY;
    StartTouchKeyTask();
    NU_Sleep(20);
    ok_key().press();
    NU_Sleep(3);
    EXPECT_TRUE(tkey_isNeighborKeyPressed);
    testsupport::ModemLink::Publish(16, 12);
    NU_Sleep(3);
    EXPECT_FALSE(tkey_isNeighborKeyPressed);
    EXPECT_TRUE(HistoryHas("[TOUCHKEY] Touchkey's lock is released compulsorily!!"));
  });
}

}  // namespace
