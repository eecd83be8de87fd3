// A WAV file being written: 16-bit PCM, little-endian, the RIFF and data sizes brought up to
// date after every block, so the file is complete whenever phonesim stops. And a WAV file as
// what the microphone hears (--mic wav:FILE).

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/board/audio_stream.h"

namespace phonesim {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates (or empties) `path`; false with the reason in `error`.
  bool open(const std::string& path, unsigned rate, unsigned channels, std::string* error);
  // `frames` frames of interleaved samples; false once the file cannot be written.
  bool write(const int16_t* samples, size_t frames);
  void close();

  uint64_t frames() const { return frames_; }

 private:
  bool update_sizes();

  std::FILE* file_ = nullptr;
  unsigned channels_ = 0;
  uint64_t frames_ = 0;
  bool failed_ = false;
};

// A 16-bit PCM WAV file (mono or stereo, any rate) played once from its start, at whatever
// rate it is pulled: each pulled frame takes the file's frame at the same moment, so the sound
// keeps its pitch; after the end, silence.
class WavSource : public board::AudioSource {
 public:
  // The file's samples; false with the reason in `error` (not a WAV file, not 16-bit PCM).
  bool open(const std::string& path, std::string* error);
  void pull(int16_t* stereo, size_t frames, unsigned rate) override;

 private:
  std::vector<int16_t> samples_;  // interleaved, `channels_` a frame
  unsigned channels_ = 1, rate_ = 8000;
  double position_ = 0;  // in the file's frames
};

}  // namespace phonesim
