// The board's sound output: the codec's sample clock, the loudspeaker amplifier (enabled by
// GPIO 18 high) and the ear amplifier (GPIO 22 high), and what a person near the phone hears.
//
// Every 10 ms of simulated time the codec renders a block of its analog outputs, and also just
// before any of its registers changes, so that a change takes effect from its own moment (a
// path closed right after a sound ends keeps the sound's last milliseconds); the
// loudspeaker line reaches the loudspeaker through its amplifier, the ear output reaches the
// earphones through theirs, and the sum of both is handed to the sink (phonesim's speakers or
// a WAV file), clipped to 16 bits. The clock runs from construction whether or not a sink is
// attached, since the codec's inputs are paced by it. An amplifier's enable takes effect at the
// moment its line changes.

#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <cstdint>
#include <vector>

#include "platform/board/ak2443.h"
#include "platform/board/audio_stream.h"
#include "platform/dm340/gpio.h"
#include "platform/port/simtime.h"

namespace board {

class AudioOut {
 public:
  static constexpr unsigned kSpeakerAmp = 18, kEarAmp = 22;
  static constexpr sim::Nanos kBlock = 10 * sim::kMilli;
  static constexpr size_t kBlockFrames = kOutputRate / 100;

  AudioOut(sim::EventQueue& events, dm340::Gpio& gpio, Ak2443& codec);
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  void set_sink(AudioSink* sink) { sink_ = sink; }

  bool speaker_amp() const;
  bool ear_amp() const;

 private:
  void tick();
  void catch_up();
  static uint64_t frames_at(sim::Nanos t);

  sim::EventQueue& events_;
  dm340::Gpio& gpio_;
  Ak2443& codec_;
  AudioSink* sink_ = nullptr;
  sim::EventId next_ = 0;
  uint64_t done_;  // output frames rendered, counted from time 0
  std::array<bool, 2> amps_{};  // loudspeaker and ear amplifiers as last seen
  std::shared_ptr<AudioOut*> self_ = std::make_shared<AudioOut*>(this);
  Ak2443::Outputs block_;
  std::vector<int16_t> heard_;
};

}  // namespace board
