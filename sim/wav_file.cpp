#include "sim/wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/port/byte_io.h"

namespace phonesim {
namespace {

constexpr long kRiffSizeAt = 4, kDataSizeAt = 40;
constexpr uint32_t kHeaderBytes = 44;
// A data chunk cannot say more than this; longer recordings keep their samples but the sizes
// stay at the largest the format can hold.
constexpr uint64_t kMaxData = 0xFFFFFFFFull - kHeaderBytes;

void put_tag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

}  // namespace

bool WavWriter::open(const std::string& path, unsigned rate, unsigned channels,
                     std::string* error) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  channels_ = channels;
  frames_ = 0;
  failed_ = false;
  std::vector<uint8_t> h;
  put_tag(h, "RIFF");
  byteio::push_le32(&h, kHeaderBytes - 8);
  put_tag(h, "WAVE");
  put_tag(h, "fmt ");
  byteio::push_le32(&h, 16);
  byteio::push_le16(&h, 1);  // PCM
  byteio::push_le16(&h, static_cast<uint16_t>(channels));
  byteio::push_le32(&h, rate);
  byteio::push_le32(&h, rate * channels * 2);  // bytes a second
  byteio::push_le16(&h, static_cast<uint16_t>(channels * 2));  // bytes a frame
  byteio::push_le16(&h, 16);
  put_tag(h, "data");
  byteio::push_le32(&h, 0);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size() || std::fflush(file_) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    close();
    return false;
  }
  return true;
}

bool WavWriter::write(const int16_t* samples, size_t frames) {
  if (!file_ || failed_) return false;
  std::vector<uint8_t> bytes;
  bytes.reserve(frames * channels_ * 2);
  for (size_t i = 0; i < frames * channels_; ++i) byteio::push_le16(&bytes, static_cast<uint16_t>(samples[i]));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    return false;
  }
  frames_ += frames;
  return update_sizes();
}

bool WavWriter::update_sizes() {
  uint64_t data = frames_ * channels_ * 2;
  if (data > kMaxData) data = kMaxData;
  std::vector<uint8_t> riff, size;
  byteio::push_le32(&riff, static_cast<uint32_t>(data + kHeaderBytes - 8));
  byteio::push_le32(&size, static_cast<uint32_t>(data));
  const bool ok = std::fseek(file_, kRiffSizeAt, SEEK_SET) == 0 &&
                  std::fwrite(riff.data(), 1, 4, file_) == 4 &&
                  std::fseek(file_, kDataSizeAt, SEEK_SET) == 0 &&
                  std::fwrite(size.data(), 1, 4, file_) == 4 &&
                  std::fseek(file_, 0, SEEK_END) == 0 && std::fflush(file_) == 0;
  if (!ok) failed_ = true;
  return ok;
}

void WavWriter::close() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
}

bool WavSource::open(const std::string& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> b;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) b.insert(b.end(), chunk, chunk + n);
  std::fclose(f);
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    *error = path + " is not a WAV file";
    return false;
  }
  bool format = false;
  // Chunks after the header, each padded to an even length; a size past the end is cut to it.
  for (size_t at = 12; at + 8 <= b.size();) {
    const size_t size = std::min<size_t>(byteio::le32(b.data() + at + 4), b.size() - at - 8);
    const uint8_t* body = b.data() + at + 8;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      const uint32_t tag = byteio::le16(body), channels = byteio::le16(body + 2), bits = byteio::le16(body + 14);
      rate_ = byteio::le32(body + 4);
      channels_ = channels;
      if (tag != 1 || bits != 16 || channels < 1 || channels > 2 || rate_ == 0) {
        *error = path + " is not 16-bit PCM in one or two channels";
        return false;
      }
      format = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0 && format) {
      samples_.resize(size / 2);
      for (size_t i = 0; i < samples_.size(); ++i) {
        samples_[i] = static_cast<int16_t>(byteio::le16(body + 2 * i));
      }
      return true;
    }
    at += 8 + size + (size & 1);
  }
  *error = path + " has no PCM data";
  return false;
}

void WavSource::pull(int16_t* stereo, size_t frames, unsigned rate) {
  const size_t total = samples_.size() / channels_;
  const double step = rate ? static_cast<double>(rate_) / rate : 0;
  for (size_t i = 0; i < frames; ++i) {
    const size_t at = static_cast<size_t>(position_);
    if (at < total) {
      stereo[2 * i] = samples_[at * channels_];
      stereo[2 * i + 1] = samples_[at * channels_ + channels_ - 1];
      position_ += step;
    } else {
      stereo[2 * i] = stereo[2 * i + 1] = 0;
    }
  }
}

}  // namespace phonesim
