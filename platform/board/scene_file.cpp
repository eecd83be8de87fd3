#include "platform/board/scene_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace board {
namespace {

// A clip is held whole in memory: a few seconds are enough for a scene.
constexpr size_t kMaxFrames = 150;

// Scales one picture to RGB24 of the asked size, with the scaling context kept in `*sws` for
// the next picture of the same sizes.
void to_rgb(SwsContext** sws, const uint8_t* const* planes, const int* strides,
            AVPixelFormat format, unsigned w, unsigned h, unsigned out_w, unsigned out_h,
            std::vector<uint8_t>* rgb) {
  *sws = sws_getCachedContext(*sws, int(w), int(h), format, int(out_w), int(out_h),
                              AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
  rgb->assign(size_t(out_w) * out_h * 3, 0);
  if (!*sws) return;
  uint8_t* dst[4] = {rgb->data(), nullptr, nullptr, nullptr};
  int dst_stride[4] = {int(out_w) * 3, 0, 0, 0};
  sws_scale(*sws, planes, strides, 0, int(h), dst, dst_stride);
}

}  // namespace

std::unique_ptr<FileScene> FileScene::open(const std::string& path, std::string* why) {
  std::unique_ptr<FileScene> scene(new FileScene());
  if (!scene->decode_all(path, why)) return nullptr;
  return scene;
}

FileScene::~FileScene() { sws_freeContext(sws_); }

bool FileScene::decode_all(const std::string& path, std::string* why) {
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) {
    *why = "cannot open " + path;
    return false;
  }
  const int stream = avformat_find_stream_info(fmt, nullptr) < 0
                         ? -1
                         : av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* codec =
      stream < 0 ? nullptr : avcodec_find_decoder(fmt->streams[stream]->codecpar->codec_id);
  AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!ctx || avcodec_parameters_to_context(ctx, fmt->streams[stream]->codecpar) < 0 ||
      avcodec_open2(ctx, codec, nullptr) < 0) {
    *why = path + " has no picture to decode";
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return false;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto take = [&] {
    while (frames_.size() < kMaxFrames && avcodec_receive_frame(ctx, frame) == 0) {
      Frame f;
      f.width = unsigned(frame->width);
      f.height = unsigned(frame->height);
      to_rgb(&sws_, frame->data, frame->linesize, AVPixelFormat(frame->format), f.width, f.height,
             f.width, f.height, &f.rgb);
      frames_.push_back(std::move(f));
    }
  };
  while (frames_.size() < kMaxFrames && av_read_frame(fmt, packet) >= 0) {
    if (packet->stream_index == stream && avcodec_send_packet(ctx, packet) >= 0) take();
    av_packet_unref(packet);
  }
  avcodec_send_packet(ctx, nullptr);
  take();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  avformat_close_input(&fmt);
  if (frames_.empty()) *why = path + " gave no picture";
  return !frames_.empty();
}

// A still picture, or a clip's frame asked again, is scaled once and then copied.
void FileScene::picture(unsigned width, unsigned height, uint64_t n, std::vector<uint8_t>* rgb) {
  const size_t index = n % frames_.size();
  if (scaled_.rgb.empty() || index != scaled_index_ || width != scaled_.width ||
      height != scaled_.height) {
    const Frame& f = frames_[index];
    const uint8_t* planes[4] = {f.rgb.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(f.width) * 3, 0, 0, 0};
    to_rgb(&sws_, planes, strides, AV_PIX_FMT_RGB24, f.width, f.height, width, height,
           &scaled_.rgb);
    scaled_.width = width;
    scaled_.height = height;
    scaled_index_ = index;
  }
  rgb->assign(scaled_.rgb.begin(), scaled_.rgb.end());
}

}  // namespace board
