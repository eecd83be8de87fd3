// The pad's light guides: fades in simulated time as the controller's LED registers see them,
// the back-light options, and the brightness queues' rules.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/drivers/TouchKey/touchkey_board.h"

namespace {

using board::TouchKeyController;
using touchkey_test::TouchKeyBoard;
using Module = TouchKeyController::Module;

struct LedWrite {
  sim::Nanos at;
  UINT8 reg, value;
};

class LightGuideTest : public TouchKeyBoard {
 protected:
  // The LED register writes (8..15) the controller has seen since `from`.
  std::vector<LedWrite> LedWrites(size_t from = 0) {
    std::vector<LedWrite> out;
    const auto& all = pad().writes();
    for (size_t i = from; i < all.size(); ++i) {
      if (all[i].reg >= 8 && all[i].reg <= 15) out.push_back({all[i].at, all[i].reg, all[i].value});
    }
    return out;
  }

  std::vector<unsigned> GuideLevels() {
    std::vector<unsigned> levels;
    for (unsigned g = 0; g < TouchKeyController::kGuides; ++g) levels.push_back(pad().guide_level(g));
    return levels;
  }

  // The LED layer alone, driven the way the scan drives it.
  static void Pass() {
    tkey_led_SetLedMode();
    tkey_led_MannageLED();
    tkey_led_UpdateLedreg();
  }
};

// From dark, all-on on an R.A2 module: fifteen scans each step the four guides one level up,
// writing registers 8, 9, 14 and 15 (both nibbles of each) and nothing else; the scan after the
// last step finds the queues empty and the guides napping.
TEST_F(LightGuideTest, AllOnFadesInOneLevelPerScan) {
  Run([&] {
    StartTouchKeyTask();
    const size_t before = pad().writes().size();
    Post(EV_TOUCHKEY_ENABLE);  // enabling lights the guides
    Scans(17);
    const std::vector<LedWrite> writes = LedWrites(before);
    ASSERT_EQ(writes.size(), 60u);
    for (unsigned step = 0; step < 15; ++step) {
      SCOPED_TRACE(step);
      const UINT8 both = static_cast<UINT8>((step + 1) * 0x11);
      const std::vector<UINT8> regs = {writes[4 * step].reg, writes[4 * step + 1].reg,
                                       writes[4 * step + 2].reg, writes[4 * step + 3].reg};
      EXPECT_EQ(regs, (std::vector<UINT8>{8, 9, 14, 15}));
      for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(writes[4 * step + i].value, both);
      if (step) {
        const sim::Nanos gap = writes[4 * step].at - writes[4 * (step - 1)].at;
        EXPECT_GE(gap, 25 * sim::kMilli);
        EXPECT_LT(gap, 27 * sim::kMilli) << "one step per scan period";
      }
    }
    const sim::Nanos fade = writes.back().at - writes.front().at;
    EXPECT_GE(fade, 14 * 25 * sim::kMilli);
    EXPECT_LT(fade, 14 * 27 * sim::kMilli);
    EXPECT_EQ(GuideLevels(), (std::vector<unsigned>{15, 15, 15, 15}));
    EXPECT_EQ(tkey_currentLightguideState, TKEY_LIGHTGUIDE_NAP);
    EXPECT_TRUE(isTouchkeyLedOn());
  });
}

TEST_F(LightGuideTest, SwitchingOffHalfWayFadesDownFromTheLevelReached) {
  Run([&] {
    StartTouchKeyTask();
    Post(EV_TOUCHKEY_ENABLE);
    Scans(7);
    EXPECT_EQ(GuideLevels(), (std::vector<unsigned>{7, 7, 7, 7}));
    Post(EV_TOUCHKEY_LED_ALL_OFF);
    NU_Sleep(1);
    const size_t before = pad().writes().size();
    Scans(8);
    std::vector<UINT8> values;
    for (const LedWrite& w : LedWrites(before))
      if (w.reg == 8) values.push_back(w.value);
    EXPECT_EQ(values, (std::vector<UINT8>{0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00}));
    EXPECT_EQ(GuideLevels(), (std::vector<unsigned>{0, 0, 0, 0}));
    EXPECT_EQ(tkey_currentLightguideState, TKEY_LIGHTGUIDE_SLEEP);
    EXPECT_TRUE(pad().running()) << "the pad itself stays on";
  });
}

// Disabling the pad fades the guides out first and only then puts the controller to sleep.
TEST_F(LightGuideTest, ThePadSleepsOnlyAfterTheGuidesHaveFadedOut) {
  Run([&] {
    StartTouchKeyTask();
    EnableAndSettle();
    Post(EV_TOUCHKEY_DISABLE);
    NU_Sleep(1);
    NU_Sleep(14 * 26);
    EXPECT_TRUE(pad().running()) << "still fading";
    EXPECT_GT(pad().guide_level(0), 0u);
    NU_Sleep(6 * 26);  // the last step, a scan that finds the queues empty, then the sleep
    EXPECT_FALSE(pad().running()) << "held in reset, asleep";
    EXPECT_TRUE(pad().powered());
    EXPECT_FALSE(tkey_IsScanActivated());
  });
}

TEST_F(LightGuideTest, BackLightOptions) {
  struct Case {
    const char* name;
    Module module;
    TKEYBACKLIGHTOPTION option;
    std::vector<unsigned> levels;
    TKEYBACKLIGHTOPTION stored;
  };
  const Case kCases[] = {
      {"off wins over all-on", Module::kRA2, TKEY_BACKLIGHT_OFF | TKEY_BACKLIGHT_ALL_ON,
       {0, 0, 0, 0}, TKEY_BACKLIGHT_OFF | TKEY_BACKLIGHT_ALL_ON},
      {"LEDs 0 and 2", Module::kRA2, 0x5, {15, 0, 15, 0}, 0x5},
      {"LED 2 is dead on a two-guide module", Module::kR80, 0x5, {15, 0, 0, 0}, 0x5},
      {"a nap darkens but keeps the option", Module::kRA2, TKEY_BACKLIGHT_NAP, {0, 0, 0, 0},
       TKEY_BACKLIGHT_ALL_ON},
  };
  for (const Case& c : kCases) {
    NewBoard(c.module);
    Run([&] {
      SCOPED_TRACE(c.name);
      StartTouchKeyTask();
      EnableAndSettle();  // all on
      tkey_BackLight(c.option);
      Scans(20);
      EXPECT_EQ(GuideLevels(), c.levels);
      EXPECT_EQ(tkey_currentBacklightOption, c.stored);
      if (c.option == TKEY_BACKLIGHT_NAP) {
        EXPECT_EQ(tkey_currentLightguideState, TKEY_LIGHTGUIDE_NAP);
      }
    });
  }
}

// The queue rules without a controller scanning: the LED layer driven pass by pass.
TEST_F(LightGuideTest, QueuedMessagesFadeHoldAndOverflowByTheirRules) {
  Run([&] {
    tkey_chipVersion = TKEY_MCS2000;
    tkey_led_ClearLedModeInfo();
    tkey_led_Init();
    tkey_led_currentOnLed[0] = 1;  // messages are taken only for an LED that is on
    tkey_led_state[0].currentGrayLevel = 0;

    auto levels_for = [&](UINT8 target, INT8 fade, UINT16 length, int passes) {
      tkey_led_Enqueue(0, target, fade, length);
      std::vector<int> out;
      for (int i = 0; i < passes; ++i) {
        tkey_led_MannageLED();
        out.push_back(tkey_led_state[0].currentGrayLevel);
      }
      return out;
    };
    EXPECT_EQ(levels_for(3, -2, 0, 9), (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2, 3}))
        << "fade -2: one level every 4 counts";
    EXPECT_EQ(levels_for(10, 3, 0, 3), (std::vector<int>{6, 9, 10})) << "the last step stops";
    EXPECT_EQ(levels_for(0, 0, 3, 2), (std::vector<int>{0, 0}));
    EXPECT_NE(tkey_led_Head(0), nullptr) << "fade 0, length 3: still held after two counts";
    tkey_led_MannageLED();
    EXPECT_EQ(tkey_led_Head(0), nullptr) << "and gone after the third";

    for (int i = 0; i < 31; ++i) tkey_led_Enqueue(0, 15, 1, 0);
    int queued = 0;
    for (; tkey_led_Head(0); ++queued) tkey_led_Dequeue(0);
    EXPECT_EQ(queued, 30) << "the 31st message is dropped";

    tkey_led_currentOnLed[1] = 0;
    tkey_led_Enqueue(1, 15, 1, 0);
    EXPECT_EQ(tkey_led_Head(1), nullptr) << "an LED that is off takes no message";
  });
}

TEST_F(LightGuideTest, RegisterImagesByGenerationAndDiscount) {
  Run([&] {
    tkey_led_ClearLedModeInfo();
    tkey_led_Init();
    for (UINT32 led = 0; led < 4; ++led) tkey_led_currentOnLed[led] = 1;

    // While no controller has answered: the first generation's bits in registers 10 and 11,
    // set for levels of 8 and above.
    tkey_chipVersion = TKEY_MCS1000;
    const UINT8 levels[4] = {8, 7, 15, 0};  // LED pins 0, 14, 2, 12
    for (UINT32 led = 0; led < 4; ++led) tkey_led_state[led].currentGrayLevel = levels[led];
    tkey_led_MannageLED();
    EXPECT_EQ(tkey_desiredLedregL_mcs1000, 0x05);  // pins 0 and 2
    EXPECT_EQ(tkey_desiredLedregH_mcs1000, 0x00);

    tkey_chipVersion = TKEY_MCS2000;
    tkey_led_SetMaxLevel(12, 0);  // a discount of 3
    EXPECT_EQ(tkey_led_GetMaxLevel(0), 12);
    tkey_led_state[0].currentGrayLevel = 14;
    tkey_led_state[2].currentGrayLevel = 10;
    tkey_led_MannageLED();
    EXPECT_EQ(tkey_desiredLedreg_mcs2000[0], 0xCC) << "14 is written as 12 on pins 0 and 1";
    EXPECT_EQ(tkey_desiredLedreg_mcs2000[1], 0xAA) << "10 stays 10 on pins 2 and 3";
  });
}

}  // namespace
