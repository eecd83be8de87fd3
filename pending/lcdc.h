// Stand-in for the LCD control task (drivers/lcd). The LCD control task work replaces this
// header and lcdc.cpp. Until then its queue "LCDCQ" exists on its own, so that tests can read
// back what was posted to it; a booting phone runs a stand-in task that switches the touch
// keys on and empties the queue.

#pragma once

#include "platform/nucleus/nucleus.h"

inline constexpr UNSIGNED LCD_INIT = 36;  // re-initialise the panel

// What the touch keys tell the task: the user is there (a sweep, a click, a hold, a release).
inline constexpr UNSIGNED LCD_TOUCH_SWEEP = 23;
inline constexpr UNSIGNED LCD_TOUCH_CLICK = 24;
inline constexpr UNSIGNED LCD_TOUCH_LONG_PRESS_N_HOLD = 25;
inline constexpr UNSIGNED LCD_TOUCH_LONG_PRESS_RELEASE = 26;
inline constexpr UNSIGNED LCD_TOUCH_SWEEP_N_HOLD = 27;
inline constexpr UNSIGNED LCD_TOUCH_SWEEP_RELEASE = 28;

// "LCDCQ": 100 words, variable-size messages of at most 6 words, FIFO. Created on first use.
NU_QUEUE* LCDC_GetQueue();

// Whether the task has switched the panel off. Without the task the panel stays on unless a
// test says otherwise.
bool Is_lcd_off();

namespace pending {
void set_lcd_off(bool off);
}  // namespace pending
