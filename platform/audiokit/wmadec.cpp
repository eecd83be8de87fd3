// The kit's WMA decoder over libavcodec's WMA v1/v2 decoders. The ASF parameters become the
// decoder's set-up; the encode options travel in the codec data as ASF stores them.

#include "platform/audiokit/wmadec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/audiokit/lavc_decoder.h"
#include "platform/port/byte_io.h"

namespace {

constexpr uint32_t kPull = 1024;
constexpr uint32_t kMaxBlock = 64 * 1024;

struct Decoder {
  std::unique_ptr<audiokit::LavcDecoder> lavc;
  audiokit::LavcSetup setup;
  bool params = false;
  bool ready = false;
  uint32_t offset = 0;
  std::vector<uint8_t> block;
};

audiokit::HandleTable<Decoder>& Table() {
  static audiokit::HandleTable<Decoder> table;
  return table;
}

}  // namespace

extern "C" int WMADEC_create(uint32_t* state) {
  if (state == nullptr) return WMADEC_BAD_STATE;
  *state = Table().Add(std::make_unique<Decoder>());
  return WMADEC_OK;
}

extern "C" int WMADEC_setAsfParams(uint32_t state, uint32_t sampleRate, uint32_t bytesPerSec, uint32_t blockAlign,
                                   uint32_t version, uint32_t channels, uint32_t encodeOpt) {
  Decoder* d = Table().Find(state);
  if (d == nullptr) return WMADEC_BAD_STATE;
  if (sampleRate == 0 || sampleRate > 48000 || channels == 0 || channels > 2 || blockAlign == 0 ||
      blockAlign > kMaxBlock || (version != 1 && version != 2)) {
    d->params = false;
    return WMADEC_BAD_PARAMS;
  }
  audiokit::LavcSetup& s = d->setup;
  s.codec_id = version == 1 ? AV_CODEC_ID_WMAV1 : AV_CODEC_ID_WMAV2;
  s.sample_rate = static_cast<int>(sampleRate);
  s.channels = static_cast<int>(channels);
  s.block_align = static_cast<int>(blockAlign);
  s.bit_rate = static_cast<int64_t>(bytesPerSec) * 8;
  // WMA v2: samples per block (4 bytes), the encode options (2), super block align (4); v1:
  // samples per block (2), the encode options (2).
  s.extradata.assign(version == 1 ? 4 : 10, 0);
  const size_t at = version == 1 ? 2 : 4;
  byteio::put_le16(&s.extradata[at], encodeOpt);
  d->params = true;
  d->ready = false;
  return WMADEC_OK;
}

extern "C" int WMADEC_init(uint32_t state) {
  Decoder* d = Table().Find(state);
  if (d == nullptr) return WMADEC_BAD_STATE;
  if (!d->params) return WMADEC_BAD_PARAMS;
  d->lavc = std::make_unique<audiokit::LavcDecoder>();
  d->ready = d->lavc->Open(d->setup);
  d->offset = 0;
  return d->ready ? WMADEC_OK : WMADEC_BAD_PARAMS;
}

extern "C" int WMADEC_process(uint32_t state, uint32_t* samplesReady) {
  Decoder* d = Table().Find(state);
  if (samplesReady != nullptr) *samplesReady = 0;
  if (d == nullptr || !d->ready) return WMADEC_BAD_STATE;
  if (d->lavc->PendingPairs() == 0) {
    // One whole block, pulled in pieces the application's buffer takes.
    const auto align = static_cast<uint32_t>(d->setup.block_align);
    d->block.resize(align);
    for (uint32_t got = 0; got < align;) {
      const uint32_t want = std::min(kPull, align - got);
      uint8_t* p = nullptr;
      const uint32_t n = std::min(WMAFileCBGetData(d->offset, want, &p), want);
      if (n == 0 || p == nullptr) return WMADEC_NO_MORE;
      std::memcpy(d->block.data() + got, p, n);
      got += n;
      d->offset += n;
    }
    d->lavc->Decode(d->block.data(), d->block.size());
    if (d->lavc->PendingPairs() == 0) return WMADEC_NO_MORE;
  }
  if (samplesReady != nullptr) {
    *samplesReady = static_cast<uint32_t>(std::min<size_t>(d->lavc->PendingPairs(), WMADEC_MAX_PAIRS));
  }
  return WMADEC_OK;
}

extern "C" uint32_t WMADEC_getData(uint32_t state, int16_t* out, uint32_t pairs) {
  Decoder* d = Table().Find(state);
  if (d == nullptr || out == nullptr || !d->ready) return 0;
  return static_cast<uint32_t>(d->lavc->Take(out, std::min<uint32_t>(pairs, WMADEC_MAX_PAIRS)));
}

extern "C" void WMADEC_close(uint32_t state) { Table().Remove(state); }
