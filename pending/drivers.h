// STAND-IN, replaced by the video driver's conversions. Delete drivers.h and drivers.cpp when
// the video driver has them.

#pragma once

#include "base/types.h"

// The video driver's conversion of packed YUV 4:2:2 (Y0 U Y1 V) into RGB565, little-endian,
// for width x height pixels.
void YUV422ToRGB565(const UINT8* yuv, UINT8* rgb565, int width, int height);

// The video encoder's frame sizes by size code: 0 352 x 288, 1 320 x 240, 4 160 x 120, 5 128 x
// 96, 6 640 x 480, 7 704 x 576, 9 1600 x 1200, 10 240 x 240, 11 240 x 244, 12 240 x 320,
// 13 128 x 128, every other code 176 x 144.
USHORT VIDEO_get_Hsize(USHORT sizeCode);
USHORT VIDEO_get_Vsize(USHORT sizeCode);
