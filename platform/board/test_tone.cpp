#include "platform/board/test_tone.h"

#include <cmath>
#include <numbers>

namespace board {

void TestTone::pull(int16_t* stereo, size_t frames, unsigned rate) {
  const double step = rate ? hz_ / rate : 0;
  for (size_t i = 0; i < frames; ++i) {
    const double s = std::sin(2 * std::numbers::pi * phase_);
    stereo[2 * i] = static_cast<int16_t>(std::lround(s * left_));
    stereo[2 * i + 1] = static_cast<int16_t>(std::lround(s * right_));
    phase_ += step;
    phase_ -= std::floor(phase_);
  }
  pulled_ += frames;
}

}  // namespace board
