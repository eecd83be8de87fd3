// The clock controller's module gates (CLKC_MOD0..2): each block of the chip runs only while its
// gate is open. The SD host, the microsecond timers and the short-sound player's serial port
// switch their blocks' clocks here.

#pragma once

#include "base/types.h"

#define CLK_TMR0 33
#define CLK_GIO 37
#define CLK_SD 43
#define CLK_SDCD 44

void CLKC_CLK_Enable(UINT32 id);   // ids 0..47: bits of MOD0, MOD1, MOD2; others ignored
void CLKC_CLK_Disable(UINT32 id);
