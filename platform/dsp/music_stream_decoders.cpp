// AAC through libfaad, Ogg Vorbis through libogg and the integer Vorbis decoder (Tremor).

#include "platform/dsp/music_stream_decoders.h"

#include <neaacdec.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/audiokit/host_codecs.h"
#include "platform/port/byte_io.h"

namespace dsp {
namespace {

using hostcodec::kAacRates;

void silence(std::deque<int16_t>* pcm, unsigned frames) { pcm->insert(pcm->end(), 2 * size_t{frames}, int16_t{0}); }

// Interleaved samples of `ch` channels to stereo: mono doubled, more than two cut to the first
// pair (faad mixes down before that).
void to_stereo(const int16_t* s, size_t frames, unsigned ch, std::deque<int16_t>* pcm) {
  for (size_t f = 0; f < frames; ++f) {
    const int16_t l = s[f * ch];
    pcm->push_back(l);
    pcm->push_back(ch > 1 ? s[f * ch + 1] : l);
  }
}

class Faad {
 public:
  Faad() { open(); }
  ~Faad() { NeAACDecClose(h_); }
  void open() {
    if (h_ != nullptr) NeAACDecClose(h_);
    h_ = NeAACDecOpen();
    NeAACDecConfigurationPtr c = NeAACDecGetCurrentConfiguration(h_);
    c->outputFormat = FAAD_FMT_16BIT;
    c->downMatrix = 1;
    c->dontUpSampleImplicitSBR = 1;
    NeAACDecSetConfiguration(h_, c);
    ready_ = false;
  }
  // Header bytes used, or -1.
  long init(uint8_t* b, size_t n, uint32_t* rate, uint16_t* channels) {
    unsigned long r = 0;
    unsigned char ch = 0;
    const long used = NeAACDecInit(h_, b, static_cast<unsigned long>(n), &r, &ch);
    if (used < 0) return -1;
    *rate = static_cast<uint32_t>(r);
    *channels = ch;
    ready_ = true;
    return used;
  }
  // Bytes used, 0 on an error; the sound in `pcm`.
  size_t decode(uint8_t* b, size_t n, std::deque<int16_t>* pcm, uint32_t* rate, unsigned* frame_samples) {
    NeAACDecFrameInfo info{};
    void* out = NeAACDecDecode(h_, &info, b, static_cast<unsigned long>(n));
    if (info.error != 0 || out == nullptr) return 0;
    if (info.samples > 0 && info.channels > 0) {
      if (info.samplerate != 0) *rate = static_cast<uint32_t>(info.samplerate);
      *frame_samples = static_cast<unsigned>(info.samples / info.channels);
      to_stereo(static_cast<const int16_t*>(out), info.samples / info.channels, info.channels, pcm);
    }
    return std::max<size_t>(info.bytesconsumed, 1);
  }
  bool ready() const { return ready_; }

 private:
  NeAACDecHandle h_ = nullptr;
  bool ready_ = false;
};

// One ADTS frame a unit.
class AdtsDecoder : public MusicStreamDecoder {
 public:
  bool probe(const uint8_t* b, size_t n) override {
    if (n < 7 || b[0] != 0xFF || (b[1] & 0xF6) != 0xF0) return false;
    rate = kAacRates[(b[2] >> 2) & 0x0F];
    channels = static_cast<uint16_t>(((b[2] & 1) << 2) | (b[3] >> 6));
    return rate != 0;
  }
  void feed(const uint8_t* b, size_t n, std::deque<int16_t>* pcm) override {
    const size_t len = n >= 7 && b[0] == 0xFF && (b[1] & 0xF6) == 0xF0
                           ? ((b[3] & 3u) << 11) | (b[4] << 3) | (b[5] >> 5)
                           : 0;
    if (len < 7 || len > n) return silence(pcm, frame_samples);
    frame_.assign(b, b + len);
    if (!faad_.ready()) {
      uint32_t r = 0;
      uint16_t ch = 0;
      if (faad_.init(frame_.data(), frame_.size(), &r, &ch) < 0) return silence(pcm, frame_samples);
    }
    if (faad_.decode(frame_.data(), frame_.size(), pcm, &rate, &frame_samples) == 0) {
      // A damaged frame leaves the decoder's state unknown: it starts again at the next one.
      faad_.open();
      silence(pcm, frame_samples);
    }
  }
  void restart() override { faad_.open(); }

 private:
  Faad faad_;
  std::vector<uint8_t> frame_;
};

// The ADIF header once, then raw blocks as the bytes come.
class AdifDecoder : public MusicStreamDecoder {
  static constexpr size_t kEndZeros = 32;

 public:
  bool probe(const uint8_t* b, size_t n) override {
    if (n < 4 || std::memcmp(b, "ADIF", 4) != 0) return false;
    std::vector<uint8_t> copy(b, b + n);
    Faad f;
    uint32_t r = 0;
    uint16_t ch = 0;
    if (f.init(copy.data(), copy.size(), &r, &ch) < 0) return false;
    rate = r;
    channels = ch;
    return true;
  }
  void feed(const uint8_t* b, size_t n, std::deque<int16_t>* pcm) override {
    in_.insert(in_.end(), b, b + n);
    if (!faad_.ready()) {
      uint32_t r = 0;
      uint16_t ch = 0;
      const long used = in_.size() >= 4 && std::memcmp(in_.data(), "ADIF", 4) == 0
                            ? faad_.init(in_.data(), in_.size(), &r, &ch)
                            : -1;
      if (used < 0) {
        // No header: nothing here can be decoded.
        silence(pcm, frame_samples * static_cast<unsigned>(std::max<size_t>(1, in_.size() / 1024)));
        in_.clear();
        return;
      }
      rate = r;
      channels = std::max<uint16_t>(ch, 1);
      in_.erase(in_.begin(), in_.begin() + std::min<size_t>(in_.size(), static_cast<size_t>(used)));
    }
    // A raw block of LC AAC holds at most 768 bytes a channel: decode only whole ones.
    const size_t whole = 768 * size_t{std::max<uint16_t>(channels, 2)};
    size_t pos = 0;
    while (in_.size() - pos >= whole) {
      const size_t used = faad_.decode(in_.data() + pos, in_.size() - pos, pcm, &rate, &frame_samples);
      if (used == 0) {
        // The stream has no sync words to find the next block by: what is buffered is lost.
        silence(pcm, frame_samples);
        pos = in_.size();
        break;
      }
      pos += used;
    }
    // The ARM pads the stream's last unit with zeros past the file's end: the blocks before
    // them are whole, and no more bytes will come to make them look so.
    const bool last = n >= kEndZeros && std::all_of(b + n - kEndZeros, b + n, [](uint8_t x) { return x == 0; });
    while (last && pos < in_.size() &&
           !std::all_of(in_.begin() + static_cast<std::ptrdiff_t>(pos), in_.end(), [](uint8_t x) { return x == 0; })) {
      const size_t used = faad_.decode(in_.data() + pos, in_.size() - pos, pcm, &rate, &frame_samples);
      if (used == 0) break;
      pos += used;
    }
    if (last) pos = in_.size();
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(pos));
  }
  void restart() override { in_.clear(); }

 private:
  Faad faad_;
  std::vector<uint8_t> in_;
};

class VorbisDecoder : public MusicStreamDecoder {
 public:
  // The identification packet at the start of the first page.
  bool probe(const uint8_t* b, size_t n) override {
    if (n < 27 || std::memcmp(b, "OggS", 4) != 0 || (b[5] & 2) == 0) return false;
    const size_t body = 27 + size_t{b[26]};
    if (body + 30 > n || b[body] != 1 || std::memcmp(b + body + 1, "vorbis", 6) != 0) return false;
    channels = b[body + 11];
    rate = byteio::le32(b + body + 12);
    kbps = static_cast<uint16_t>(std::min<uint32_t>(byteio::le32(b + body + 20) / 1000, 0xFFFF));
    return true;
  }
  void feed(const uint8_t* b, size_t n, std::deque<int16_t>* pcm) override {
    stream_.feed(b, n, pcm);
    if (stream_.ready() && !announced_) {
      announced_ = true;
      rate = static_cast<uint32_t>(stream_.info().rate);
      channels = static_cast<uint16_t>(stream_.info().channels);
    }
  }
  void restart() override { stream_.restart(); }

 private:
  // Headers Tremor refuses are passed over; a damaged packet plays a short block's time of
  // silence.
  hostcodec::VorbisStream stream_{{false, 128}};
  bool announced_ = false;
};

}  // namespace

std::unique_ptr<MusicStreamDecoder> make_music_stream_decoder(MusicStreamDecoder::Kind kind) {
  switch (kind) {
    case MusicStreamDecoder::kAdts: return std::make_unique<AdtsDecoder>();
    case MusicStreamDecoder::kAdif: return std::make_unique<AdifDecoder>();
    default: return std::make_unique<VorbisDecoder>();
  }
}

}  // namespace dsp
