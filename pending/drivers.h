// STAND-IN, replaced by the board-driver work (factory display tests). Delete drivers.h and
// drivers.cpp when those drivers exist.

#pragma once

#include "base/types.h"

// The factory display and camera tests the modem side starts through the LCD control task.
void LCD_Color_Test(UINT8 code);

// The video driver's conversion of packed YUV 4:2:2 (Y0 U Y1 V) into RGB565, little-endian,
// for width x height pixels.
void YUV422ToRGB565(const UINT8* yuv, UINT8* rgb565, int width, int height);
