// The user interface's frame in SDRAM as the window system draws it (320 x 240 RGB565, line by
// line, the frame buffers of the screen manager), and the picture a person sees of one.

#pragma once

#include <cstring>
#include <vector>

#include "drivers/video/screen_manager.h"
#include "base/types.h"
#include "platform/dm340/picture.h"
#include "platform/port/sdram.h"

namespace display_test {

inline constexpr int kFrameWidth = 320, kFrameLines = 240;

using Frame = std::vector<UINT16>;

inline void WriteFrame(UINT32 address, const Frame& f) {
  std::memcpy(dm340::sdram_ptr(address, SCREEN_FRAME_BYTES), f.data(), SCREEN_FRAME_BYTES);
}

inline Frame ReadFrame(UINT32 address) {
  Frame f(kFrameWidth * kFrameLines);
  std::memcpy(f.data(), dm340::sdram_ptr(address, SCREEN_FRAME_BYTES), SCREEN_FRAME_BYTES);
  return f;
}

inline dm340::Picture Seen(const Frame& f) {
  dm340::Picture p(kFrameWidth, kFrameLines);
  for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = dm340::rgb_from_565(f[i]);
  return p;
}

}  // namespace display_test
