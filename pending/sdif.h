// STAND-IN, replaced by the SD host interface work (drivers/NAND/MMC/DM340_MMC), which owns
// the clock controller's module gates. Delete sdif.h and sdif.cpp when it merges and include
// its header instead; the names are the real ones.

#pragma once

#include "base/types.h"

// Module clock gates by clock-enable id 0..47 (bits of the clock controller's MOD0..MOD2);
// other ids are ignored.
void CLKC_CLK_Enable(UINT32 id);
void CLKC_CLK_Disable(UINT32 id);
