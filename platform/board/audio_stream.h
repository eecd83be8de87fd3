// The two ends of the board's sound: a source the codec pulls samples from (the DSP's serial
// port, the ARM's short-sound port, a test tone) and the sink that takes what a person near
// the phone hears (phonesim's SDL audio or WAV file).
//
// Samples are signed 16-bit, two channels interleaved (left, right). The codec is the clock
// master of its digital inputs: it asks each source for as many frames as its frame clock
// ran, at the rate that clock runs, and a source with nothing to say gives silence.

#pragma once

#include <cstddef>
#include <cstdint>

namespace board {

// The rate of everything the board plays: the codec's analog outputs are rendered at this
// rate whatever rates its digital inputs run at.
inline constexpr unsigned kOutputRate = 48000;

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Fills `frames` stereo frames that the interface clocked in at `rate` Hz.
  virtual void pull(int16_t* stereo, size_t frames, unsigned rate) = 0;
  // The frame clock this source drives into the interface itself, in Hz, or 0 while the codec
  // clocks it (the usual case). A serial port that is the clock master sets the interface's
  // rate, whatever the codec's own clock would be.
  virtual unsigned clock_rate() const { return 0; }
};

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // `frames` stereo frames at kOutputRate, in the order they were played.
  virtual void play(const int16_t* stereo, size_t frames) = 0;
};

}  // namespace board
