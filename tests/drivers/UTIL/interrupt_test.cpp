// Interrupt sources: each index maps to its region's enable bit, and handler registration
// hands back the handler it replaced.

#include <gtest/gtest.h>

#include "drivers/UTIL/interrupt.h"
#include "platform/dm340/bus.h"
#include "platform/nucleus/nucleus.h"
#include "support/firmware_fixture.h"
#include "tests/platform/dm340/chip_fixture.h"

namespace {

class InterruptTest : public testsupport::FirmwareTest {
 protected:
  void SetUp() override { chip.attach(); }
  void TearDown() override {
    FirmwareTest::TearDown();
    chip.detach();
  }
  testsupport::ManualClock events;
  dm340_test::FakeLines lines;
  dm340::Chip chip{events, lines};
};

TEST_F(InterruptTest, EnableAndDisableTouchOnlyTheSourcesBit) {
  Run([&] {
    struct Case { DM320_Interrupt_Index index; ULONG reg; UINT16 bit; };
    const Case kCases[] = {
        {eDM320_Interrupt_Timer0, DM320_INTERRUPT_EINT0_REG, 1u << 0},
        {eDM320_Interrupt_VENC, DM320_INTERRUPT_EINT0_REG, 1u << 7},
        {eDM320_Interrupt_USB1, DM320_INTERRUPT_EINT0_REG, 1u << 15},
        {eDM320_Interrupt_MTC0, DM320_INTERRUPT_EINT1_REG, 1u << 0},
        {eDM320_Interrupt_GIO7, DM320_INTERRUPT_EINT1_REG, 1u << 11},
        {eDM320_Interrupt_GIO12, DM320_INTERRUPT_EINT2_REG, 1u << 0},
        {eDM320_Interrupt_CLKC, DM320_INTERRUPT_EINT2_REG, 1u << 8},
        {eDM320_Interrupt_RESERVED, DM320_INTERRUPT_EINT2_REG, 1u << 12},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(static_cast<int>(c.index));
      REG16(c.reg) = static_cast<UINT16>(~c.bit);
      DM320_Interrupt_Enable(c.index);
      EXPECT_EQ(REG16(c.reg), 0xFFFF);
      DM320_Interrupt_Disable(c.index);
      EXPECT_EQ(REG16(c.reg), static_cast<UINT16>(~c.bit));
      REG16(c.reg) = 0;
    }
  });
}

TEST_F(InterruptTest, RegionsSplitAtSixteenAndThirtyTwo) {
  Run([&] {
    EXPECT_EQ(DM320_Interrupt_GetRegion(eDM320_Interrupt_USB1).mBaseFactor, 0);
    EXPECT_EQ(DM320_Interrupt_GetRegion(eDM320_Interrupt_MTC0).mBaseFactor, 16);
    EXPECT_EQ(DM320_Interrupt_GetRegion(eDM320_Interrupt_GIO11).mIRQ_Register_Adx,
              DM320_INTERRUPT_IRQ1_REG);
    EXPECT_EQ(DM320_Interrupt_GetRegion(eDM320_Interrupt_GIO12).mEINT_Register_Adx,
              DM320_INTERRUPT_EINT2_REG);
  });
}

void FirstHandler(INT) {}
void SecondHandler(INT) {}

TEST_F(InterruptTest, RegistrationAnswersThePreviousHandlerAndLeavesTheSourceMasked) {
  Run([&] {
    REG16(DM320_INTERRUPT_EINT1_REG) = 0;
    EXPECT_EQ(DM320_Interrupt_RegisterLISR(eDM320_Interrupt_GIO2, &FirstHandler), nullptr);
    EXPECT_EQ(DM320_Interrupt_RegisterLISR(eDM320_Interrupt_GIO2, &SecondHandler), &FirstHandler);
    EXPECT_EQ(REG16(DM320_INTERRUPT_EINT1_REG), 0);
    // The caller's interrupt level is back as it was.
    EXPECT_EQ(NU_Local_Control_Interrupts(NU_ENABLE_INTERRUPTS), NU_ENABLE_INTERRUPTS);
    DM320_Interrupt_RegisterLISR(eDM320_Interrupt_GIO2, nullptr);
  });
}

}  // namespace
