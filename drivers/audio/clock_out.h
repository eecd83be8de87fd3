// The chip's clock output (the chip support library's clock module, as far as the board uses
// it): the codec's master clock leaves on GIO 17 once that pin is switched to its clock
// function. Register OSEL of the clock controller: bits 1..0 the source, bits 7..4 the
// divider minus one.

#pragma once

#include "base/types.h"
#include "drivers/power/clkc_regs.h"

typedef CLKC_SOURCE_ID CLKC_CLKOUT_SOURCE;

// `divide` 1..16.
void CLKC_setClockOutConfig(CLKC_CLKOUT_SOURCE source, UINT16 divide);
