// The ARM's serial audio port as a model: its frame rate from SRGR and its input clock, one
// interrupt per frame while the firmware keeps DXR fed and none while it does not, and the
// clock gate.

#include <vector>

#include <gtest/gtest.h>

#include "platform/dm340/bus.h"
#include "platform/dm340/mcbsp.h"
#include "tests/platform/dm340/chip_fixture.h"

namespace {

using dm340::ArmMcBsp;

class McBspTest : public dm340_test::ChipTest {
 protected:
  void SetUp() override {
    ChipTest::SetUp();
    port.attach();
    port.set_clock([this] { return clock_on; });
  }
  void TearDown() override {
    port.detach();
    ChipTest::TearDown();
  }
  // The short-sound player's set-up with the given SRGR.
  void Start(uint32_t srgr) {
    REG32(ArmMcBsp::kSpcr) = 0;
    REG32(ArmMcBsp::kXcr) = 0x40;
    REG32(ArmMcBsp::kSrgr) = srgr;
    REG32(ArmMcBsp::kPcr) = 0xA00;
    REG32(ArmMcBsp::kSpcr) = ArmMcBsp::kGrst | ArmMcBsp::kXrst | ArmMcBsp::kRrst | ArmMcBsp::kFrst;
  }
  bool clock_on = true;
  ArmMcBsp port{events, chip.intc};
};

TEST_F(McBspTest, TheFrameRateIsTheInputClockOverSrgrsDividers) {
  struct Case {
    uint32_t srgr;
    unsigned rate;
  } const kCases[] = {{0x100F000F, 16000}, {0x101F000F, 8000}, {0x100F0007, 32000}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.srgr);
    Start(c.srgr);
    EXPECT_EQ(port.frame_rate(), c.rate);
  }
  REG32(ArmMcBsp::kPcr) = 0;  // the codec would drive the clocks: the port makes no frames
  EXPECT_EQ(port.frame_rate(), 0u);
}

TEST_F(McBspTest, OneInterruptPerFedFrameAndNoneWhenIdle) {
  Start(0x100F000F);
  constexpr unsigned kSource = ArmMcBsp::kIrq;
  REG32(ArmMcBsp::kDxr) = 0x1234;
  EXPECT_FALSE(REG32(ArmMcBsp::kSpcr) & ArmMcBsp::kXrdy) << "DXR full";
  events.advance(62500);
  EXPECT_TRUE(chip.intc.pending(kSource));
  EXPECT_TRUE(REG32(ArmMcBsp::kSpcr) & ArmMcBsp::kXrdy);
  EXPECT_EQ(port.samples_sent(), 1u);
  REG16(0x0003050C) = 0x0800;  // cleared
  // Not fed again: frames go by without an interrupt.
  events.advance(10 * 62500);
  EXPECT_FALSE(chip.intc.pending(kSource));
  EXPECT_EQ(port.samples_sent(), 1u);
  // Fed each frame: one sample a frame, in order.
  for (int i = 0; i < 4; ++i) {
    REG32(ArmMcBsp::kDxr) = static_cast<uint32_t>(100 + i);
    events.advance(62500);
  }
  EXPECT_EQ(port.samples_sent(), 5u);
  EXPECT_EQ(std::vector<int16_t>(port.trace().begin(), port.trace().end()),
            (std::vector<int16_t>{0x1234, 100, 101, 102, 103}));
  // Without the clock controller's gate nothing moves.
  clock_on = false;
  REG32(ArmMcBsp::kDxr) = 7;
  events.advance(10 * 62500);
  EXPECT_EQ(port.samples_sent(), 5u);
}

}  // namespace
