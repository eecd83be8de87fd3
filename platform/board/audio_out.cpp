#include "platform/board/audio_out.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace board {

AudioOut::AudioOut(sim::EventQueue& events, dm340::Gpio& gpio, Ak2443& codec)
    : events_(events), gpio_(gpio), codec_(codec), done_(frames_at(events.now())) {
  next_ = events_.schedule_in(kBlock, [this] { tick(); });
  codec_.set_before_change([this] { catch_up(); });
  // An amplifier switched at some moment is heard switched from that moment: what came before
  // is rendered with the state it had. The gpio keeps its watchers for good, so they reach
  // this object only while it lives.
  std::weak_ptr<AudioOut*> alive = self_;
  for (unsigned line : {kSpeakerAmp, kEarAmp}) {
    gpio_.on_change(line, [alive](bool) {
      if (auto self = alive.lock()) {
        (*self)->catch_up();
        (*self)->amps_ = {(*self)->speaker_amp(), (*self)->ear_amp()};
      }
    });
  }
  amps_ = {speaker_amp(), ear_amp()};
}

AudioOut::~AudioOut() {
  codec_.set_before_change(nullptr);
  self_.reset();
  if (next_) events_.cancel(next_);
}

uint64_t AudioOut::frames_at(sim::Nanos t) { return t / 1000 * kOutputRate / 1000000; }

// An enable counts only while the firmware drives it: an input floats and the amplifier's
// own pull-down keeps it off.
bool AudioOut::speaker_amp() const {
  return gpio_.is_output(kSpeakerAmp) && gpio_.level(kSpeakerAmp);
}

bool AudioOut::ear_amp() const { return gpio_.is_output(kEarAmp) && gpio_.level(kEarAmp); }

void AudioOut::tick() {
  // With nothing to hear it, the render only keeps up with the clock and may come late.
  if (sink_ != nullptr) next_ = events_.schedule_in(kBlock, [this] { tick(); });
  else next_ = events_.schedule_quiet_in(kBlock, [this] { tick(); });
  catch_up();
  amps_ = {speaker_amp(), ear_amp()};  // a direction change has no watcher of its own
}

// Everything the clock ran since the last render, rendered with the codec's registers as they
// stood over that stretch.
void AudioOut::catch_up() {
  const uint64_t due = frames_at(events_.now());
  if (due <= done_) return;
  const size_t frames = static_cast<size_t>(due - done_);
  done_ = due;
  codec_.render(frames, &block_);
  if (!sink_) return;
  heard_.resize(2 * frames);
  const float spk = amps_[0] ? 1.0f : 0.0f;
  const float ear = amps_[1] ? 1.0f : 0.0f;
  for (size_t i = 0; i < frames; ++i) {
    for (size_t c = 0; c < 2; ++c) {
      const float v = block_.speaker[i] * spk + block_.ear[2 * i + c] * ear;
      heard_[2 * i + c] = static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
    }
  }
  sink_->play(heard_.data(), frames);
}

}  // namespace board
