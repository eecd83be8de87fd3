// STAND-IN, replaced by the video driver's conversions. Delete drivers.h and drivers.cpp when
// the video driver has them.

#pragma once

#include "base/types.h"

// The video driver's conversion of packed YUV 4:2:2 (Y0 U Y1 V) into RGB565, little-endian,
// for width x height pixels.
void YUV422ToRGB565(const UINT8* yuv, UINT8* rgb565, int width, int height);
