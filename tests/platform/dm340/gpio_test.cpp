// The GPIO block as the drivers and the board use it: outputs follow their latch, inputs are
// pulled up unless a device pulls them low (so a bit-banged two-wire bus works with the
// firmware releasing lines by making them inputs), edges interrupt as configured, and board
// devices see every level change.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/types.h"
#include "tests/platform/dm340/chip_fixture.h"

namespace {

using dm340_test::ChipTest;

constexpr UINT32 GIO_DIR0 = 0x00030580;
constexpr UINT32 GIO_DIR2 = 0x00030584;
constexpr UINT32 GIO_INV0 = 0x00030586;
constexpr UINT32 GIO_BITSET0 = 0x0003058C;
constexpr UINT32 GIO_BITSET2 = 0x00030590;
constexpr UINT32 GIO_BITCLR0 = 0x00030592;
constexpr UINT32 GIO_BITCLR2 = 0x00030596;
constexpr UINT32 GIO_IRQPORT = 0x00030598;
constexpr UINT32 GIO_IRQEDGE = 0x0003059A;
constexpr UINT32 GIO_FSEL0 = 0x000305A4;
constexpr UINT32 INTC_IRQ1 = 0x0003050A;

class GpioTest : public ChipTest {
 protected:
  // The GPIO driver's line calls, register by register.
  void output(unsigned line) {
    REG16(GIO_DIR0 + 2 * (line / 16)) &= static_cast<UINT16>(~(1 << (line % 16)));
  }
  void input(unsigned line) {
    REG16(GIO_DIR0 + 2 * (line / 16)) |= static_cast<UINT16>(1 << (line % 16));
  }
  void set(unsigned line) { REG16(GIO_BITSET0 + 2 * (line / 16)) = static_cast<UINT16>(1 << (line % 16)); }
  void clear(unsigned line) { REG16(GIO_BITCLR0 + 2 * (line / 16)) = static_cast<UINT16>(1 << (line % 16)); }
  int read(unsigned line) { return (REG16(GIO_BITSET0 + 2 * (line / 16)) >> (line % 16)) & 1; }
};

TEST_F(GpioTest, LineLevelsComeFromTheLatchOrTheBoard) {
  struct Case {
    const char* name;
    bool is_output;
    bool latch;
    std::vector<bool> devices;  // each device's hold on the line: false pulls low
    int level;
  };
  const Case kCases[] = {
      {"output high", true, true, {}, 1},
      {"output low", true, false, {}, 0},
      {"input, nothing attached: pulled up", false, false, {}, 1},
      {"input, a device pulls low", false, true, {false}, 0},
      {"input, a device lets go", false, false, {true}, 1},
      {"input, one of two devices pulls low", false, false, {true, false}, 0},
      {"output wins over a device pulling low", true, true, {false}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (unsigned d = 0; d < 2; ++d) chip.gpio.drive_input(17, true, d);
    if (c.latch) set(17);
    else clear(17);
    if (c.is_output) output(17);
    else input(17);
    for (unsigned d = 0; d < c.devices.size(); ++d) chip.gpio.drive_input(17, c.devices[d], d);
    EXPECT_EQ(read(17), c.level);
    EXPECT_EQ(chip.gpio.level(17), c.level == 1);
  }
}

TEST_F(GpioTest, ABitBangedBusSeesItsConditionsAndItsAcknowledge) {
  // A device on lines 5 (data) and 6 (clock) that writes down what it sees and acknowledges
  // by pulling data low while the clock is low after the eighth bit.
  std::string seen;
  bool sda = true, scl = true;
  chip.gpio.on_change(5, [&](bool level) {
    if (scl) seen += level ? "P" : "S";  // data changing under a high clock
    sda = level;
  });
  chip.gpio.on_change(6, [&](bool level) {
    scl = level;
    if (level) seen += sda ? "1" : "0";
  });

  // Bus idle, both driven high; start condition; one bit 0; release data for the answer.
  set(5);
  set(6);
  output(6);
  output(5);
  clear(5);   // S
  clear(6);
  set(6);     // clocks a 0
  clear(6);
  input(5);   // released: pulled up
  EXPECT_EQ(read(5), 1);
  chip.gpio.drive_input(5, false, 3);  // the device acknowledges
  set(6);
  EXPECT_EQ(read(5), 0);
  clear(6);
  chip.gpio.drive_input(5, true, 3);
  output(5);  // the firmware takes the line back at its latch, low
  set(6);
  set(5);     // P
  EXPECT_EQ(seen, "S" "0" "0" "0" "P");  // start, a 0, the acknowledge, a 0, stop
}

TEST_F(GpioTest, EdgesInterruptAsConfigured) {
  struct Case {
    const char* name;
    unsigned line;
    bool irq_port;
    bool both_edges;
    bool inverted;
    std::vector<bool> levels;  // the board's drive, one change each
    std::vector<bool> pulses;  // after each change
  };
  const Case kCases[] = {
      {"falling edge only", 8, true, false, false, {false, true, false}, {true, false, true}},
      {"both edges", 2, true, true, false, {false, true}, {true, true}},
      {"inverted: the rising edge", 7, true, false, true, {false, true}, {false, true}},
      {"not an interrupt source", 8, false, false, false, {false, true}, {false, false}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const UINT16 bit = static_cast<UINT16>(1 << c.line);
    chip.gpio.drive_input(c.line, true);
    input(c.line);
    REG16(GIO_IRQPORT) = c.irq_port ? bit : 0;
    REG16(GIO_IRQEDGE) = c.both_edges ? bit : 0;
    REG16(GIO_INV0) = c.inverted ? bit : 0;  // configuration alone makes no edge
    REG16(INTC_IRQ1) = 0xFFFF;
    for (size_t i = 0; i < c.levels.size(); ++i) {
      chip.gpio.drive_input(c.line, c.levels[i]);
      EXPECT_EQ(chip.intc.pending(dm340::irq::kGio0 + c.line), c.pulses[i]) << i;
      REG16(INTC_IRQ1) = 0xFFFF;
    }
    REG16(GIO_INV0) = 0;
  }
}

TEST_F(GpioTest, RegisterViewsOfTheLines) {
  // Levels read through INV; BITCLR reads 0 so |= on it clears only the new bits.
  output(4);
  set(4);
  REG16(GIO_INV0) = 1 << 4;
  EXPECT_EQ(read(4), 0);
  EXPECT_TRUE(chip.gpio.level(4));
  REG16(GIO_INV0) = 0;
  EXPECT_EQ(static_cast<UINT16>(REG16(GIO_BITCLR0)), 0);

  // Lines 32..40 in the third registers; nothing above 40.
  REG16(GIO_DIR2) = 0;
  REG16(GIO_BITSET2) = 0xFFFF;
  EXPECT_EQ(static_cast<UINT16>(REG16(GIO_BITSET2)), 0x01FF);
  REG16(GIO_BITCLR2) = 1 << 5;  // GIO 37
  EXPECT_FALSE(chip.gpio.level(37));
  EXPECT_EQ(static_cast<UINT16>(REG16(GIO_BITSET2)), 0x01DF);

  // Function fields: lines 0..9 share one; line 10 has its own; line 16 the top of FSEL0.
  REG16(GIO_FSEL0) = 0x0002 | (3 << 2) | (1 << 14);
  EXPECT_EQ(chip.gpio.function(3), 2u);
  EXPECT_EQ(chip.gpio.function(9), 2u);
  EXPECT_EQ(chip.gpio.function(10), 3u);
  EXPECT_EQ(chip.gpio.function(16), 1u);
  EXPECT_EQ(chip.gpio.function(17), 0u);
}

TEST_F(GpioTest, WatchersSeeEveryChangeAndOnlyChanges) {
  std::vector<bool> seen;
  chip.gpio.on_change(25, [&](bool level) { seen.push_back(level); });
  clear(25);   // an input: the latch does not show
  output(25);  // now driven low
  clear(25);   // no change
  set(25);
  input(25);   // high still, through the pull-up
  chip.gpio.drive_input(25, false);
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

}  // namespace
