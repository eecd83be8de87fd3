// The board's display devices as the firmware's bit-banging reaches them through the GPIO
// registers: the LCD controller's three-wire bus and reset, the backlight pump's pulse groups,
// and the picture a person sees from them.

#include <gtest/gtest.h>

#include "platform/arm926/lines.h"
#include "platform/board/backlight_pump.h"
#include "platform/board/lcd_controller.h"
#include "platform/board/screen.h"
#include "platform/dm340/bus.h"
#include "platform/dm340/chip.h"
#include "tests/support/manual_clock.h"

namespace {

using board::BacklightPump;
using board::LcdController;
using dm340::rgb;

class NoLines : public arm926::InterruptLines {
 public:
  void set_irq(bool) override {}
  void set_fiq(bool) override {}
};

// GPIO registers of one line: direction, set and clear registers and the line's bit.
struct Pin {
  unsigned line;
  uint32_t reg(uint32_t first) const { return dm340::Gpio::kBase + first + 2 * (line / 16); }
  uint16_t bit() const { return static_cast<uint16_t>(1u << (line % 16)); }
  void output() const { REG16(reg(0x00)) &= static_cast<uint16_t>(~bit()); }
  void set(bool high) const { REG16(reg(high ? 0x0C : 0x12)) = bit(); }
};

constexpr Pin kSdo{38}, kCs{39}, kScl{40}, kReset{25}, kPump{33};

class BoardDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chip.attach();
    for (const Pin& p : {kSdo, kCs, kScl, kReset, kPump}) {
      p.set(true);  // latch high first, so that making it an output is no edge
      p.output();
    }
  }
  void TearDown() override { chip.detach(); }

  // One 24-bit frame under its own chip select, the way the driver clocks it.
  void frame(uint32_t bits, int count = 24) {
    kCs.set(true);
    kScl.set(true);
    kCs.set(false);
    kScl.set(false);
    kSdo.set(false);
    for (int i = count - 1; i >= 0; --i) {
      kSdo.set((bits >> i) & 1);
      kScl.set(true);
      kScl.set(false);
    }
    kCs.set(true);
    kScl.set(true);
  }
  void write_reg(uint16_t index, uint16_t value) {
    frame(0x700000 | index);
    frame(0x720000 | value);
  }

  // One pulse group as the pump driver sends it: count low pulses of 14 us, then 2 ms high.
  void pulses(int count, sim::Nanos width = 14 * sim::kMicro) {
    for (int i = 0; i < count; ++i) {
      kPump.set(false);
      clock.advance(width);
      kPump.set(true);
      clock.advance(width);
    }
    clock.advance(2 * sim::kMilli);
  }

  testsupport::ManualClock clock;
  NoLines lines;
  dm340::Chip chip{clock, lines};
  LcdController lcd{clock, chip.gpio};
  BacklightPump pump{clock, chip.gpio};
};

TEST_F(BoardDisplayTest, LcdFramesDecodeIntoRegisterWrites) {
  write_reg(0x0013, 0x0040);
  frame(0x700022);
  frame(0x000000);          // an all-zero frame carries no id: not for this chip
  frame(0x720001, 23);      // one bit short
  EXPECT_EQ(lcd.trace_text(), (std::vector<std::string>{"0013=0040", "index 0022",
                                                        "frame 000000", "bits 23"}));
  EXPECT_EQ(lcd.reg(0x13), 0x0040);
}

TEST_F(BoardDisplayTest, LcdShowsOnlyWhenPoweredAwakeAndDisplayOn) {
  EXPECT_EQ(lcd.state(), LcdController::State::kOn) << "running from power-on";
  struct Step { const char* name; uint16_t index, value; LcdController::State state; };
  const Step kSteps[] = {
      {"display off", 0x0007, 0x0016, LcdController::State::kOff},
      {"display on", 0x0007, 0x0017, LcdController::State::kOn},
      {"standby", 0x0010, 0x0001, LcdController::State::kStandby},
      {"out of standby", 0x0010, 0x0000, LcdController::State::kOn},
      {"supplies down", 0x0013, 0x0040, LcdController::State::kOff},
      {"supplies up", 0x0013, 0x0070, LcdController::State::kOn},
  };
  for (const auto& s : kSteps) {
    SCOPED_TRACE(s.name);
    write_reg(s.index, s.value);
    EXPECT_EQ(lcd.state(), s.state);
  }
}

TEST_F(BoardDisplayTest, ResetPulseClearsTheControllerButAGlitchDoesNot) {
  kReset.set(false);
  kReset.set(true);  // no time passed: a glitch
  EXPECT_EQ(lcd.state(), LcdController::State::kOn);
  kReset.set(false);
  EXPECT_EQ(lcd.state(), LcdController::State::kReset);
  clock.advance(20 * sim::kMilli);
  kReset.set(true);
  EXPECT_EQ(lcd.state(), LcdController::State::kOff);
  EXPECT_EQ(lcd.reg(0x07), 0);
  EXPECT_EQ(lcd.trace_text(), std::vector<std::string>{"reset"});
}

// The driver's seven levels, as (address, data) pairs: each gives its own current, rising
// with the level, and level 0 is dark.
TEST_F(BoardDisplayTest, PumpPairsGiveSevenBrightnessLevels) {
  struct Level { int pairs[4]; };
  const Level kLevels[] = {
      {{17, 16, 20, 2}}, {{21, 16, 20, 4}}, {{17, 15, 20, 2}}, {{17, 12, 20, 2}},
      {{17, 9, 20, 2}},  {{17, 7, 20, 2}},  {{17, 5, 20, 2}},
  };
  unsigned previous = 0;
  for (int level = 0; level < 7; ++level) {
    SCOPED_TRACE(level);
    pump.clear_trace();
    for (int n : kLevels[level].pairs) pulses(n);
    ASSERT_EQ(pump.trace().size(), 2u);
    EXPECT_EQ(pump.trace()[0], (BacklightPump::Write{unsigned(kLevels[level].pairs[0]),
                                                     unsigned(kLevels[level].pairs[1]), 0}));
    if (level == 0) {
      EXPECT_EQ(pump.current_ua(), 0u);
    } else {
      EXPECT_GT(pump.current_ua(), previous);
    }
    previous = pump.current_ua();
    clock.advance(100 * sim::kMilli);
  }
  EXPECT_GT(pump.brightness(), 0.8);
}

TEST_F(BoardDisplayTest, PumpShutsDownOnALongLowAndIgnoresGlitches) {
  for (int n : {17, 5, 20, 2}) pulses(n);
  ASSERT_GT(pump.current_ua(), 0u);
  kPump.set(false);
  kPump.set(true);  // a glitch no longer than a register access
  clock.advance(10 * sim::kMilli);
  for (int n : {17, 7}) pulses(n);
  EXPECT_EQ(pump.trace().back(), (BacklightPump::Write{17, 7, 0})) << "pairs still in step";
  kPump.set(false);
  clock.advance(1 * sim::kMilli);
  EXPECT_EQ(pump.current_ua(), 0u);
  kPump.set(true);
  clock.advance(1 * sim::kMilli);
  EXPECT_EQ(pump.current_ua(), 0u) << "enabled again with its registers at the defaults";
}

TEST_F(BoardDisplayTest, QuietLineRestartsThePairs) {
  pulses(9);  // an address whose data never comes
  clock.advance(10 * sim::kMilli);
  for (int n : {17, 5, 20, 2}) pulses(n);
  EXPECT_EQ(pump.trace().front(), (BacklightPump::Write{17, 5, 0}));
  EXPECT_GT(pump.current_ua(), 0u);
}

// A TV set on the board's TV output sees the encoder's TV raster only while the TV line is
// high and the encoder's DAC is powered and clocked; the panel never shows the TV raster.
TEST_F(BoardDisplayTest, TheTvSetShowsTheTvRasterOnlyWithItsLineAndTheDac) {
  constexpr Pin kTv{34};
  constexpr uint16_t kDacClock = 0x20;
  kTv.output();
  const board::Screen screen(chip.venc, lcd, pump, chip.gpio);
  struct Case {
    const char* name;
    uint16_t vmod;
    bool line, dac_powered, dac_clock;
    int height;  // 0: no picture
  };
  const Case kCases[] = {
      {"PAL", 0x0043, true, true, true, 576},
      {"NTSC", 0x0003, true, true, true, 480},
      {"TV line low", 0x0043, false, true, true, 0},
      {"DAC powered down", 0x0043, true, false, true, 0},
      {"DAC clock off", 0x0043, true, true, false, 0},
      {"encoder on the LCD interface", 0x3013, true, true, true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    REG16(dm340::Venc::kVmod) = c.vmod;
    kTv.set(c.line);
    REG16(dm340::Venc::kDacTst) = c.dac_powered ? 0 : dm340::Venc::kDacPowerDown;
    if (c.dac_clock) {
      REG16(0x0003089A) |= kDacClock;
    } else {
      REG16(0x0003089A) &= static_cast<uint16_t>(~kDacClock);
    }
    const dm340::Picture tv = screen.tv_picture();
    EXPECT_EQ(tv.height, c.height);
    EXPECT_EQ(tv.width, c.height ? 720 : 0);
    if (c.height) {
      EXPECT_EQ(screen.picture(), dm340::Picture(320, 240)) << "the panel stays dark";
    }
  }
}

TEST(ScreenView, PanelRasterTurnsBackToLandscapeDimmedOrDark) {
  dm340::Picture raster(240, 320);
  raster.at(239, 0) = rgb(255, 0, 0);    // right-most column, first row: top-left on screen
  raster.at(0, 319) = rgb(0, 0, 255);    // left-most column, last row: bottom-right
  raster.at(239, 319) = rgb(200, 100, 50);
  const dm340::Picture lit = board::Screen::lcd_view(raster, true, 1.0);
  ASSERT_EQ(lit.width, 320);
  ASSERT_EQ(lit.height, 240);
  EXPECT_EQ(lit.at(0, 0), rgb(255, 0, 0));
  EXPECT_EQ(lit.at(319, 239), rgb(0, 0, 255));
  EXPECT_EQ(lit.at(319, 0), rgb(200, 100, 50));
  EXPECT_EQ(board::Screen::lcd_view(raster, true, 0.5).at(319, 0), rgb(100, 50, 25));
  EXPECT_EQ(board::Screen::lcd_view(raster, false, 1.0).at(0, 0), 0u);
  EXPECT_EQ(board::Screen::lcd_view(dm340::Picture(), true, 1.0).at(0, 0), 0u);
}

}  // namespace
