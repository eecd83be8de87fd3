#include "platform/dsp/audio_port.h"

#include <algorithm>

namespace dsp {

void AudioPort::transmit(const int16_t* stereo, size_t frames, unsigned rate) {
  rate_ = rate;
  if (tap_) tap_(stereo, frames, rate);
  fifo_.insert(fifo_.end(), stereo, stereo + 2 * frames);
  const size_t cap = 2 * size_t{std::max(rate, 8000u)} * 2;
  if (fifo_.size() > cap) fifo_.erase(fifo_.begin(), fifo_.begin() + static_cast<std::ptrdiff_t>(fifo_.size() - cap));
}

void AudioPort::pull(int16_t* stereo, size_t frames, unsigned) {
  const size_t n = std::min(fifo_.size(), 2 * frames);
  std::copy(fifo_.begin(), fifo_.begin() + static_cast<std::ptrdiff_t>(n), stereo);
  fifo_.erase(fifo_.begin(), fifo_.begin() + static_cast<std::ptrdiff_t>(n));
  std::fill(stereo + n, stereo + 2 * frames, int16_t{0});
}

void AudioPort::receive(int16_t* stereo, size_t frames, unsigned rate) {
  if (mic_) return mic_->pull(stereo, frames, rate);
  std::fill(stereo, stereo + 2 * frames, int16_t{0});
}

}  // namespace dsp
