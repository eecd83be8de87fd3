// The quarter turn of a full-screen RGB565 frame.

#include "Apps/Album/AppEngine/inc/rgb_turn.h"

void fn_RGBRotate90_320X240(const UINT32* pSrc, UINT32* pDst) {
  // Pixels are halves of the words (the even one low); taking them one by one keeps the walk
  // independent of how two neighbours share a word.
  const auto* src = reinterpret_cast<const UINT16*>(pSrc);
  auto* dst = reinterpret_cast<UINT16*>(pDst);
  for (UINT32 y = 0; y < RGB_TURN_HEIGHT; ++y) {
    for (UINT32 x = 0; x < RGB_TURN_WIDTH; ++x) {
      dst[x * RGB_TURN_HEIGHT + (RGB_TURN_HEIGHT - 1 - y)] = src[y * RGB_TURN_WIDTH + x];
    }
  }
}
