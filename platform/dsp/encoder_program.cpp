// The camcorder's encoder program "MPEG4GSMAMRENC": video frames encoded as MPEG-4 simple
// profile or H.263 (libavcodec, one thread), and audio encoded as AMR (opencore-amrnb), AAC
// (libavcodec, ADTS) or kept as PCM into the ARM's two ping-pong buffers.
//
//   0x0900 video set-up {capture w, h, stream w, h, resync, time resolution, standard (0 MPEG-4,
//          1 H.263), rotate, channel, reserved, max frame 32, vbv 32, vbv target}
//          -> {length, 3 version words, return code}
//   0x0901 one frame {reconstruction 32, reference 32, capture 32 (4:2:2 Cb Y0 Cr Y1), time
//          32, output 32, max size, kbit/s, 2 x frame rate, min quality, max quality, picture
//          type (1 intra), ...} -> {length, return code, complete, size 32}
//   0x0911 audio start {codec, large buffers, buffer 1 32, buffer 2 32, words 32, scratch 32,
//          scratch size 32, kbit/s, rate, channels, AMR mode, ADTS, reserved, VAD, port}
//   0x0912 audio stop -> {length, sequence 32, words in the partial buffer 32}
//
// The quality bounds are the encoder's quantiser bounds: 0x5000 and above allow quantiser 2,
// each 0x180 less one step coarser, so a higher quality value means a finer quantiser.
// Bit rate is libavcodec's to keep at the rate the frame names, within those bounds.
//
// Audio comes from the serial port's receive side, what the microphone hears (the board's test
// tone, 1 kHz at a quarter of full scale, unless the board connects another). Each full buffer is
// announced with 0x0951 {length, sequence 32}; odd sequence numbers fill buffer 1, even ones
// buffer 2. AMR frames take 32 words, one byte in the low half of each.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#include <opencore-amrnb/interf_enc.h>

#include "platform/dsp/dsp.h"
#include "platform/dsp/encoder_program.h"
#include "platform/port/byte_io.h"

namespace dsp {
namespace {

constexpr uint16_t kVideoInit = 0x0900, kVideoEncode = 0x0901;
constexpr uint16_t kAudioStart = 0x0911, kAudioStop = 0x0912;
constexpr uint16_t kTakeAudio = 0x0951;
constexpr uint16_t kAmr = 11, kAac = 10, kPcm = 6;

constexpr int kRate = 8000;
constexpr int kSamplesPerTick = 160;  // 20 ms
constexpr sim::Nanos kTick = 20 * sim::kMilli;
constexpr sim::Nanos kFrameCost = 4 * sim::kMilli;

uint32_t join(uint16_t hi, uint16_t lo) { return (uint32_t{hi} << 16) | lo; }

// The clip writer keeps the first frame's 18 leading bytes, the video object and layer headers,
// for the file's decoder configuration. libavcodec names the layer's version and priority,
// which simple profile leaves out; without them its layer header is 14 bytes. The header's
// bits are copied without those 7 (and the flag that announces them), then stuffed to a byte.
void ShortenLayerHeader(std::vector<uint8_t>& frame) {
  static const uint8_t kHead[8] = {0, 0, 1, 0x00, 0, 0, 1, 0x20};
  if (frame.size() < 12 || std::memcmp(frame.data(), kHead, 8) != 0) return;
  size_t end = 8;
  while (end + 3 <= frame.size() && !(frame[end] == 0 && frame[end + 1] == 0 && frame[end + 2] == 1)) ++end;
  if (end + 3 > frame.size()) return;
  auto bit = [&](size_t i) { return (frame[8 + i / 8] >> (7 - i % 8)) & 1; };
  const size_t bits = (end - 8) * 8;
  if (bits < 24 || bit(9) == 0) return;
  size_t payload = bits;  // the stuffing is a 0 and then ones
  while (payload > 0 && bit(payload - 1) == 1) --payload;
  if (payload == 0) return;
  --payload;
  std::vector<int> out;
  for (size_t i = 0; i < 9; ++i) out.push_back(bit(i));
  out.push_back(0);
  for (size_t i = 17; i < payload; ++i) out.push_back(bit(i));
  out.push_back(0);
  while (out.size() % 8) out.push_back(1);
  std::vector<uint8_t> header(out.size() / 8, 0);
  for (size_t i = 0; i < out.size(); ++i) header[i / 8] |= static_cast<uint8_t>(out[i] << (7 - i % 8));
  std::vector<uint8_t> result(frame.begin(), frame.begin() + 8);
  result.insert(result.end(), header.begin(), header.end());
  result.insert(result.end(), frame.begin() + static_cast<long>(end), frame.end());
  frame.swap(result);
}

// Quality bounds, as the ARM's rate control moves them: 0x5000 and above allow the finest
// quantiser 2, each 0x180 below one step coarser, down to 31.
int quantiser(int16_t quality) { return std::clamp(2 + (0x5000 - quality) / 0x180, 2, 31); }

class EncoderProgram : public Program {
 public:
  using Program::Program;
  ~EncoderProgram() override {
    stop_audio();
    close_video();
    if (amr_) Encoder_Interface_exit(amr_);
    if (aac_) avcodec_free_context(&aac_);
  }

  Answer handle(Dsp& dsp, const Message& m) override {
    switch (m[0]) {
      case kVideoInit: return video_init(m);
      case kVideoEncode: return video_encode(dsp, m);
      case kAudioStart: return audio_start(dsp, m);
      case kAudioStop: return audio_stop(m);
      default: return Program::handle(dsp, m);
    }
  }

 private:
  // ---- Video ----

  Answer video_init(const Message& m) {
    close_video();
    width_ = m[4];
    height_ = m[5];
    h263_ = m[8] == 1;
    frames_ = 0;
    const bool ok = width_ > 0 && height_ > 0 && width_ % 2 == 0 && height_ % 2 == 0;
    return done(m, {5, 1, 0, 0, static_cast<uint16_t>(ok ? 0 : 1)});
  }

  void close_video() {
    if (enc_) avcodec_free_context(&enc_);
    if (frame_) av_frame_free(&frame_);
    if (pkt_) av_packet_free(&pkt_);
    if (sws_) sws_freeContext(sws_);
    sws_ = nullptr;
  }

  // Opened at the first frame, which names the frame rate.
  bool open_video(int fps, int kbps) {
    const bool standard_h263 = (width_ == 128 && height_ == 96) || (width_ == 176 && height_ == 144) ||
                               (width_ == 352 && height_ == 288);
    const AVCodec* codec = avcodec_find_encoder(
        !h263_ ? AV_CODEC_ID_MPEG4 : standard_h263 ? AV_CODEC_ID_H263 : AV_CODEC_ID_H263P);
    if (!codec) return false;
    enc_ = avcodec_alloc_context3(codec);
    enc_->width = width_;
    enc_->height = height_;
    enc_->pix_fmt = AV_PIX_FMT_YUV420P;
    enc_->time_base = AVRational{1, std::max(fps, 1)};
    enc_->framerate = AVRational{std::max(fps, 1), 1};
    enc_->bit_rate = int64_t{kbps} * 1024;
    enc_->rc_buffer_size = static_cast<int>(enc_->bit_rate);
    enc_->rc_max_rate = enc_->bit_rate * 3 / 2;
    enc_->gop_size = 600;  // the ARM decides the intra frames
    enc_->max_b_frames = 0;
    enc_->thread_count = 1;
    enc_->color_range = AVCOL_RANGE_MPEG;
    if (!h263_) {
      // The layer headers once, at the first frame, with no sequence header and no user data.
      enc_->strict_std_compliance = FF_COMPLIANCE_VERY_STRICT;
      enc_->flags |= AV_CODEC_FLAG_BITEXACT;
    }
    if (avcodec_open2(enc_, codec, nullptr) < 0) {
      avcodec_free_context(&enc_);
      return false;
    }
    frame_ = av_frame_alloc();
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = width_;
    frame_->height = height_;
    av_frame_get_buffer(frame_, 0);
    pkt_ = av_packet_alloc();
    sws_ = sws_getContext(width_, height_, AV_PIX_FMT_UYVY422, width_, height_, AV_PIX_FMT_YUV420P,
                          SWS_BILINEAR, nullptr, nullptr, nullptr);
    // Our pictures are full range (JFIF); the stream is studio range.
    const int* coefs = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(sws_, coefs, 1, coefs, 0, 0, 1 << 16, 1 << 16);
    return true;
  }

  Answer video_encode(Dsp& dsp, const Message& m) {
    auto reply = [&](uint16_t rc, uint32_t size) {
      Answer a = done(m, {4, rc, 1, static_cast<uint16_t>(size >> 16), static_cast<uint16_t>(size)});
      a.cost = kFrameCost;
      return a;
    };
    const uint32_t capture = join(m[6], m[7]), out = join(m[10], m[11]);
    const int kbps = m[13], fps = m[14] / 2;
    const int16_t min_q = static_cast<int16_t>(m[15]), max_q = static_cast<int16_t>(m[16]);
    if (width_ == 0) return reply(1, 0);
    if (!enc_ && !open_video(fps, kbps)) return reply(1, 0);
    const uint8_t* src = dsp.sdram(capture, uint32_t(width_) * height_ * 2);
    if (!src) return reply(1, 0);
    const uint8_t* planes[1] = {src};
    const int strides[1] = {width_ * 2};
    av_frame_make_writable(frame_);
    sws_scale(sws_, planes, strides, 0, height_, frame_->data, frame_->linesize);
    int qmin = quantiser(max_q), qmax = quantiser(min_q);
    if (qmin > qmax) std::swap(qmin, qmax);
    enc_->qmin = qmin;
    enc_->qmax = qmax;
    frame_->pts = frames_++;
    frame_->pict_type = m[17] == 1 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(enc_, frame_) < 0) return reply(1, 0);
    uint32_t size = 0;
    while (avcodec_receive_packet(enc_, pkt_) == 0) {
      std::vector<uint8_t> bytes(pkt_->data, pkt_->data + pkt_->size);
      av_packet_unref(pkt_);
      if (!h263_) ShortenLayerHeader(bytes);
      uint8_t* dst = dsp.sdram(out + size, static_cast<uint32_t>(bytes.size()));
      if (dst) std::memcpy(dst, bytes.data(), bytes.size());
      size += dst ? static_cast<uint32_t>(bytes.size()) : 0;
    }
    return reply(0, size);
  }

  // ---- Audio ----

  Answer audio_start(Dsp& dsp, const Message& m) {
    stop_audio();
    dsp_ = &dsp;
    codec_ = m[2];
    buf_[0] = join(m[4], m[5]);
    buf_[1] = join(m[6], m[7]);
    words_ = join(m[8], m[9]);
    seq_ = 0;
    fill_.clear();
    samples_.clear();
    if (codec_ == kAmr) {
      if (!amr_) amr_ = Encoder_Interface_init(0);
      amr_mode_ = std::min<int>(m[17], 7);
    } else if (codec_ == kAac && !aac_) {
      open_aac(join(0, m[14]) * 1000);
    }
    const bool ok = words_ > 0 && words_ <= 0x10000 && (codec_ == kAmr || codec_ == kPcm ||
                                                        (codec_ == kAac && aac_));
    if (ok) tick_ = dsp.events().schedule_in(kTick, [this] { tick(); });
    return done(m, {7, static_cast<uint16_t>(ok ? 0 : 1), 0, 0, 0, 0, 0, 0});
  }

  Answer audio_stop(const Message& m) {
    stop_audio();
    const uint32_t partial = static_cast<uint32_t>(fill_.size());
    return done(m, {4, static_cast<uint16_t>(seq_ >> 16), static_cast<uint16_t>(seq_),
                    static_cast<uint16_t>(partial >> 16), static_cast<uint16_t>(partial)});
  }

  void stop_audio() {
    if (tick_ && dsp_) dsp_->events().cancel(tick_);
    tick_ = 0;
  }

  void open_aac(int bit_rate) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return;
    aac_ = avcodec_alloc_context3(codec);
    aac_->sample_rate = kRate;
    aac_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&aac_->ch_layout, 1);
    aac_->bit_rate = bit_rate > 0 ? bit_rate : 32000;
    aac_->thread_count = 1;
    if (avcodec_open2(aac_, codec, nullptr) < 0) avcodec_free_context(&aac_);
  }

  // Twenty milliseconds of what the port received.
  void tick() {
    tick_ = dsp_->events().schedule_in(kTick, [this] { tick(); });
    int16_t heard[2 * kSamplesPerTick];
    dsp_->audio_port().receive(heard, kSamplesPerTick, kRate);
    for (int i = 0; i < kSamplesPerTick; ++i) samples_.push_back(heard[2 * i]);
    if (codec_ == kAmr) {
      uint8_t frame[64];
      const int n = Encoder_Interface_Encode(amr_, static_cast<Mode>(amr_mode_), samples_.data(), frame, 0);
      // One frame per 32 words, padded: the ARM takes whole 32-word frames.
      for (int i = 0; i < 32; ++i) fill_.push_back(i < n ? frame[i] : 0);
      samples_.clear();
    } else if (codec_ == kPcm) {
      for (int16_t s : samples_) fill_.push_back(static_cast<uint16_t>(s));
      samples_.clear();
    } else {
      encode_aac();
    }
    while (fill_.size() >= words_) post_block();
  }

  void encode_aac() {
    const int n = aac_->frame_size;
    while (static_cast<int>(samples_.size()) >= n) {
      AVFrame* f = av_frame_alloc();
      f->nb_samples = n;
      f->format = AV_SAMPLE_FMT_FLTP;
      av_channel_layout_default(&f->ch_layout, 1);
      av_frame_get_buffer(f, 0);
      float* d = reinterpret_cast<float*>(f->data[0]);
      for (int i = 0; i < n; ++i) d[i] = samples_[size_t(i)] / 32768.0f;
      samples_.erase(samples_.begin(), samples_.begin() + n);
      f->pts = aac_pts_;
      aac_pts_ += n;
      avcodec_send_frame(aac_, f);
      av_frame_free(&f);
      AVPacket* p = av_packet_alloc();
      while (avcodec_receive_packet(aac_, p) == 0) {
        // ADTS: the stream stands alone in the recording.
        const int len = p->size + 7;
        const uint8_t h[7] = {0xFF, 0xF1, static_cast<uint8_t>((1 << 6) | (11 << 2)),
                              static_cast<uint8_t>((1 << 6) | (len >> 11)),
                              static_cast<uint8_t>(len >> 3), static_cast<uint8_t>((len & 7) << 5 | 0x1F),
                              0xFC};
        bytes_.insert(bytes_.end(), h, h + 7);
        bytes_.insert(bytes_.end(), p->data, p->data + p->size);
        av_packet_unref(p);
      }
      av_packet_free(&p);
      while (bytes_.size() >= 2) {
        fill_.push_back(byteio::le16(bytes_.data()));
        bytes_.erase(bytes_.begin(), bytes_.begin() + 2);
      }
    }
  }

  void post_block() {
    ++seq_;
    const uint32_t at = buf_[(seq_ & 1) ? 0 : 1];
    uint8_t* dst = dsp_->sdram(at, words_ * 2);
    if (dst) {
      for (uint32_t i = 0; i < words_; ++i) byteio::put_le16(dst + 2 * i, fill_[i]);
    }
    fill_.erase(fill_.begin(), fill_.begin() + words_);
    dsp_->post_request({kTakeAudio, 4, static_cast<uint16_t>(seq_ >> 16), static_cast<uint16_t>(seq_)});
  }

  // Video
  int width_ = 0, height_ = 0;
  bool h263_ = false;
  int64_t frames_ = 0;
  AVCodecContext* enc_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* pkt_ = nullptr;
  SwsContext* sws_ = nullptr;
  // Audio
  Dsp* dsp_ = nullptr;
  sim::EventId tick_ = 0;
  uint16_t codec_ = 0;
  uint32_t buf_[2] = {0, 0};
  uint32_t words_ = 0, seq_ = 0;
  std::vector<uint16_t> fill_;
  std::vector<int16_t> samples_;
  std::vector<uint8_t> bytes_;
  void* amr_ = nullptr;
  int amr_mode_ = 7;
  AVCodecContext* aac_ = nullptr;
  int64_t aac_pts_ = 0;
};

}  // namespace

void register_encoder_program() {
  register_program("MPEG4GSMAMRENC",
                   [](const IdRecord& id) { return std::make_unique<EncoderProgram>(id); });
}

}  // namespace dsp
