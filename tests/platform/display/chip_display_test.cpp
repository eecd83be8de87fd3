// The display blocks wired into the chip: the encoder's frame flag on the interrupt controller
// and the clock controller's gates, as the LCD driver sees them through registers.

#include <gtest/gtest.h>

#include "platform/arm926/lines.h"
#include "platform/dm340/bus.h"
#include "platform/dm340/chip.h"
#include "tests/support/manual_clock.h"

namespace {

class NoLines : public arm926::InterruptLines {
 public:
  void set_irq(bool) override {}
  void set_fiq(bool) override {}
};

constexpr uint32_t kIrq0 = 0x00030508;
constexpr uint32_t kClkcMod1 = 0x0003089A;

class ChipDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { chip.attach(); }
  void TearDown() override { chip.detach(); }
  testsupport::ManualClock clock;
  NoLines lines;
  dm340::Chip chip{clock, lines};
};

TEST_F(ChipDisplayTest, FrameFlagLatchesInIrq0UntilWrittenOne) {
  EXPECT_EQ(REG16(kIrq0) & 0x80, 0);
  clock.advance(15 * sim::kMilli);
  EXPECT_EQ(REG16(kIrq0) & 0x80, 0x80);
  REG16(kIrq0) = 0x80;
  EXPECT_EQ(REG16(kIrq0) & 0x80, 0);
  clock.advance(15 * sim::kMilli);
  EXPECT_EQ(REG16(kIrq0) & 0x80, 0x80);
}

TEST_F(ChipDisplayTest, ClockGatesStopTheFrameAndTheOsdRegisters) {
  REG16(kClkcMod1) &= static_cast<uint16_t>(~0x18);  // VENC and OSD clocks off (LCD standby)
  REG16(kIrq0) = 0x80;
  clock.advance(100 * sim::kMilli);
  EXPECT_EQ(REG16(kIrq0) & 0x80, 0);
  REG16(dm340::Osd::kBase) = 0x00FF;
  EXPECT_EQ(chip.osd.reg(dm340::Osd::kOsdMode), 0);
  REG16(kClkcMod1) |= 0x18;
  REG16(dm340::Osd::kBase) = 0x00FF;
  EXPECT_EQ(chip.osd.reg(dm340::Osd::kOsdMode), 0xFF);
  clock.advance(15 * sim::kMilli);
  EXPECT_EQ(REG16(kIrq0) & 0x80, 0x80);
}

}  // namespace
