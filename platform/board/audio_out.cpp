#include "platform/board/audio_out.h"

#include <algorithm>
#include <cmath>

namespace board {

AudioOut::AudioOut(sim::EventQueue& events, dm340::Gpio& gpio, Ak2443& codec)
    : events_(events), gpio_(gpio), codec_(codec), heard_(2 * kBlockFrames) {
  next_ = events_.schedule_in(kBlock, [this] { tick(); });
}

AudioOut::~AudioOut() {
  if (next_) events_.cancel(next_);
}

// An enable counts only while the firmware drives it: an input floats and the amplifier's
// own pull-down keeps it off.
bool AudioOut::speaker_amp() const {
  return gpio_.is_output(kSpeakerAmp) && gpio_.level(kSpeakerAmp);
}

bool AudioOut::ear_amp() const { return gpio_.is_output(kEarAmp) && gpio_.level(kEarAmp); }

void AudioOut::tick() {
  next_ = events_.schedule_in(kBlock, [this] { tick(); });
  codec_.render(kBlockFrames, &block_);
  if (!sink_) return;
  const float spk = speaker_amp() ? 1.0f : 0.0f;
  const float ear = ear_amp() ? 1.0f : 0.0f;
  for (size_t i = 0; i < kBlockFrames; ++i) {
    for (size_t c = 0; c < 2; ++c) {
      const float v = block_.speaker[i] * spk + block_.ear[2 * i + c] * ear;
      heard_[2 * i + c] = static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
    }
  }
  sink_->play(heard_.data(), kBlockFrames);
}

}  // namespace board
