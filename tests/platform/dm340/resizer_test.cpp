// The resizer's filter, byte for byte: each shape's output is hashed and held against the hash
// its bytes had when the filter was first written, so a faster arrangement of its loops cannot
// change a picture. The shapes: the camera's preview and thumbnails (shrinking by 2.5 and by
// more than 4), enlarging, the same size, odd sizes and pitches, a picture one pair wide, and
// tens of thousands of lines into a few (tens of thousands of taps a sample).

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dm340/resizer.h"
#include "tests/support/noise.h"

namespace {

using testsupport::Noise;

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 0xcbf29ce484222325u;
  for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3u;
  return h;
}

TEST(Resizer, EveryShapeKeepsItsBytes) {
  constexpr struct {
    unsigned sw, sh, spitch, dw, dh, dpitch;
    uint64_t hash;
  } kShapes[] = {
      {800, 600, 1600, 320, 240, 640, 0xb7dadb30c95b2553u},
      {320, 240, 640, 74, 59, 160, 0x6ffcb65b6620307fu},
      {320, 240, 640, 72, 42, 144, 0xf258c4c12190b982u},
      {1600, 1200, 3200, 70, 52, 140, 0x3039b87ebc8c5c50u},
      {176, 144, 352, 352, 288, 704, 0x09846ec056bac411u},
      {320, 240, 640, 320, 240, 640, 0xf1c814adfc188fe1u},
      {318, 237, 648, 202, 131, 410, 0x2df11aba3f61921bu},
      {2, 1, 4, 6, 5, 12, 0x9fd8ff0707ab6817u},
      {448, 600, 896, 176, 220, 352, 0x39f2205f1a5adcadu},
      {2, 100000, 4, 2, 1, 4, 0x4d25767f9dce13f5u},
      {4, 70000, 8, 2, 3, 4, 0xd2a48e9c1e596c89u},
  };
  for (const auto& s : kShapes) {
    SCOPED_TRACE(testing::Message() << s.sw << "x" << s.sh << " to " << s.dw << "x" << s.dh);
    const std::vector<uint8_t> in = Noise(size_t(s.spitch) * s.sh, s.sw * 7 + s.dh);
    std::vector<uint8_t> out(size_t(s.dpitch) * s.dh, 0xCD);  // past each line: left alone
    dm340::Resizer::scale(in.data(), s.sw, s.sh, s.spitch, out.data(), s.dw, s.dh, s.dpitch);
    EXPECT_EQ(Fnv1a(out), s.hash);
  }
}

}  // namespace
