// The signalling of the modem link. The modem side raises this processor's host-interface
// interrupt (source 10) after it writes; the handler sets the router task's data event. This
// side pulses GPIO 1, the modem side's interrupt, after it writes. The two callbacks are what
// the framed socket calls to wait and to signal.

#pragma once

#include "base/platform.h"
#include "base/types.h"

inline constexpr UNSIGNED EV_RECV_DATA = 0x800;  // cells wait in this side's read pipe
inline constexpr UNSIGNED EV_CP_PANIC = 0x1000;  // the modem side has panicked

extern tHISRInfo gAIMHISR;

void InitAIM();
void AIMISR(INT vector);
void AIMHISR();

// Index 0: this side's own data event; index 1: the interrupt line to the modem side.
int AL_CBWaitForEvent(int index);
int AL_CBSetEvent(int index);
