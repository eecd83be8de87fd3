// STAND-IN, replaced by the board-driver work (factory display tests). Delete drivers.h and
// drivers.cpp when those drivers exist.

#pragma once

#include "base/types.h"

// The factory display and camera tests the modem side starts through the LCD control task.
void LCD_Color_Test(UINT8 code);
