// The kit's libavcodec decoder: packets in, interleaved 16-bit stereo out.

#include "platform/audiokit/lavc_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace audiokit {

namespace {

// One sample of channel `c` at index `i` as a float in [-1, 1].
float SampleAt(const AVFrame* f, int c, int i) {
  const int ch = f->ch_layout.nb_channels;
  switch (f->format) {
    case AV_SAMPLE_FMT_FLTP: return reinterpret_cast<const float*>(f->extended_data[c])[i];
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(f->extended_data[0])[i * ch + c];
    case AV_SAMPLE_FMT_S16P: return reinterpret_cast<const int16_t*>(f->extended_data[c])[i] / 32768.0f;
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(f->extended_data[0])[i * ch + c] / 32768.0f;
    case AV_SAMPLE_FMT_S32P: return static_cast<float>(reinterpret_cast<const int32_t*>(f->extended_data[c])[i] / 2147483648.0);
    case AV_SAMPLE_FMT_S32:
      return static_cast<float>(reinterpret_cast<const int32_t*>(f->extended_data[0])[i * ch + c] / 2147483648.0);
    default: return 0.0f;
  }
}

int16_t ToS16(float v) {
  const float s = std::nearbyint(v * 32768.0f);
  return static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
}

// The place of `channel` in a native-order layout, or -1.
int IndexOf(const AVChannelLayout& l, uint64_t channel) {
  if (l.order != AV_CHANNEL_ORDER_NATIVE || (l.u.mask & channel) == 0) return -1;
  return __builtin_popcountll(l.u.mask & (channel - 1));
}

}  // namespace

LavcDecoder::~LavcDecoder() {
  if (frame_ != nullptr) av_frame_free(&frame_);
  if (pkt_ != nullptr) av_packet_free(&pkt_);
  if (ctx_ != nullptr) avcodec_free_context(&ctx_);
}

bool LavcDecoder::Open(const LavcSetup& s) {
  // A damaged stream is the caller's to judge: libavcodec's own complaints stay quiet.
  av_log_set_level(AV_LOG_QUIET);
  const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(s.codec_id));
  if (codec == nullptr) return false;
  ctx_ = avcodec_alloc_context3(codec);
  pkt_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (ctx_ == nullptr || pkt_ == nullptr || frame_ == nullptr) return false;
  ctx_->sample_rate = s.sample_rate;
  if (s.channels > 0) av_channel_layout_default(&ctx_->ch_layout, s.channels);
  ctx_->block_align = s.block_align;
  ctx_->bit_rate = s.bit_rate;
  ctx_->thread_count = 1;
  if (!s.extradata.empty()) {
    ctx_->extradata = static_cast<uint8_t*>(av_malloc(s.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (ctx_->extradata == nullptr) return false;
    std::memset(ctx_->extradata, 0, s.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(ctx_->extradata, s.extradata.data(), s.extradata.size());
    ctx_->extradata_size = static_cast<int>(s.extradata.size());
  }
  return avcodec_open2(ctx_, codec, nullptr) == 0;
}

bool LavcDecoder::Decode(const uint8_t* data, size_t size) {
  if (ctx_ == nullptr || data == nullptr || size == 0) return false;
  // libavcodec reads a little past a packet's end: the packet is copied into padded memory.
  std::vector<uint8_t> padded(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  std::memcpy(padded.data(), data, size);
  pkt_->data = padded.data();
  pkt_->size = static_cast<int>(size);
  const int sent = avcodec_send_packet(ctx_, pkt_);
  pkt_->data = nullptr;
  pkt_->size = 0;
  bool any = false;
  while (avcodec_receive_frame(ctx_, frame_) == 0) {
    Append(frame_);
    any = true;
  }
  return sent == 0 && any;
}

void LavcDecoder::Append(const AVFrame* f) {
  const int ch = f->ch_layout.nb_channels;
  if (ch <= 0 || f->nb_samples <= 0) return;
  rate_ = f->sample_rate;
  channels_ = ch;
  const int n = f->nb_samples;
  if (ch <= 2) {
    for (int i = 0; i < n; ++i) {
      pending_.push_back(ToS16(SampleAt(f, 0, i)));
      pending_.push_back(ToS16(SampleAt(f, ch > 1 ? 1 : 0, i)));
    }
    return;
  }
  // More than two: the front pair with the centre and the surrounds mixed in at -3 dB, scaled
  // so that the sum cannot overflow.
  const AVChannelLayout& l = f->ch_layout;
  int fl = IndexOf(l, AV_CH_FRONT_LEFT), fr = IndexOf(l, AV_CH_FRONT_RIGHT), fc = IndexOf(l, AV_CH_FRONT_CENTER);
  int sl = IndexOf(l, AV_CH_SIDE_LEFT), sr = IndexOf(l, AV_CH_SIDE_RIGHT);
  if (sl < 0) sl = IndexOf(l, AV_CH_BACK_LEFT);
  if (sr < 0) sr = IndexOf(l, AV_CH_BACK_RIGHT);
  if (fl < 0 || fr < 0) {
    fl = 0;
    fr = 1;
  }
  const float k = 0.70710678f;
  const float norm = 1.0f / (1.0f + (fc >= 0 ? k : 0.0f) + (sl >= 0 ? k : 0.0f));
  for (int i = 0; i < n; ++i) {
    const float c = fc >= 0 ? k * SampleAt(f, fc, i) : 0.0f;
    const float left = SampleAt(f, fl, i) + c + (sl >= 0 ? k * SampleAt(f, sl, i) : 0.0f);
    const float right = SampleAt(f, fr, i) + c + (sr >= 0 ? k * SampleAt(f, sr, i) : 0.0f);
    pending_.push_back(ToS16(left * norm));
    pending_.push_back(ToS16(right * norm));
  }
}

size_t LavcDecoder::Take(int16_t* out, size_t pairs) {
  const size_t n = std::min(pairs, PendingPairs());
  std::copy_n(pending_.begin(), 2 * n, out);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(2 * n));
  return n;
}

int64_t LavcDecoder::bit_rate() const { return ctx_ != nullptr ? ctx_->bit_rate : 0; }

}  // namespace audiokit
