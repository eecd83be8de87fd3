// The clock controller: registers read back as the power manager and the clock reports expect,
// a PLL reports lock a while after it is changed, module gates answer by id, and the low-power
// entry is seen by the board and returns.

#include <gtest/gtest.h>

#include "base/types.h"
#include "tests/platform/dm340/chip_fixture.h"

namespace {

using dm340_test::ChipTest;

constexpr UINT32 CLKC_PLLA = 0x00030880;
constexpr UINT32 CLKC_PLLB = 0x00030882;
constexpr UINT32 CLKC_DIV1 = 0x0003088C;
constexpr UINT32 CLKC_BYP = 0x00030894;
constexpr UINT32 CLKC_MOD2 = 0x0003089C;
constexpr UINT32 CLKC_LPCTL0 = 0x0003089E;
constexpr UINT32 CLKC_LPCTL1 = 0x000308A0;
constexpr UINT32 CLKC_DLYSEL = 0x000308B4;

using ClkcTest = ChipTest;

TEST_F(ClkcTest, PllsReportLockAWhileAfterAChange) {
  EXPECT_EQ(static_cast<UINT16>(REG16(CLKC_PLLA)), 0x8070);  // 216 MHz, locked since reset
  EXPECT_EQ(chip.clkc.pll_hz(0), 216'000'000u);
  EXPECT_EQ(chip.clkc.pll_hz(1), 324'000'000u);

  // The power manager's change: bypass, new value only when bits 0..14 differ, bypass off.
  REG16(CLKC_BYP) = 0x1111;
  REG16(CLKC_PLLB) = 0x0060;  // 27 MHz x 7
  EXPECT_EQ(static_cast<UINT16>(REG16(CLKC_PLLB)), 0x0060);
  EXPECT_EQ(chip.clkc.pll_hz(1), 189'000'000u);
  events.advance(dm340::Clkc::kLockTime - 1);
  EXPECT_EQ(static_cast<UINT16>(REG16(CLKC_PLLB)), 0x0060);
  events.advance(1);
  EXPECT_EQ(static_cast<UINT16>(REG16(CLKC_PLLB)), 0x8060);
  REG16(CLKC_PLLB) = static_cast<UINT16>(REG16(CLKC_PLLB));  // rewriting what runs keeps lock
  EXPECT_EQ(static_cast<UINT16>(REG16(CLKC_PLLB)), 0x8060);

  REG16(CLKC_PLLA) = 0x1000;  // unused: switched off, never locked
  events.advance(sim::kMilli);
  EXPECT_EQ(static_cast<UINT16>(REG16(CLKC_PLLA)), 0x1000);
}

TEST_F(ClkcTest, RegistersAndModuleGatesReadBack) {
  REG16(CLKC_DIV1) = 0x300;  // the serial shell's "div 1 axl 3"
  EXPECT_EQ(static_cast<UINT16>(REG16(CLKC_DIV1)), 0x300);
  REG16(CLKC_DLYSEL) = 0x0100;
  REG16(CLKC_DLYSEL) |= 0x0800;
  EXPECT_EQ(static_cast<UINT16>(REG16(CLKC_DLYSEL)), 0x0900);

  // Ids as CLKC_CLK_Enable numbers them: 32..47 are MOD2's bits; timer 1 is 34.
  REG16(CLKC_MOD2) = 0;
  EXPECT_FALSE(chip.clkc.module_enabled(34));
  REG16(CLKC_MOD2) |= 1 << 2;
  EXPECT_TRUE(chip.clkc.module_enabled(34));
  EXPECT_FALSE(chip.clkc.module_enabled(33));
  EXPECT_TRUE(chip.clkc.module_enabled(0));  // MOD0 bit 0, the ARM, on since reset
  EXPECT_FALSE(chip.clkc.module_enabled(48));
}

TEST_F(ClkcTest, TheLowPowerEntryIsSeenAndReturns) {
  int entries = 0;
  chip.clkc.on_low_power([&] { ++entries; });
  REG16(CLKC_LPCTL1) = 0x11;
  EXPECT_EQ(entries, 0);
  REG16(CLKC_LPCTL0) = 0x161;
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(chip.clkc.low_power_entries(), 1u);
  EXPECT_EQ(static_cast<UINT16>(REG16(CLKC_LPCTL0)), 0x161);
}

}  // namespace
