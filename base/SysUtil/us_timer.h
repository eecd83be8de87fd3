// Microsecond waits on the chip's general-purpose timers 1 to 3 (timer 0 is the kernel tick).
// They are busy waits on the hardware count, usable with interrupts masked and before the
// kernel runs. Each timer has one user: US_TMR_1 the touch-key controller, US_TMR_2 the
// camera's two-wire bus; US_TMR_3 is free.

#pragma once

#include "base/types.h"

typedef enum { US_TMR_1 = 0, US_TMR_2 = 1, US_TMR_3 = 2 } T_US_TMR;

// A self-contained wait of up to 65535 us on a one-shot run; the timer and its module clock are
// off again afterwards.
void usDelay(T_US_TMR timer, UINT32 us);

// Starts the timer free-running over 0..9999 us; callers of usDelay2 call it first. Returns 0.
UINT32 usEnableTimer(T_US_TMR timer);

// Waits at least `us` (under 10000) on the free-running timer and returns the counts waited.
// A wrap of the count restarts the measurement, so the wait may be longer, never shorter.
UINT32 usDelay2(T_US_TMR timer, UINT32 us);

// Switches the timer's module clock off; the timer itself is not stopped.
void usDisableTimer(T_US_TMR timer);
