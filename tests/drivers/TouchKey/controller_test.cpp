// The touch-key controller's bring-up, revision detection, calibration, dead points and
// recovery from a lost controller, against the controller model on its bit-banged bus.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/drivers/TouchKey/touchkey_board.h"

namespace {

using board::TouchKeyController;
using touchkey_test::TouchKeyBoard;
using Module = TouchKeyController::Module;
using Strings = std::vector<std::string>;

class ControllerTest : public TouchKeyBoard {
 protected:
  // In the task: the touch-key task started with its trace on, then the keys enabled.
  void StartTracedAndEnable() {
    gDebugMask |= KTOUCHKEY;
    StartTouchKeyTask();
    Enable();
  }
  void Enable() {
    Post(EV_TOUCHKEY_ENABLE);
    NU_Sleep(1);
  }
};

// The address straps pick the bus address; the straps on pins 2, 14 and 7 the revision with its
// tables; the module's guides decide which LEDs are dead.
TEST_F(ControllerTest, TheModulesRevisionIsReadFromItsStraps) {
  struct Case {
    Module module;
    unsigned address_straps;
    const char* name;
    std::vector<UINT8> point_pins;
    std::vector<UINT8> dead_leds;
  };
  const Case kCases[] = {
      {Module::kR80, 0, "MMH-SK410F R.80 (and lower version)", {11, 10, 9, 7, 0, 8, 3, 4, 5},
       {0, 0, 1, 1}},
      {Module::kR90, 1, "MMH-SK410F R.90", {13, 12, 11, 8, 0, 9, 3, 4, 5}, {0, 0, 1, 1}},
      {Module::kRA0, 2, "MMH-SK410F R.A0", {13, 12, 11, 8, 0, 9, 3, 4, 5}, {0, 0, 1, 1}},
      {Module::kRA2, 3, "MMH-SK410F R.A2", {11, 10, 9, 7, 0, 8, 4, 5, 6}, {0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    NewBoard(c.module, c.address_straps);
    Run([&] {
      SCOPED_TRACE(c.name);
      StartTracedAndEnable();
      EXPECT_TRUE(HistoryHas(c.name));
      EXPECT_EQ(tkey_I2C_slaveAddr_bit1 * 2 + tkey_I2C_slaveAddr_bit0, c.address_straps);
      EXPECT_EQ(tkey_chipVersion, TKEY_MCS2000);
      EXPECT_EQ(std::vector<UINT8>(tkey_pointIdx2PointPinIdx, tkey_pointIdx2PointPinIdx + 9),
                c.point_pins);
      EXPECT_EQ(std::vector<UINT8>(tkey_predefinedDeadLed, tkey_predefinedDeadLed + 4),
                c.dead_leds);
      EXPECT_FALSE(isUnknownState);
    });
  }
}

TEST_F(ControllerTest, StrapReadingsAreComparedAtTheirExactLimits) {
  struct Case {
    int pin2, pin14, pin7;
    const char* name;
  };
  const Case kCases[] = {
      {41, -1, -1, "MMH-SK410F R.A2"},  // above 40 on pin 2
      {40, 40, -1, "MMH-SK410F R.80"},  // 40 on both is the oldest module
      {40, 41, 45, "MMH-SK410F R.90"},  // then above 44 on pin 7
      {40, 41, 44, "MMH-SK410F R.A0"},
  };
  for (const Case& c : kCases) {
    NewBoard(Module::kRA2);
    pad().force_pin(2, static_cast<UINT8>(c.pin2));
    if (c.pin14 >= 0) pad().force_pin(14, static_cast<UINT8>(c.pin14));
    if (c.pin7 >= 0) pad().force_pin(7, static_cast<UINT8>(c.pin7));
    Run([&] {
      SCOPED_TRACE(c.name);
      StartTracedAndEnable();
      EXPECT_TRUE(HistoryHas(c.name));
    });
  }
}

// Every sensed point ends inside its range with the settings it was calibrated to programmed
// into the controller; and a finger on a point reads clearly above its reference.
TEST_F(ControllerTest, CalibrationConvergesOnEveryModule) {
  for (Module module : {Module::kR80, Module::kR90, Module::kRA0, Module::kRA2}) {
    NewBoard(module);
    Run([&] {
      SCOPED_TRACE(static_cast<int>(module));
      StartTouchKeyTask();
      EnableAndSettle();
      for (UINT32 p = 0; p < TKEY_POINT_NUM; ++p) {
        if (p == TKEY_BUTTON_OK) continue;
        SCOPED_TRACE(p);
        const unsigned pin = tkey_pointIdx2PointPinIdx[p];
        EXPECT_NE(tkey_disch[p], tkey_initDisch[p]) << "the calibration had work to do";
        EXPECT_EQ(pad().reg(0x30 + pin), tkey_disch[p]);
        EXPECT_EQ(pad().reg(0x20 + pin), tkey_disch[p] + 8);
        const INT32 level = static_cast<INT32>(tkey_GrayLevel(pad().sample(pin), p));
        EXPECT_GE(level, static_cast<INT32>(tkey_LowerLimitLevel(p)));
        EXPECT_LE(level, static_cast<INT32>(tkey_UpperLimitLevel(p)));
        EXPECT_NEAR(tkey_refData[p], level, 1) << "the reference follows the free pad";
        pad().touch(p);
        Scans(1);
        INT32 diffs[TKEY_POINT_NUM];
        tkey_GetSensitivityVector(diffs);
        EXPECT_GE(diffs[p], 8) << "a finger on the point";
        pad().lift();
        Scans(3);
      }
    });
  }
}

// A point whose reading is stuck at full scale never calibrates: each initialisation fails on
// it, the pad stays in recovery, and after ten failures the point is dead and the pad runs.
TEST_F(ControllerTest, APointThatFailsTenTimesIsMarkedDead) {
  Run([&] {
    StartTouchKeyTask();
    pad().force_pin(static_cast<unsigned>(pad().pad_pin(7)), 255);
    Enable();
    EXPECT_TRUE(isUnknownState);
    EXPECT_EQ(tkey_suspectedDegree[7], 1);
    Scans(0);
    for (int i = 2; i <= 10; ++i) {
      NU_Sleep(26);  // one recovery per scan period
      EXPECT_EQ(tkey_suspectedDegree[7], i);
    }
    EXPECT_TRUE(tkey_isDeadCell[7]);
    EXPECT_TRUE(isUnknownState) << "the tenth failure still ends that initialisation";
    NU_Sleep(26);
    EXPECT_FALSE(isUnknownState);
    Scans(25);
    Events().clear();
    pad().touch(7);  // the dead point reads as untouched; only its neighbours feel the finger
    Scans(5);
    pad().lift();
    Scans(3);
    for (const rsEvent& e : Events()) EXPECT_NE(e.eventButtons, 7);
    Scans(12);
    Events().clear();
    pad().touch(1);
    Scans(4);
    pad().lift();
    Scans(3);
    EXPECT_EQ(EventText(), (Strings{"70:1", "80:1"})) << "the other points work";
  });
}

// The controller resets itself (its trap is gone) or stops answering: the scan notices, the pad
// goes through recovery, and touches work again.
TEST_F(ControllerTest, ALostControllerIsFoundAndBroughtBack) {
  struct Case {
    const char* name;
    bool glitch;
    unsigned refused;
  };
  const Case kCases[] = {{"glitch", true, 0}, {"no acknowledge", false, 40}};
  for (const Case& c : kCases) {
    NewBoard(Module::kRA2);
    Run([&] {
      SCOPED_TRACE(c.name);
      gDebugMask |= KTOUCHKEY;
      StartTouchKeyTask();
      EnableAndSettle();
      const unsigned resets = pad().resets();
      if (c.glitch) pad().glitch();
      if (c.refused) pad().refuse_next(c.refused);
      NU_Sleep(27);  // one scan (a refused frame does not reach the model's log)
      EXPECT_TRUE(isUnknownState);
      EXPECT_TRUE(HistoryHas("COMMUNICATION IS FAILED [216->"));
      NU_Sleep(200);
      EXPECT_FALSE(isUnknownState);
      EXPECT_GT(pad().resets(), resets) << "disconnected and reset on the way";
      EXPECT_TRUE(pad().running());
      Scans(25);
      Events().clear();
      pad().touch(3);
      Scans(4);
      pad().lift();
      Scans(3);
      EXPECT_EQ(EventText(), (Strings{"70:3", "80:3"}));
    });
  }
}

TEST_F(ControllerTest, WithNoControllerOnTheBusThePadWaitsInRecoveryAndKeysStillWork) {
  Run([&] {
    gDebugMask |= KTOUCHKEY;
    StartTouchKeyTask();
    pad().refuse_next(1000000);
    Enable();
    EXPECT_TRUE(isUnknownState);
    EXPECT_TRUE(HistoryHas("TKEY_LLD_SELECTI2CADDR FAILED @@@@@@@@"));
    EXPECT_EQ(tkey_chipVersion, TKEY_MCS1000) << "no controller has ever answered";
    NU_Sleep(100);
    EXPECT_TRUE(isUnknownState);
    camera_key().press();
    NU_Sleep(5);
    camera_key().release();
    NU_Sleep(5);
    EXPECT_EQ(EventText(), (Strings{"80:9"}));
  });
}

}  // namespace
