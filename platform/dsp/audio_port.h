// The DSP's serial audio port towards the codec: what the DSP's audio programs transmit, at
// their stream's rate in simulated time, waits here until the codec's frame clock takes it.
// A port with nothing waiting gives silence; what the codec does not take within two seconds
// is dropped, as a port with no one clocking it would.
//
// Tests and the benchmark may tap the port: the tap sees every frame as it is transmitted.

#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/board/audio_stream.h"

namespace dsp {

class AudioPort : public board::AudioSource {
 public:
  using Tap = std::function<void(const int16_t* stereo, size_t frames, unsigned rate)>;

  void transmit(const int16_t* stereo, size_t frames, unsigned rate);
  void pull(int16_t* stereo, size_t frames, unsigned rate) override;
  void set_tap(Tap tap) { tap_ = std::move(tap); }
  unsigned rate() const { return rate_; }

 private:
  std::deque<int16_t> fifo_;
  unsigned rate_ = 0;
  Tap tap_;
};

}  // namespace dsp
