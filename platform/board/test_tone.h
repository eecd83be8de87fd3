// A sine tone as a codec input: what the board's sound path is tried with before (or
// instead of) the DSP and the short-sound player. Its phase runs on from pull to pull, at
// whatever rate the codec clocks it, so a rate change does not change its pitch.

#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/board/audio_stream.h"

namespace board {

class TestTone : public AudioSource {
 public:
  // Peak amplitudes are in 16-bit units, per channel.
  TestTone(double hz, double left_peak, double right_peak)
      : hz_(hz), left_(left_peak), right_(right_peak) {}

  void pull(int16_t* stereo, size_t frames, unsigned rate) override;

  uint64_t frames_pulled() const { return pulled_; }

 private:
  double hz_, left_, right_;
  double phase_ = 0;  // in cycles, 0..1
  uint64_t pulled_ = 0;
};

}  // namespace board
