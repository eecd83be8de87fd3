// The touch-key controller model and the keypad's mechanical keys, driven through the GPIO
// registers the way the firmware's bit-banging driver drives them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/board/push_key.h"
#include "platform/board/touch_key_controller.h"
#include "platform/dm340/bus.h"
#include "../dm340/chip_fixture.h"
#include "two_wire_master.h"

namespace {

using board::PushKey;
using board::TouchKeyController;
using Module = TouchKeyController::Module;

constexpr unsigned kScl = TouchKeyController::kScl, kSda = TouchKeyController::kSda;

class TouchKeyControllerTest : public dm340_test::ChipTest {
 protected:
  // An output at 0 pulls the line low; an input lets the pull-up (or a device) decide.
  void line(unsigned n, bool high) { master_.line(n, high); }
  void drive_high(unsigned n) {
    const uint16_t bit = static_cast<uint16_t>(1u << (n % 16));
    REG16(0x3058C + 2 * (n / 16)) = bit;
    REG16(0x30580 + 2 * (n / 16)) &= static_cast<uint16_t>(~bit);
  }
  bool sense(unsigned n) { return master_.sense(n); }

  void power_up() {
    drive_high(TouchKeyController::kPower);
    events.advance(60 * sim::kMicro);
  }

  void start() { master_.start(); }
  void stop() { master_.stop(); }
  bool send(uint8_t byte) { return master_.send(byte); }
  uint8_t receive() { return master_.receive(false); }  // no acknowledge: the last byte

  bool probe(uint8_t address) {
    start();
    const bool ack = send(static_cast<uint8_t>(address << 1));
    stop();
    return ack;
  }
  bool write_reg(uint8_t reg, uint8_t value, uint8_t address = 0x20) {
    start();
    const bool ok = send(static_cast<uint8_t>(address << 1)) && send(reg) && send(value);
    stop();
    return ok;
  }
  uint8_t read_byte(uint8_t address = 0x20) {
    start();
    if (!send(static_cast<uint8_t>((address << 1) | 1))) {
      stop();
      return 0xEE;
    }
    const uint8_t v = receive();
    stop();
    return v;
  }
  uint8_t read_reg(uint8_t reg) {
    start();
    send(0x20 << 1);
    send(reg);
    stop();
    return read_byte();
  }
  // What the firmware's point read does: conditions, select with the sample command, wait.
  uint8_t measure(unsigned pin, uint8_t precharge, uint8_t discharge) {
    write_reg(static_cast<uint8_t>(0x20 + pin), precharge);
    write_reg(static_cast<uint8_t>(0x30 + pin), discharge);
    write_reg(0x00, static_cast<uint8_t>((pin << 4) | 2));
    events.advance(20 * sim::kMicro);
    return read_byte();
  }

  board_test::TwoWireMaster master_{kScl, kSda};
};

TEST_F(TouchKeyControllerTest, AnswersOnlyAtItsStrappedAddressOnceBootedWithPowerAndReset) {
  TouchKeyController tk(events, chip.gpio, Module::kRA2, 2);
  EXPECT_FALSE(tk.powered()) << "the power line is pulled down while it is an input";
  EXPECT_FALSE(probe(0x22));

  drive_high(TouchKeyController::kPower);
  EXPECT_FALSE(probe(0x22)) << "still booting";
  events.advance(50 * sim::kMicro);
  for (uint8_t a = 0x20; a <= 0x23; ++a) EXPECT_EQ(probe(a), a == 0x22) << int(a);

  line(TouchKeyController::kReset, false);
  EXPECT_FALSE(probe(0x22)) << "held in reset";
  line(TouchKeyController::kReset, true);
  events.advance(50 * sim::kMicro);
  EXPECT_TRUE(probe(0x22));
  EXPECT_EQ(tk.trace().front(), "W 22: NACK");
}

TEST_F(TouchKeyControllerTest, RegistersReadBackAndAreLostOnResetPowerOffAndGlitch) {
  TouchKeyController tk(events, chip.gpio);
  power_up();
  ASSERT_TRUE(write_reg(0x06, 0xD8));
  EXPECT_EQ(read_reg(0x06), 0xD8);
  EXPECT_FALSE(write_reg(0x40, 1)) << "no register there";

  tk.glitch();
  EXPECT_EQ(read_reg(0x06), 0x00);

  write_reg(0x06, 0xD8);
  line(TouchKeyController::kReset, false);
  line(TouchKeyController::kReset, true);
  events.advance(60 * sim::kMicro);
  EXPECT_EQ(read_reg(0x06), 0x00);

  write_reg(0x06, 0xD8);
  line(TouchKeyController::kPower, false);
  power_up();
  EXPECT_EQ(read_reg(0x06), 0x00);
  EXPECT_EQ(read_reg(0x2B), 0xFF) << "precharge resets to full";
  EXPECT_EQ(tk.resets(), 3u);
}

TEST_F(TouchKeyControllerTest, ASampleIsReadyAfterItsConversionTime) {
  TouchKeyController tk(events, chip.gpio);
  power_up();
  write_reg(0x2B, 62);
  write_reg(0x3B, 54);
  write_reg(0x00, 0xB2);
  EXPECT_EQ(read_byte(), 0) << "read before the conversion is done";
  events.advance(TouchKeyController::kSampleTime);
  const uint8_t v = read_byte();
  EXPECT_EQ(v, tk.sample(11));
  EXPECT_GT(v, 0);
  EXPECT_LT(v, 255);
}

// Each module revision reads on the strapped pins what tells it from the others: pin 2 above 40
// only on R.A2, pin 14 above 40 on all but R.80, pin 7 above 44 only on R.90 (of the others).
TEST_F(TouchKeyControllerTest, RevisionStrapsReadAsBuilt) {
  struct Case {
    Module module;
    bool pin2_high, pin14_high, pin7_high;
  };
  const Case kCases[] = {
      {Module::kR80, false, false, false},
      {Module::kR90, false, true, true},
      {Module::kRA0, false, true, false},
      {Module::kRA2, true, true, false},
  };
  chip.detach();
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.module));
    dm340::Chip board_chip(events, lines);  // a fresh board for each module
    board_chip.attach();
    TouchKeyController tk(events, board_chip.gpio, c.module);
    power_up();
    EXPECT_EQ(tk.guides(), c.module == Module::kRA2 ? 4u : 2u);
    EXPECT_EQ(measure(2, 255, 0) > 40, c.pin2_high);
    EXPECT_EQ(measure(14, 255, 0) > 40, c.pin14_high);
    if (c.module == Module::kR90 || c.module == Module::kRA0) {
      EXPECT_EQ(measure(7, 255, 0) > 44, c.pin7_high);
    }
    board_chip.detach();
  }
  chip.attach();
}

TEST_F(TouchKeyControllerTest, ReadingsFollowDischargeAndAFingerRaisesThem) {
  TouchKeyController tk(events, chip.gpio, Module::kRA2);
  power_up();
  const unsigned pin = static_cast<unsigned>(tk.pad_pin(1));  // the left pad
  EXPECT_EQ(measure(pin, 255, 0), 255) << "fully precharged and never bled: saturated";
  const uint8_t at60 = measure(pin, 68, 60);
  const uint8_t at63 = measure(pin, 71, 63);
  EXPECT_GT(at60, at63) << "more discharge, less left";
  EXPECT_NEAR(at60 - at63, 18, 1) << "six counts per discharge step";

  tk.touch(1);
  const uint8_t covered = measure(pin, 71, 63);
  EXPECT_GE(covered - at63, 30);
  tk.touch(0);  // the neighbour above: only a little reaches the left pad
  const uint8_t beside = measure(pin, 71, 63);
  EXPECT_GT(beside, at63);
  EXPECT_LT(beside - at63, 10);
  tk.lift();
  EXPECT_EQ(measure(pin, 71, 63), at63);

  tk.force_pin(pin, 255);
  EXPECT_EQ(measure(pin, 71, 63), 255);
  tk.force_pin(pin, std::nullopt);
  tk.set_drift(1, -1.0);
  EXPECT_NEAR(measure(pin, 71, 63), at63 - 6, 1);
}

TEST_F(TouchKeyControllerTest, ASweepMovesTheFingerAcrossThePadsOverTime) {
  TouchKeyController tk(events, chip.gpio, Module::kRA2);
  power_up();
  const unsigned first = static_cast<unsigned>(tk.pad_pin(0));
  const unsigned last = static_cast<unsigned>(tk.pad_pin(6));
  for (unsigned pin : {first, last}) {  // conditions near the pads' working points
    write_reg(static_cast<uint8_t>(0x20 + pin), 62);
    write_reg(static_cast<uint8_t>(0x30 + pin), 54);
  }
  const uint8_t free_first = tk.sample(first), free_last = tk.sample(last);
  EXPECT_EQ(tk.finger_pad(), -1);
  tk.sweep(0, 6, 100 * sim::kMilli);
  EXPECT_EQ(tk.finger_pad(), 0);
  EXPECT_GT(tk.sample(first), free_first + 30);
  EXPECT_EQ(tk.sample(last), free_last);
  events.advance(100 * sim::kMilli);
  EXPECT_EQ(tk.sample(first), free_first);
  EXPECT_GT(tk.sample(last), free_last + 30);
  EXPECT_EQ(tk.finger_pad(), 6);
  events.advance(100 * sim::kMilli);
  EXPECT_GT(tk.sample(last), free_last + 30) << "the finger stays where the sweep ended";
  tk.sweep(6, 0, 100 * sim::kMilli);
  tk.lift();
  events.advance(100 * sim::kMilli);
  EXPECT_FALSE(tk.finger_down()) << "lifting ends the sweep";
  EXPECT_EQ(tk.sample(first), free_first);
}

TEST_F(TouchKeyControllerTest, LedNibblesDriveEnabledPinsAndTheModulesGuides) {
  TouchKeyController tk(events, chip.gpio, Module::kRA2);
  power_up();
  EXPECT_EQ(tk.guides(), 4u);
  write_reg(0x08, 0x9F);  // pin 0 at 15, pin 1 at 9
  write_reg(0x0F, 0x37);  // pin 14 at 7, pin 15 at 3
  EXPECT_EQ(tk.pin_led_level(0), 0) << "not enabled yet";
  write_reg(0x02, 0x03);
  write_reg(0x03, 0xC0);
  EXPECT_EQ(tk.pin_led_level(0), 15);
  EXPECT_EQ(tk.pin_led_level(1), 9);
  EXPECT_EQ(tk.guide_level(0), 15);
  EXPECT_EQ(tk.guide_level(1), 7);
  EXPECT_EQ(tk.guide_level(2), 0);
}

TEST_F(TouchKeyControllerTest, RegisterWritesAreLoggedWithTheirTimes) {
  TouchKeyController tk(events, chip.gpio);
  power_up();
  write_reg(0x09, 0x11);
  events.advance(sim::kMilli);
  write_reg(0x09, 0x22);
  ASSERT_EQ(tk.writes().size(), 2u);
  EXPECT_EQ(tk.writes()[1].at - tk.writes()[0].at, sim::kMilli);
  EXPECT_EQ(tk.writes()[1].value, 0x22);
  EXPECT_EQ(tk.trace().back(), "W 20: 09 22");
}

TEST_F(TouchKeyControllerTest, KeysPullTheirLinesLowAndBounceBeforeSettling) {
  PushKey ok(events, chip.gpio, PushKey::kOkLine);
  PushKey camera(events, chip.gpio, PushKey::kCameraLine);
  std::vector<bool> edges;
  chip.gpio.on_change(PushKey::kOkLine, [&](bool level) { edges.push_back(level); });

  EXPECT_TRUE(sense(2));
  camera.press();
  EXPECT_FALSE(sense(8));
  camera.release();
  EXPECT_TRUE(sense(8));

  ok.press(2);
  events.advance(sim::kMilli);
  EXPECT_FALSE(sense(2));
  EXPECT_TRUE(ok.pressed());
  EXPECT_EQ(edges, (std::vector<bool>{false, true, false, true, false}));
  ok.release();
  EXPECT_TRUE(sense(2));
}

}  // namespace
