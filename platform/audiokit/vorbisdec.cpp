// The kit's Ogg Vorbis decoder: libogg finds the pages and packets of the first logical
// stream, Tremor decodes them.

#include "platform/audiokit/vorbisdec.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/audiokit/host_codecs.h"
#include "platform/audiokit/lavc_decoder.h"
#include "platform/port/byte_io.h"

namespace {

constexpr uint32_t kPullWords = 256;
// Pulls a process call makes at most before it gives up for now.
constexpr int kPullsPerCall = 16;

class Decoder {
 public:
  void Process(VorbisDecInterface* dec) {
    dec->lengthAvailable = 0;
    const size_t want = std::min<size_t>(dec->lengthRequested, VORBISDEC_MAX_REQUEST) & ~size_t{1};
    if (stream_.bad()) {
      dec->decState = VORBISDEC_BAD_STREAM;
      return;
    }
    for (int pulls = 0; pcm_.size() < want && pulls < kPullsPerCall; ++pulls) {
      uint16_t words[kPullWords];
      const uint32_t n = std::min<uint32_t>(DECODER__oggRead(words, kPullWords), kPullWords);
      if (n == 0) break;
      uint8_t bytes[2 * kPullWords];
      for (uint32_t i = 0; i < n; ++i) byteio::put_be16(bytes + 2 * i, words[i]);
      stream_.feed(bytes, 2 * size_t{n}, &pcm_);
      if (stream_.bad()) break;
    }
    if (stream_.ready()) {
      const vorbis_info& vi = stream_.info();
      dec->sampleRate = static_cast<uint32_t>(vi.rate);
      dec->numChannels = static_cast<uint32_t>(vi.channels);
      dec->bitRate = vi.bitrate_nominal > 0 ? static_cast<uint32_t>(vi.bitrate_nominal) : 0;
    }
    const size_t n = std::min(want, pcm_.size());
    if (n == 0) {
      dec->decState = stream_.bad() ? VORBISDEC_BAD_STREAM : VORBISDEC_NEED_DATA;
      return;
    }
    if (dec->p_output != nullptr) std::copy_n(pcm_.begin(), n, dec->p_output);
    pcm_.erase(pcm_.begin(), pcm_.begin() + static_cast<long>(n));
    dec->lengthAvailable = static_cast<uint16_t>(n);
    dec->decState = 0;
  }

 private:
  // A header Tremor refuses means another codec; a damaged packet is skipped.
  hostcodec::VorbisStream stream_{{true, 0}};
  std::deque<int16_t> pcm_;
};

audiokit::HandleTable<Decoder>& Table() {
  static audiokit::HandleTable<Decoder> table;
  return table;
}

}  // namespace

extern "C" uint32_t VorbisDec_getVersion(void) { return 0x010000; }

extern "C" int VorbisDec_init(VorbisDecInterface* dec) {
  if (dec == nullptr) return 0;
  VorbisDec_free(dec);
  dec->handle = Table().Add(std::make_unique<Decoder>());
  dec->decState = 0;
  dec->bitRate = dec->sampleRate = dec->numChannels = 0;
  dec->lengthAvailable = 0;
  return 1;
}

extern "C" void VorbisDec_process(VorbisDecInterface* dec) {
  if (dec == nullptr) return;
  Decoder* d = Table().Find(dec->handle);
  if (d == nullptr) {
    dec->lengthAvailable = 0;
    dec->decState = VORBISDEC_BAD_STREAM;
    return;
  }
  d->Process(dec);
}

extern "C" void VorbisDec_free(VorbisDecInterface* dec) {
  if (dec == nullptr) return;
  Table().Remove(dec->handle);
  dec->handle = 0;
}
