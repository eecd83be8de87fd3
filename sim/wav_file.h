// A WAV file being written: 16-bit PCM, little-endian, the RIFF and data sizes brought up to
// date after every block, so the file is complete whenever phonesim stops.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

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

}  // namespace phonesim
