// The screen's RGB565 pixels read back as 8-bit RGB, for comparing a drawn or decoded picture
// with a reference made by the host's tools.

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// `pixels` RGB565 pixels (little-endian) as 8-bit RGB, each channel widened by repeating its
// top bits.
inline std::vector<uint8_t> Rgb565ToRgb(const void* data, size_t pixels) {
  const auto* p = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels * 3);
  for (size_t i = 0; i < pixels; ++i) {
    const uint16_t v = static_cast<uint16_t>(p[2 * i] | p[2 * i + 1] << 8);
    const int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    rgb.push_back(static_cast<uint8_t>(r << 3 | r >> 2));
    rgb.push_back(static_cast<uint8_t>(g << 2 | g >> 4));
    rgb.push_back(static_cast<uint8_t>(b << 3 | b >> 2));
  }
  return rgb;
}

}  // namespace testsupport
