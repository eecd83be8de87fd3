// The platform's shared MPEG audio header, AAC rates, libmpg123 set-up and Vorbis stream.

#include "platform/audiokit/host_codecs.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

namespace hostcodec {

size_t mp3_frame_length(const uint8_t* b, size_t n, unsigned* rate, unsigned* spf) {
  if (n < 4 || b[0] != 0xFF || (b[1] & 0xE6) != 0xE2) return 0;
  static const unsigned kKbps[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
  static const unsigned kRate[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  // MPEG-1, MPEG-2, MPEG-2.5; the reserved version code is no frame.
  const int version = (b[1] & 0x18) == 0x18 ? 0 : (b[1] & 0x18) == 0x10 ? 1 : (b[1] & 0x18) == 0 ? 2 : -1;
  const unsigned br = b[2] >> 4, fr = (b[2] >> 2) & 3, pad = (b[2] >> 1) & 1;
  if (version < 0 || br == 0 || br == 15 || fr == 3) return 0;
  const unsigned hz = kRate[version][fr];
  if (rate != nullptr) *rate = hz;
  if (spf != nullptr) *spf = version == 0 ? 1152 : 576;
  return (version == 0 ? 144u : 72u) * kKbps[version == 0 ? 0 : 1][br] * 1000 / hz + pad;
}

const uint32_t kAacRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                16000, 12000, 11025, 8000,  7350,  0,     0,     0};

unsigned aac_rate_index(uint32_t rate, unsigned otherwise) {
  for (unsigned i = 0; i < 13; ++i) {
    if (kAacRates[i] == rate) return i;
  }
  return otherwise;
}

mpg123_handle* open_mpg123_feed(int* err) {
  int e = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &e);
  if (h == nullptr) {
    if (err != nullptr) *err = e;
    return nullptr;
  }
  mpg123_param(h, MPG123_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0);
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(h) != MPG123_OK) {
    if (err != nullptr) *err = mpg123_errcode(h);
    mpg123_delete(h);
    return nullptr;
  }
  return h;
}

VorbisStream::VorbisStream(Policy policy) : policy_(policy) {
  ogg_sync_init(&oy_);
  vorbis_info_init(&vi_);
  vorbis_comment_init(&vc_);
}

VorbisStream::~VorbisStream() {
  if (synth_) {
    vorbis_block_clear(&vb_);
    vorbis_dsp_clear(&vd_);
  }
  if (stream_) ogg_stream_clear(&os_);
  vorbis_comment_clear(&vc_);
  vorbis_info_clear(&vi_);
  ogg_sync_clear(&oy_);
}

void VorbisStream::feed(const uint8_t* b, size_t n, std::deque<int16_t>* pcm) {
  if (bad_) return;
  if (n != 0) {
    char* at = ogg_sync_buffer(&oy_, static_cast<long>(n));
    if (at == nullptr) return;
    std::memcpy(at, b, n);
    ogg_sync_wrote(&oy_, static_cast<long>(n));
  }
  ogg_page og;
  for (int rc; (rc = ogg_sync_pageout(&oy_, &og)) != 0;) {
    if (rc < 0) continue;  // bytes skipped to the next page
    if (!stream_) {
      if (!ogg_page_bos(&og)) continue;  // no headers yet: nothing can be decoded
      ogg_stream_init(&os_, ogg_page_serialno(&og));
      stream_ = true;
    }
    if (ogg_page_serialno(&og) != os_.serialno) continue;
    if (ogg_stream_pagein(&os_, &og) != 0) continue;
    ogg_packet op;
    for (int p; (p = ogg_stream_packetout(&os_, &op)) != 0;) {
      if (p < 0) continue;  // a hole: the packets after it still play
      packet(&op, pcm);
      if (bad_) return;
    }
  }
}

void VorbisStream::restart() {
  ogg_sync_reset(&oy_);
  if (stream_) ogg_stream_reset(&os_);
  if (synth_) vorbis_synthesis_restart(&vd_);
}

void VorbisStream::packet(ogg_packet* op, std::deque<int16_t>* pcm) {
  if (headers_ < 3) {
    if (vorbis_synthesis_headerin(&vi_, &vc_, op) != 0) {
      // The first packet must be an identification header: anything else is another codec.
      if (policy_.bad_header_ends) bad_ = true;
      return;
    }
    if (++headers_ < 3) return;
    if (vi_.channels <= 0 || vorbis_synthesis_init(&vd_, &vi_) != 0 || vorbis_block_init(&vd_, &vb_) != 0) {
      if (policy_.bad_header_ends) bad_ = true;
      return;
    }
    synth_ = true;
    return;
  }
  if (!synth_) return;
  if (vorbis_synthesis(&vb_, op) != 0) {
    pcm->insert(pcm->end(), 2 * size_t{policy_.damaged_packet_silence}, int16_t{0});
    return;
  }
  vorbis_synthesis_blockin(&vd_, &vb_);
  ogg_int32_t** s = nullptr;
  for (int n; (n = vorbis_synthesis_pcmout(&vd_, &s)) > 0;) {
    const int ch = vi_.channels;
    for (int i = 0; i < n; ++i) {
      const int l = std::clamp(s[0][i] >> 9, -32768, 32767);
      const int r = ch > 1 ? std::clamp(s[1][i] >> 9, -32768, 32767) : l;
      pcm->push_back(static_cast<int16_t>(l));
      pcm->push_back(static_cast<int16_t>(r));
    }
    vorbis_synthesis_read(&vd_, n);
  }
}

}  // namespace hostcodec
