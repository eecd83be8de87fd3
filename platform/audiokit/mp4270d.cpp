// The kit's AC-3 decoder over libavcodec's.

#include "platform/audiokit/mp4270d.h"

#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/audiokit/lavc_decoder.h"

namespace {

struct Decoder {
  audiokit::LavcDecoder lavc;
  int16_t* out = nullptr;
  MP4270D_Status* status = nullptr;
  MP4270D_Callback callback = nullptr;
  MP4270D_Status own{};
  uint32_t values = 0;
};

audiokit::HandleTable<Decoder>& Table() {
  static audiokit::HandleTable<Decoder> table;
  return table;
}

// Nominal bit rates (kbit/s) of the frame-size codes 0, 2, 4, ... 36.
constexpr uint32_t kKbps[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};

}  // namespace

extern "C" uint32_t MP4270D_initialize(int16_t* outputBuffer, uint16_t*, MP4270D_Status* status,
                                       MP4270D_Callback callback) {
  auto d = std::make_unique<Decoder>();
  audiokit::LavcSetup s;
  s.codec_id = AV_CODEC_ID_AC3;
  if (!d->lavc.Open(s)) return 0;
  d->out = outputBuffer;
  d->status = status;
  d->callback = callback;
  return Table().Add(std::move(d));
}

extern "C" void MP4270D_getRevision(MP4270D_RevisionType* rev) {
  if (rev != nullptr) *rev = {1, 0, 0, 0x4270, 0};
}

extern "C" uint32_t MP4270D_getFrameSize(uint32_t rate, uint32_t code) {
  if (rate > 2 || code > 37) return 0;
  const uint32_t kbps = kKbps[code / 2];
  switch (rate) {
    case 0: return kbps * 4;  // 48 kHz: 2 words per kbit/s
    case 2: return kbps * 6;  // 32 kHz: 3 words per kbit/s
    default: return 2 * (kbps * 1000 * 1536 / 44100 / 16 + (code & 1));
  }
}

extern "C" int MP4270D_process(uint32_t handle, const uint16_t* words, uint32_t bytes) {
  Decoder* d = Table().Find(handle);
  if (d == nullptr) return -1;
  d->values = 0;
  MP4270D_Status& st = d->status != nullptr ? *d->status : d->own;
  if (words == nullptr || bytes < 10 || bytes > MP4270D_MAX_FRAME) {
    st.frameErrorCount += 1;
    return 0;
  }
  std::vector<uint8_t> frame(bytes);
  for (uint32_t i = 0; i < bytes; ++i) frame[i] = static_cast<uint8_t>(i % 2 == 0 ? words[i / 2] >> 8 : words[i / 2]);
  d->lavc.Clear();
  const bool ok = d->lavc.Decode(frame.data(), frame.size());
  if (d->callback != nullptr) d->callback();
  if (!ok || d->out == nullptr) {
    d->lavc.Clear();
    st.frameErrorCount += 1;
    st.lastError = 1;
    return 0;
  }
  const size_t pairs = d->lavc.Take(d->out, MP4270D_MAX_OUTPUT / 2);
  d->lavc.Clear();
  d->values = static_cast<uint32_t>(2 * pairs);
  st.lastFrameSampleCount = static_cast<uint32_t>(pairs);
  st.lastNumChans = static_cast<uint32_t>(d->lavc.channels());
  st.lastFrameSampleRate = static_cast<uint32_t>(d->lavc.rate());
  st.lastFrameBitRate = static_cast<uint32_t>(d->lavc.bit_rate());
  st.lastError = 0;
  return 1;
}

extern "C" int MP4270D_control(uint32_t handle, int, MP4270D_Status* status) {
  Decoder* d = Table().Find(handle);
  if (d == nullptr || status == nullptr) return -1;
  if (d->status != nullptr && d->status != status) *status = *d->status;
  if (d->status == nullptr) *status = d->own;
  return 0;
}

extern "C" int16_t* MP4270D_getSamples(uint32_t handle, uint32_t* n) {
  Decoder* d = Table().Find(handle);
  if (n != nullptr) *n = d == nullptr ? 0 : d->values;
  return d == nullptr || d->values == 0 ? nullptr : d->out;
}

extern "C" void MP4270D_delete(uint32_t handle) { Table().Remove(handle); }
