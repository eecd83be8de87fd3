// The wire from the ARM's serial audio port (dm340::ArmMcBsp) to the codec's PCM input: the
// port's mono samples on both channels, at the frame clock the port drives.

#pragma once

#include <vector>

#include "platform/board/audio_stream.h"
#include "platform/dm340/mcbsp.h"

namespace board {

class ArmAudioPort : public AudioSource {
 public:
  explicit ArmAudioPort(dm340::ArmMcBsp& port) : port_(port) {}

  void pull(int16_t* stereo, size_t frames, unsigned) override {
    mono_.resize(frames);
    port_.read(mono_.data(), frames);
    for (size_t i = 0; i < frames; ++i) stereo[2 * i] = stereo[2 * i + 1] = mono_[i];
  }
  unsigned clock_rate() const override { return port_.frame_rate(); }

 private:
  dm340::ArmMcBsp& port_;
  std::vector<int16_t> mono_;
};

}  // namespace board
