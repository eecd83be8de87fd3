// The movie images' video decoder over libavcodec (one thread, low-delay order).

#include "platform/dsp/video_decoder_program.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/dsp/movie_audio_program.h"
#include "platform/dsp/pictures.h"

namespace dsp {
namespace {

constexpr uint16_t kInit = 0x0902, kDecode = 0x0903;
constexpr sim::Nanos kDecodeCost = 3 * sim::kMilli;
constexpr uint32_t kMaxUnit = 0x400000;  // more than any receive buffer holds
constexpr uint16_t kBadData = 1;
constexpr uint16_t kPictureP = 0, kPictureI = 1, kPictureB = 2, kNotCoded = 255;

enum class Family { kMpeg4, kH264, kDivx3, kWmv9 };

uint32_t join(uint16_t hi, uint16_t lo) { return (uint32_t{hi} << 16) | lo; }

// H.263 pictures start with the 22-bit picture start code; MPEG-4 visual with 00 00 01.
bool is_h263(const uint8_t* p, uint32_t n) { return n >= 3 && p[0] == 0 && p[1] == 0 && (p[2] & 0xFC) == 0x80; }

// Black in Cb Y0 Cr Y1.
void paint_black(uint8_t* p, size_t bytes) {
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    p[i] = 0x80;
    p[i + 1] = 0x00;
  }
}

class VideoDecoderProgram : public Program {
 public:
  VideoDecoderProgram(const IdRecord& id, Family family) : Program(id), family_(family) {
  }
  ~VideoDecoderProgram() override { close(); }

  Answer handle(Dsp& dsp, const Message& m) override {
    if (m[0] == kInit) return init(m);
    if (m[0] == kDecode) return decode(dsp, m);
    // The same image carries the movie's sound; what is neither goes to the common commands,
    // whose state (overlays, serial port registers) is this program's.
    Answer a;
    if (audio_.handle(dsp, m, &a)) return a;
    return Program::handle(dsp, m);
  }

 private:
  void close() {
    if (ctx_) avcodec_free_context(&ctx_);
    if (frame_) av_frame_free(&frame_);
    if (pkt_) av_packet_free(&pkt_);
    sws_freeContext(to_planar_);
    to_planar_ = nullptr;
    skip_ = 0;
  }

  Answer init(const Message& m) {
    close();
    coded_w_ = m[4];
    coded_h_ = m[5];
    const bool ok = coded_w_ > 0 && coded_h_ > 0 && coded_w_ <= 1024 && coded_h_ <= 1024;
    if (!ok) coded_w_ = coded_h_ = 0;
    return done(m, {5, 1, 0, 0, static_cast<uint16_t>(ok ? 0 : 1)});
  }

  // The decoder is chosen by the first unit: the MPEG-4 images also take H.263.
  bool open(const uint8_t* unit, uint32_t bytes) {
    AVCodecID id = AV_CODEC_ID_MPEG4;
    switch (family_) {
      case Family::kMpeg4: id = is_h263(unit, bytes) ? AV_CODEC_ID_H263 : AV_CODEC_ID_MPEG4; break;
      case Family::kH264: id = AV_CODEC_ID_H264; break;
      case Family::kDivx3: id = AV_CODEC_ID_MSMPEG4V3; break;
      case Family::kWmv9: id = AV_CODEC_ID_WMV3; break;
    }
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec) return false;
    ctx_ = avcodec_alloc_context3(codec);
    ctx_->thread_count = 1;
    ctx_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (family_ == Family::kDivx3 || family_ == Family::kWmv9) {
      ctx_->width = coded_w_;
      ctx_->height = coded_h_;
    }
    if (family_ == Family::kWmv9) {
      // The ARM puts the 4-byte sequence header in front of the first frame.
      if (bytes < 4) return false;
      ctx_->extradata = static_cast<uint8_t*>(av_mallocz(4 + AV_INPUT_BUFFER_PADDING_SIZE));
      std::memcpy(ctx_->extradata, unit, 4);
      ctx_->extradata_size = 4;
      skip_ = 4;
    }
    if (avcodec_open2(ctx_, codec, nullptr) < 0) {
      avcodec_free_context(&ctx_);
      return false;
    }
    frame_ = av_frame_alloc();
    pkt_ = av_packet_alloc();
    return true;
  }

  Answer decode(Dsp& dsp, const Message& m) {
    const uint32_t target = join(m[2], m[3]), unit = join(m[6], m[7]), bytes = join(m[8], m[9]);
    const uint32_t rotated = join(m[18], m[19]);
    const uint16_t layer = m[21];
    auto reply = [&](uint16_t rc, uint16_t type, uint32_t used) {
      Answer a = done(m, {14, rc, 1, 0, coded_w_, coded_h_, 0, 0, 0, type, 0,
                          static_cast<uint16_t>(used >> 16), static_cast<uint16_t>(used), 0, 0});
      a.cost = kDecodeCost;
      return a;
    };
    if (coded_w_ == 0) return reply(kBadData, kPictureP, 0);
    if (layer != 0) return reply(0, kPictureP, bytes);
    const uint8_t* src = bytes > 0 && bytes <= kMaxUnit ? dsp.sdram(unit, bytes) : nullptr;
    if (!src) return reply(kBadData, kPictureP, 0);
    if (!ctx_ && !open(src, bytes)) return reply(kBadData, kPictureP, 0);
    const uint32_t skip = std::min(skip_, bytes);
    skip_ = 0;
    // libavcodec reads a little past the end: the unit goes through a padded copy.
    input_.assign(src + skip, src + bytes);
    input_.resize(input_.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    pkt_->data = input_.data();
    pkt_->size = static_cast<int>(bytes - skip);
    if (pkt_->size == 0) return reply(0, kNotCoded, bytes);
    if (avcodec_send_packet(ctx_, pkt_) < 0) return reply(kBadData, kPictureP, bytes);
    bool got = false;
    uint16_t type = kNotCoded;
    while (avcodec_receive_frame(ctx_, frame_) == 0) {
      // Only the unit's own picture: with low delay there is at most one.
      if (frame_->decode_error_flags != 0 || (frame_->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
        av_frame_unref(frame_);
        return reply(kBadData, kPictureP, bytes);
      }
      type = frame_->pict_type == AV_PICTURE_TYPE_B ? kPictureB
             : frame_->pict_type == AV_PICTURE_TYPE_I ? kPictureI
                                                       : kPictureP;
      got = write_picture(dsp, target, rotated);
      av_frame_unref(frame_);
    }
    if (!got && type != kNotCoded) return reply(kBadData, kPictureP, bytes);
    return reply(0, type, bytes);
  }

  // The picture at the coded size, and turned clockwise: the shown part of each rotated line
  // comes after the padding, as the ARM's shifted address expects.
  bool write_picture(Dsp& dsp, uint32_t target, uint32_t rotated) {
    const int w = std::min<int>(frame_->width, coded_w_), h = std::min<int>(frame_->height, coded_h_);
    if (w <= 0 || h <= 0 || (w & 1) || (h & 1)) return false;
    const size_t frame_bytes = size_t{coded_w_} * coded_h_ * 2;
    uint8_t* out = dsp.sdram(target, static_cast<uint32_t>(frame_bytes));
    uint8_t* rot = dsp.sdram(rotated, static_cast<uint32_t>(frame_bytes));
    if (!out) return false;

    // Planar 4:2:0 of the shown size first, whatever the decoder gave: a picture that is so
    // already is used as it is.
    uint8_t* planes[3] = {frame_->data[0], frame_->data[1], frame_->data[2]};
    int strides[3] = {frame_->linesize[0], frame_->linesize[1], frame_->linesize[2]};
    if (frame_->format != AV_PIX_FMT_YUV420P || frame_->width != w || frame_->height != h) {
      yuv_.resize(static_cast<size_t>(w) * h * 3 / 2);
      planes[0] = yuv_.data();
      planes[1] = yuv_.data() + size_t(w) * h;
      planes[2] = yuv_.data() + size_t(w) * h * 5 / 4;
      strides[0] = w;
      strides[1] = strides[2] = w / 2;
      to_planar_ = sws_getCachedContext(to_planar_, frame_->width, frame_->height,
                                        static_cast<AVPixelFormat>(frame_->format), w, h, AV_PIX_FMT_YUV420P,
                                        SWS_BICUBIC, nullptr, nullptr, nullptr);
      if (!to_planar_) return false;
      sws_scale(to_planar_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    }

    // The padding beyond the shown size is black; a picture of the coded size covers it all.
    const bool whole = w == coded_w_ && h == coded_h_;
    if (!whole) paint_black(out, frame_bytes);
    pack_upright_.pack(planes, strides, w, h, out, coded_w_ * 2);
    if (!rot) return true;

    // Each plane turned clockwise: source (x, y) goes to line x, column height - 1 - y. In
    // tiles, so that neither side's lines are walked across a pixel at a time.
    turned_.resize(static_cast<size_t>(w) * h * 3 / 2);
    uint8_t* tplanes[3] = {turned_.data(), turned_.data() + size_t(w) * h, turned_.data() + size_t(w) * h * 5 / 4};
    int tstrides[3] = {h, h / 2, h / 2};
    constexpr int kTile = 16;
    for (int p = 0; p < 3; ++p) {
      const int pw = p ? w / 2 : w, ph = p ? h / 2 : h;
      for (int y0 = 0; y0 < ph; y0 += kTile) {
        for (int x0 = 0; x0 < pw; x0 += kTile) {
          const int y1 = std::min(y0 + kTile, ph), x1 = std::min(x0 + kTile, pw);
          for (int y = y0; y < y1; ++y) {
            const uint8_t* from = planes[p] + size_t(y) * strides[p];
            for (int x = x0; x < x1; ++x) tplanes[p][size_t(x) * ph + (ph - 1 - y)] = from[x];
          }
        }
      }
    }
    const int pad = coded_h_ - h;
    if (!whole) paint_black(rot, frame_bytes);
    pack_turned_.pack(tplanes, tstrides, h, w, rot + 2 * pad, coded_h_ * 2);
    return true;
  }

  Family family_;
  MovieAudio audio_;
  uint16_t coded_w_ = 0, coded_h_ = 0;
  uint32_t skip_ = 0;
  AVCodecContext* ctx_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* pkt_ = nullptr;
  SwsContext* to_planar_ = nullptr;
  pictures::Yuv420Packer pack_upright_, pack_turned_;  // one each, so neither is made anew per frame
  std::vector<uint8_t> input_;
  std::vector<uint8_t> yuv_, turned_;  // the picture as planar 4:2:0, and turned
};

}  // namespace

void register_video_decoder_program() {
  const struct {
    const char* name;
    Family family;
  } kImages[] = {
      {"MPEG4GSMAMRDEC", Family::kMpeg4}, {"MPEG4SBR", Family::kMpeg4},  {"MPEG4mp3dec", Family::kMpeg4},
      {"MPEG4ASPDEC", Family::kMpeg4},    {"H264SBR", Family::kH264},    {"DIV311dec", Family::kDivx3},
      {"WMVWMADEC", Family::kWmv9},
  };
  for (const auto& image : kImages) {
    const Family family = image.family;
    register_program(image.name, [family](const IdRecord& id) {
      return std::make_unique<VideoDecoderProgram>(id, family);
    });
  }
}

}  // namespace dsp
