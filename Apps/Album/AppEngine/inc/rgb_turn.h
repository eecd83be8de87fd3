// Turning a decoded 320 x 240 RGB565 frame a quarter clockwise into 240 x 320, as the panel's
// bitmap window scans it when a picture is shown full screen.

#pragma once

#include "base/types.h"

inline constexpr UINT32 RGB_TURN_WIDTH = 320;
inline constexpr UINT32 RGB_TURN_HEIGHT = 240;

// Target pixel (row x, column 239 - y) takes source pixel (column x, row y). The two areas
// must not overlap.
void fn_RGBRotate90_320X240(const UINT32* pSrc, UINT32* pDst);
