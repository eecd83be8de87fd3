// The kit's Ogg Vorbis decoder: libogg finds the pages and packets of the first logical
// stream, Tremor decodes them.

#include "platform/audiokit/vorbisdec.h"

#include <tremor/ivorbiscodec.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/audiokit/lavc_decoder.h"

namespace {

constexpr uint32_t kPullWords = 256;
// Pulls a process call makes at most before it gives up for now.
constexpr int kPullsPerCall = 16;

class Decoder {
 public:
  Decoder() {
    ogg_sync_init(&oy_);
    vorbis_info_init(&vi_);
    vorbis_comment_init(&vc_);
  }
  ~Decoder() {
    if (synth_) {
      vorbis_block_clear(&vb_);
      vorbis_dsp_clear(&vd_);
    }
    if (stream_) ogg_stream_clear(&os_);
    vorbis_comment_clear(&vc_);
    vorbis_info_clear(&vi_);
    ogg_sync_clear(&oy_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  void Process(VorbisDecInterface* dec) {
    dec->lengthAvailable = 0;
    const size_t want = std::min<size_t>(dec->lengthRequested, VORBISDEC_MAX_REQUEST) & ~size_t{1};
    if (bad_) {
      dec->decState = VORBISDEC_BAD_STREAM;
      return;
    }
    for (int pulls = 0; pcm_.size() < want && pulls < kPullsPerCall; ++pulls) {
      uint16_t words[kPullWords];
      const uint32_t n = std::min<uint32_t>(DECODER__oggRead(words, kPullWords), kPullWords);
      if (n == 0) break;
      char* at = ogg_sync_buffer(&oy_, static_cast<long>(2 * n));
      for (uint32_t i = 0; i < n; ++i) {
        at[2 * i] = static_cast<char>(words[i] >> 8);
        at[2 * i + 1] = static_cast<char>(words[i]);
      }
      ogg_sync_wrote(&oy_, static_cast<long>(2 * n));
      Pages();
      if (bad_) break;
    }
    if (synth_) {
      dec->sampleRate = static_cast<uint32_t>(vi_.rate);
      dec->numChannels = static_cast<uint32_t>(vi_.channels);
      dec->bitRate = vi_.bitrate_nominal > 0 ? static_cast<uint32_t>(vi_.bitrate_nominal) : 0;
    }
    const size_t n = std::min(want, pcm_.size());
    if (n == 0) {
      dec->decState = bad_ ? VORBISDEC_BAD_STREAM : VORBISDEC_NEED_DATA;
      return;
    }
    if (dec->p_output != nullptr) std::copy_n(pcm_.begin(), n, dec->p_output);
    pcm_.erase(pcm_.begin(), pcm_.begin() + static_cast<long>(n));
    dec->lengthAvailable = static_cast<uint16_t>(n);
    dec->decState = 0;
  }

 private:
  void Pages() {
    ogg_page og;
    for (int rc; (rc = ogg_sync_pageout(&oy_, &og)) != 0;) {
      if (rc < 0) continue;  // bytes skipped before a page
      if (!stream_) {
        if (!ogg_page_bos(&og)) continue;  // no headers yet: nothing can be decoded
        ogg_stream_init(&os_, ogg_page_serialno(&og));
        stream_ = true;
      }
      if (ogg_page_serialno(&og) != os_.serialno) continue;
      if (ogg_stream_pagein(&os_, &og) != 0) continue;
      ogg_packet op;
      for (int p; (p = ogg_stream_packetout(&os_, &op)) != 0;) {
        if (p > 0) Packet(&op);
        if (bad_) return;
      }
    }
  }

  void Packet(ogg_packet* op) {
    if (headers_ < 3) {
      if (vorbis_synthesis_headerin(&vi_, &vc_, op) != 0) {
        // The first packet must be a Vorbis identification header: anything else is another
        // codec. A later damaged header leaves the stream undecodable as well.
        bad_ = true;
        return;
      }
      if (++headers_ < 3) return;
      if (vi_.channels <= 0 || vorbis_synthesis_init(&vd_, &vi_) != 0 || vorbis_block_init(&vd_, &vb_) != 0) {
        bad_ = true;
        return;
      }
      synth_ = true;
      return;
    }
    if (vorbis_synthesis(&vb_, op) != 0) return;  // a damaged packet is skipped
    vorbis_synthesis_blockin(&vd_, &vb_);
    ogg_int32_t** s = nullptr;
    for (int n; (n = vorbis_synthesis_pcmout(&vd_, &s)) > 0;) {
      const int ch = vi_.channels;
      for (int i = 0; i < n; ++i) {
        const int l = std::clamp(s[0][i] >> 9, -32768, 32767);
        const int r = ch > 1 ? std::clamp(s[1][i] >> 9, -32768, 32767) : l;
        pcm_.push_back(static_cast<int16_t>(l));
        pcm_.push_back(static_cast<int16_t>(r));
      }
      vorbis_synthesis_read(&vd_, n);
    }
  }

  ogg_sync_state oy_{};
  ogg_stream_state os_{};
  vorbis_info vi_{};
  vorbis_comment vc_{};
  vorbis_dsp_state vd_{};
  vorbis_block vb_{};
  bool stream_ = false;
  bool synth_ = false;
  bool bad_ = false;
  int headers_ = 0;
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
