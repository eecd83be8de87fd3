// Card images on the host for the storage tests: a blank image file made and opened, and
// sector contents no two sectors share, so that a block read from the wrong place shows.

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/board/card_image.h"

namespace testsupport {

inline std::vector<uint8_t> SectorPattern(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> v(bytes);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

// A blank card image of `bytes` at `path`, opened; a failure of the test when it cannot be.
inline std::unique_ptr<board::CardImage> BlankCardImage(const std::string& path, uint64_t bytes) {
  std::string error;
  EXPECT_TRUE(board::CardImage::create_blank(path, bytes, &error)) << error;
  auto image = board::CardImage::open(path, &error);
  EXPECT_NE(image, nullptr) << error;
  return image;
}

}  // namespace testsupport
