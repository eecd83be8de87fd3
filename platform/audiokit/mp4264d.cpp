// The kit's HE-AAC decoder over libavcodec's AAC decoder, which reads the ADTS header of
// each frame itself.

#include "platform/audiokit/mp4264d.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/audiokit/lavc_decoder.h"

namespace {

struct Decoder {
  audiokit::LavcDecoder lavc;
  int16_t* out = nullptr;
  uint32_t count = 0;
  MP4264D_Status status{};
};

audiokit::HandleTable<Decoder>& Table() {
  static audiokit::HandleTable<Decoder> table;
  return table;
}

}  // namespace

extern "C" void MP4264D_init(uint32_t* revision) {
  if (revision != nullptr) *revision = 0x00010000;
}

extern "C" uint32_t MP4264D_createStatic(MP4264D_Params*, MP4264D_MemResult* mem) {
  auto d = std::make_unique<Decoder>();
  audiokit::LavcSetup s;
  s.codec_id = AV_CODEC_ID_AAC;
  if (!d->lavc.Open(s)) return 0;
  if (mem != nullptr) *mem = {65536, 8};
  return Table().Add(std::move(d));
}

extern "C" int MP4264D_setOutputBuffer(uint32_t handle, int16_t* left, int16_t*) {
  Decoder* d = Table().Find(handle);
  if (d == nullptr) return -1;
  d->out = left;
  return 0;
}

extern "C" int MP4264D_control(uint32_t handle, int command, MP4264D_Status* status) {
  Decoder* d = Table().Find(handle);
  if (d == nullptr || status == nullptr) return -1;
  if (command == MP4264D_SET) {
    d->status.nChannels = status->nChannels;
    d->status.sampFreq = status->sampFreq;
    d->status.streamType = status->streamType;
  } else {
    *status = d->status;
  }
  return 0;
}

extern "C" int MP4264D_process(uint32_t handle, const uint8_t* frame, uint32_t length) {
  Decoder* d = Table().Find(handle);
  if (d == nullptr) return -1;
  d->count = 0;
  // Shorter than an ADTS header with one byte of data: nothing to decode.
  if (frame == nullptr || length < 8) return 0;
  d->lavc.Clear();
  if (!d->lavc.Decode(frame, length)) {
    d->status.errorCount += 1;
    d->lavc.Clear();
    return 0;
  }
  int16_t* out = d->out;
  if (out == nullptr) return 0;
  const size_t pairs = d->lavc.Take(out, MP4264D_MAX_OUTPUT / 2);
  d->lavc.Clear();
  d->count = static_cast<uint32_t>(2 * pairs);
  d->status.lastFrameSampleRate = static_cast<uint32_t>(d->lavc.rate());
  d->status.lastFrameChannels = static_cast<uint32_t>(d->lavc.channels());
  d->status.frameCount += 1;
  return static_cast<int>(pairs);
}

extern "C" int16_t* MP4264D_getSamples(uint32_t handle, uint32_t* count) {
  Decoder* d = Table().Find(handle);
  if (count != nullptr) *count = d == nullptr ? 0 : d->count;
  return d == nullptr ? nullptr : d->out;
}

extern "C" void MP4264D_delete(uint32_t handle) { Table().Remove(handle); }
