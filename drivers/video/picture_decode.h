// The video driver's picture functions, between the album's image service, the camera and the
// DSP's picture calls: packed YUV 4:2:2 (Cb Y0 Cr Y1, two bytes a pixel) turned into RGB565 for
// drawing, and the video encoder's frame sizes.

#pragma once

#include "base/types.h"

// dx x dy pixels of YUV 4:2:2 into little-endian RGB565, BT.601 in 13-bit fixed point with
// arithmetic shifts, each channel clamped to 0..255.
void YUV422ToRGB565(const UINT8* YUV422Buffer, UINT8* RGBBuffer, int dx, int dy);

// The video encoder's frame sizes by size code: 0 352 x 288, 1 320 x 240, 4 160 x 120, 5 128 x
// 96, 6 640 x 480, 7 704 x 576, 9 1600 x 1200, 10 240 x 240, 11 240 x 244, 12 240 x 320,
// 13 128 x 128, every other code 176 x 144.
USHORT VIDEO_get_Hsize(USHORT sizeCode);
USHORT VIDEO_get_Vsize(USHORT sizeCode);
