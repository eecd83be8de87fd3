// The DSP's serial audio port towards the codec: what the DSP's audio programs transmit, at
// their stream's rate in simulated time, waits here until the codec's frame clock takes it.
// A port with nothing waiting gives silence; what the codec does not take within two seconds
// is dropped, as a port with no one clocking it would.
//
// Tests and the benchmark may tap the port: the tap sees every frame as it is transmitted.
//
// The port's receive side is what the codec's converter hears from the microphone: the board's
// test tone (1 kHz at a quarter of full scale) until the board connects a microphone of its own,
// and silence when nothing is connected.

#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/board/audio_stream.h"
#include "platform/board/test_tone.h"

namespace dsp {

class AudioPort : public board::AudioSource {
 public:
  using Tap = std::function<void(const int16_t* stereo, size_t frames, unsigned rate)>;

  void transmit(const int16_t* stereo, size_t frames, unsigned rate);
  // The transmitter set up afresh: what an earlier output left waiting is gone.
  void clear() { fifo_.clear(); }
  void pull(int16_t* stereo, size_t frames, unsigned rate) override;
  void set_tap(Tap tap) { tap_ = std::move(tap); }
  unsigned rate() const { return rate_; }

  // What the microphone hears; null for nothing. The source outlives the port's use of it.
  void set_microphone(board::AudioSource* mic) { mic_ = mic; }
  // `frames` stereo frames from the microphone at `rate`.
  void receive(int16_t* stereo, size_t frames, unsigned rate);

 private:
  std::deque<int16_t> fifo_;
  unsigned rate_ = 0;
  Tap tap_;
  board::TestTone test_tone_{1000, 8192, 8192};
  board::AudioSource* mic_ = &test_tone_;
};

}  // namespace dsp
