// The chip's clock output (the chip support library's clock module, as far as the board uses
// it): the codec's master clock leaves on GIO 17 once that pin is switched to its clock
// function. Register OSEL of the clock controller: bits 1..0 the source, bits 7..4 the
// divider minus one.

#pragma once

#include "base/types.h"

enum CLKC_CLKOUT_SOURCE : UINT16 {
  CLKC_PLLA_IN = 0,   // the 27 MHz reference
  CLKC_PLLA_OUT = 1,
  CLKC_PLLB_OUT = 2,
};

inline constexpr UINT32 CLKC_OSEL = 0x000308A2;

// `divide` 1..16.
void CLKC_setClockOutConfig(CLKC_CLKOUT_SOURCE source, UINT16 divide);
