// STAND-IN, replaced by the board-driver work (two-wire buses and first driver initialisation,
// touch keys, factory display tests). Delete drivers.h and drivers.cpp when those drivers
// exist.

#pragma once

#include "base/types.h"

// GPIO, the I2C bus at 400 kHz, the audio manager, the board semaphores and the DSP locks.
void basic_drv_init();

// The OK key of the touch pad, switched off around the sleep handshake.
void TouchOKEnable();
void TouchOKDisable();
namespace pending {
bool touch_ok_enabled();
}  // namespace pending

// The factory display and camera tests the modem side starts through the LCD control task.
void LCD_Color_Test(UINT8 code);
