// phonesim's power switch: the chip is on the bus before the firmware's static constructors
// run, so what they write to registers is there when the phone starts, as on the device.

#include <gtest/gtest.h>

#include "drivers/video/screen_manager.h"
#include "sim/hardware.h"

namespace {

TEST(PowerOn, TheFirmwaresStaticConstructorsFindTheChipOnTheBus) {
  // The screen manager is built at static construction; its constructor sets up bitmap window
  // 1 (the panic screen's and the indicator bar's window). The chip's own reset values differ.
  EXPECT_EQ(TheScreenManager.GetOwner(), SCREEN_GRAFIX);
  const dm340::Osd& osd = phonesim::power_on().chip.osd;
  EXPECT_EQ(osd.reg(dm340::Osd::kBmpWin1Md), 0x38C4);
  EXPECT_EQ(osd.reg(dm340::Osd::kBmpWin0Ofst + 1), 15);  // 240 pixels a line
  EXPECT_EQ(dm340::bus_unowned_count(), 0u);
}

}  // namespace
