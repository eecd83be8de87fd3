#include "sim/wav_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace phonesim {
namespace {

constexpr long kRiffSizeAt = 4, kDataSizeAt = 40;
constexpr uint32_t kHeaderBytes = 44;
// A data chunk cannot say more than this; longer recordings keep their samples but the sizes
// stay at the largest the format can hold.
constexpr uint64_t kMaxData = 0xFFFFFFFFull - kHeaderBytes;

void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v));
  put16(b, static_cast<uint16_t>(v >> 16));
}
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
  put32(h, kHeaderBytes - 8);
  put_tag(h, "WAVE");
  put_tag(h, "fmt ");
  put32(h, 16);
  put16(h, 1);  // PCM
  put16(h, static_cast<uint16_t>(channels));
  put32(h, rate);
  put32(h, rate * channels * 2);  // bytes a second
  put16(h, static_cast<uint16_t>(channels * 2));  // bytes a frame
  put16(h, 16);
  put_tag(h, "data");
  put32(h, 0);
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
  for (size_t i = 0; i < frames * channels_; ++i) put16(bytes, static_cast<uint16_t>(samples[i]));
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
  put32(riff, static_cast<uint32_t>(data + kHeaderBytes - 8));
  put32(size, static_cast<uint32_t>(data));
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

}  // namespace phonesim
