// The MPEG audio decoder of the ARM audio kit over libmpg123's feed mode. Decoders live in a
// table of the kit's own: the firmware's handle record keeps a 32-bit number, never a host
// pointer.

#include "platform/audiokit/mp4251d.h"

#include <mpg123.h>

#include <cstring>
#include <vector>

#include "platform/audiokit/host_codecs.h"

namespace {

std::vector<mpg123_handle*>& Decoders() {
  static std::vector<mpg123_handle*> table;
  return table;
}

mpg123_handle* Find(const MP4251D_API_Interface* iface) {
  if (iface == nullptr || iface->dec_handle == 0 || iface->dec_handle > Decoders().size()) return nullptr;
  return Decoders()[iface->dec_handle - 1];
}

}  // namespace

extern "C" const char* MP4251D_API_version(void) { return "MP4251D 1.0 (libmpg123)"; }

extern "C" int MP4251D_API_init(MP4251D_API_Interface* iface, const MP4251D_API_Params*) {
  if (iface == nullptr) return -1;
  MP4251D_API_free(iface);
  // Every stream comes out as 16-bit stereo at its own rate.
  int err = MPG123_OK;
  mpg123_handle* h = hostcodec::open_mpg123_feed(&err);
  if (h == nullptr) {
    iface->lastError = err;
    return -1;
  }
  auto& table = Decoders();
  size_t slot = 0;
  while (slot < table.size() && table[slot] != nullptr) ++slot;
  if (slot == table.size()) table.push_back(nullptr);
  table[slot] = h;
  iface->dec_handle = static_cast<uint32_t>(slot + 1);
  iface->bitrate = iface->sampfq = iface->channel = 0;
  iface->lastError = 0;
  iface->length = 0;
  return 0;
}

extern "C" int MP4251D_API_process(MP4251D_API_Interface* iface, const uint8_t* input, uint32_t bytes) {
  mpg123_handle* h = Find(iface);
  if (h == nullptr) return -1;
  iface->length = 0;
  if (input != nullptr && bytes != 0 && mpg123_feed(h, input, bytes) != MPG123_OK) {
    iface->lastError = mpg123_errcode(h);
    return 0;
  }
  for (;;) {
    off_t frame = 0;
    unsigned char* audio = nullptr;
    size_t got = 0;
    const int rc = mpg123_decode_frame(h, &frame, &audio, &got);
    if (rc == MPG123_NEW_FORMAT) continue;
    if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) return 0;
    if (rc != MPG123_OK) {
      // A damaged frame: the decoder resynchronises on the next call's bytes.
      iface->lastError = rc;
      return 0;
    }
    if (got == 0) continue;
    mpg123_frameinfo info{};
    if (mpg123_info(h, &info) == MPG123_OK) {
      iface->bitrate = static_cast<uint32_t>(info.bitrate) * 1000;
      iface->sampfq = static_cast<uint32_t>(info.rate);
      iface->channel = info.mode == MPG123_M_MONO ? 1 : 2;
    }
    const size_t values = got / 2 < MP4251D_MAX_OUTPUT ? got / 2 : MP4251D_MAX_OUTPUT;
    if (iface->p_output != nullptr) std::memcpy(iface->p_output, audio, values * 2);
    iface->length = static_cast<uint32_t>(values);
    iface->lastError = 0;
    return 1;
  }
}

extern "C" void MP4251D_API_free(MP4251D_API_Interface* iface) {
  mpg123_handle* h = Find(iface);
  if (h != nullptr) {
    mpg123_delete(h);
    Decoders()[iface->dec_handle - 1] = nullptr;
  }
  if (iface != nullptr) iface->dec_handle = 0;
}
