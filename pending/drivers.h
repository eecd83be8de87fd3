// STAND-IN, replaced by the board-driver work (two-wire buses and first driver initialisation,
// factory display tests). Delete drivers.h and drivers.cpp when those drivers exist.

#pragma once

#include "base/types.h"

// GPIO, the I2C bus at 400 kHz, the audio manager, the board semaphores and the DSP locks.
void basic_drv_init();

// The factory display and camera tests the modem side starts through the LCD control task.
void LCD_Color_Test(UINT8 code);
