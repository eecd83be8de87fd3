// How long the chip slept. The kernel's tick stops with the interrupts while the chip is in its
// low-power state, but the general-purpose timers go on counting the 27 MHz reference. Two of
// them, free-running at one count a millisecond with periods of 65535 and 65534 counts, give
// two remainders of the sleep's length that fix it up to 2^32 - 1 ms (about 49 days), as the
// two periods share no factor. The timers are those of the camera's two-wire bus and the spare
// one, which nothing uses while the chip sleeps; their settings are put back afterwards.

#pragma once

#include "base/types.h"

// Just before the low-power state: saves the two timers' settings and starts both from 0.
void SleepClock_Start();

// Just after the wake-up: the milliseconds since SleepClock_Start, and the two timers as they
// were (a running timer restarts its count).
UINT32 SleepClock_Stop();
