// The DM340 clock controller as the power modes, the clock reports and the power-down use it:
// its registers (in base/base/dm340_regs.h) and its reference clock.

#pragma once

#include "base/types.h"
#include "base/dm340_regs.h"

// Where a clock comes from: the 27 MHz reference itself (the clock output only) or a PLL.
enum CLKC_SOURCE_ID : UINT8 {
  CLKC_PLLA_IN = 0,
  CLKC_PLLA_OUT = 1,
  CLKC_PLLB_OUT = 2,
};

// The PLLs run from the 27 MHz reference.
inline constexpr UINT32 CLKC_REFERENCE_HZ = 27000000;
