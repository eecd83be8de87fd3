// A picture as a person or a test sees it: width x height pixels of 0x00RRGGBB, row by row
// from the top left. The video encoder composes into it, the board turns it the way the panel
// is mounted and dims it, and phonesim shows or stores it.

#pragma once

#include <cstdint>
#include <vector>

namespace dm340 {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Picture() = default;
  Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}

  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  bool empty() const { return pixels.empty(); }
  bool operator==(const Picture&) const = default;
};

inline constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r << 16) | (g << 8) | b;
}

// RGB565 as the bitmap windows store it, widened so that full-scale channels stay full-scale.
inline constexpr uint32_t rgb_from_565(uint16_t v) {
  const uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
  return rgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

}  // namespace dm340
