// What the kit's libavcodec-backed decoders share: one decoder context fed whole packets, its
// output turned into interleaved 16-bit stereo (mono on both sides, more channels mixed down
// to two) and held until the caller takes it, and a table that hands out 32-bit handles so
// that the firmware's records never hold a host pointer.

#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace audiokit {

struct LavcSetup {
  int codec_id = 0;  // AVCodecID
  int sample_rate = 0;
  int channels = 0;
  int block_align = 0;
  int64_t bit_rate = 0;
  std::vector<uint8_t> extradata;
};

class LavcDecoder {
 public:
  LavcDecoder() = default;
  ~LavcDecoder();
  LavcDecoder(const LavcDecoder&) = delete;
  LavcDecoder& operator=(const LavcDecoder&) = delete;

  bool Open(const LavcSetup& setup);
  // Decodes one packet; the samples join the pending output. False when the packet was
  // refused or damaged (nothing added for it).
  bool Decode(const uint8_t* data, size_t size);
  // Stereo sample pairs waiting.
  size_t PendingPairs() const { return pending_.size() / 2; }
  // Moves at most `pairs` sample pairs into `out` (interleaved); returns the pairs moved.
  size_t Take(int16_t* out, size_t pairs);
  void Clear() { pending_.clear(); }
  // Of the last frame decoded.
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  int64_t bit_rate() const;

 private:
  void Append(const AVFrame* f);

  AVCodecContext* ctx_ = nullptr;
  AVPacket* pkt_ = nullptr;
  AVFrame* frame_ = nullptr;
  std::deque<int16_t> pending_;
  int rate_ = 0;
  int channels_ = 0;
};

// Handles 1, 2, ... of one kind of decoder; 0 is none.
template <typename T>
class HandleTable {
 public:
  uint32_t Add(std::unique_ptr<T> d) {
    size_t slot = 0;
    while (slot < items_.size() && items_[slot] != nullptr) ++slot;
    if (slot == items_.size()) items_.emplace_back();
    items_[slot] = std::move(d);
    return static_cast<uint32_t>(slot + 1);
  }
  T* Find(uint32_t h) const { return h == 0 || h > items_.size() ? nullptr : items_[h - 1].get(); }
  void Remove(uint32_t h) {
    if (Find(h) != nullptr) items_[h - 1].reset();
  }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace audiokit
