// The chip support library's timer module, as far as the firmware uses it: configure one of
// the general-purpose timers, start it, stop it and read its count. Timers are numbered as the
// chip numbers them, 0 to 3; timer 0 is the kernel tick and belongs to the interrupt layer.

#pragma once

#include "base/types.h"
#include "base/dm340_regs.h"

enum : UINT16 { TMR_ONE_SHOT = 1, TMR_FREE_RUN = 2 };
enum : UINT16 { TMR_REF_CLK_ARM = 0, TMR_REF_CLK_PLLIN = 1 };

typedef struct {
  UINT16 mode;            // TMR_ONE_SHOT or TMR_FREE_RUN
  UINT16 prescale;        // input cycles per count
  UINT16 div;             // counts per period
  UINT16 referenceClock;  // TMR_REF_CLK_ARM or TMR_REF_CLK_PLLIN
  UINT16 vdMode;
} TMR_ConfigData;

// Count registers of timers 1 to 3.
inline constexpr UINT32 TMR_TMCNT1 = TMR_BASE + 1 * TMR_STRIDE + TMR_TMCNT;
inline constexpr UINT32 TMR_TMCNT2 = TMR_BASE + 2 * TMR_STRIDE + TMR_TMCNT;
inline constexpr UINT32 TMR_TMCNT3 = TMR_BASE + 3 * TMR_STRIDE + TMR_TMCNT;

// Leaves the timer stopped with the new settings; TMR_start runs it from count 0.
void TMR_setConfig(UINT32 timer, const TMR_ConfigData* config);
void TMR_start(UINT32 timer);
void TMR_stop(UINT32 timer);  // the count stays where it stopped
UINT16 TMR_getCount(UINT32 timer);
