// STAND-IN, replaced by the multimedia engine work (movie engine). Delete this file with
// movie.h and movie.cpp when it merges.
//
// The movie engine's file information over libavformat: container, playing time, picture size,
// bit rate and title. Files are read through the phone's file system (a custom I/O context),
// never from the host.

#include <algorithm>
#include <cstring>
#include <iterator>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "QNV5/API/qnv5.h"
#include "SysUtil/textconv.h"
#include "pending/movie.h"

namespace {

struct PhoneFile {
  t_int32 fd = -1;
  int64_t size = 0;
};

int ReadPacket(void* opaque, uint8_t* buf, int size) {
  auto* f = static_cast<PhoneFile*>(opaque);
  const t_int32 n = qnv5_read(f->fd, buf, static_cast<t_uint32>(size));
  return n > 0 ? n : AVERROR_EOF;
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
  auto* f = static_cast<PhoneFile*>(opaque);
  if (whence & AVSEEK_SIZE) return f->size;
  whence &= ~AVSEEK_FORCE;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  const off_t at = qnv5_lseek(f->fd, static_cast<off_t>(offset), whence);
  return at < 0 ? -1 : at;
}

// One opened container: the file on the phone's drive, libavformat's context over it.
class Container {
 public:
  explicit Container(const t_char* path) {
    av_log_set_level(AV_LOG_QUIET);
    file_.fd = qnv5_open(path, O_RDONLY);
    t_stat st{};
    if (file_.fd < 0 || qnv5_fstat(file_.fd, &st) != 0) return;
    file_.size = st.st_size;
    constexpr int kBuffer = 4096;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    io_ = avio_alloc_context(buffer, kBuffer, 0, &file_, ReadPacket, nullptr, Seek);
    ctx_ = avformat_alloc_context();
    if (io_ == nullptr || ctx_ == nullptr) return;
    ctx_->pb = io_;
    ctx_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&ctx_, nullptr, nullptr, nullptr) != 0) {
      ctx_ = nullptr;  // freed by the failed open
      return;
    }
    // The timings and picture sizes of some containers come only from a look at the streams.
    ok_ = avformat_find_stream_info(ctx_, nullptr) >= 0;
  }
  ~Container() {
    if (ctx_ != nullptr) avformat_close_input(&ctx_);
    if (io_ != nullptr) {
      av_freep(&io_->buffer);
      avio_context_free(&io_);
    }
    if (file_.fd >= 0) qnv5_close(file_.fd);
  }
  bool opened() const { return file_.fd >= 0; }
  AVFormatContext* ctx() const { return ok_ ? ctx_ : nullptr; }

  UINT32 DurationMs() const {
    if (ctx_->duration != AV_NOPTS_VALUE && ctx_->duration > 0) {
      return static_cast<UINT32>(av_rescale(ctx_->duration, 1000, AV_TIME_BASE));
    }
    return 0;
  }
  UINT32 Kbps() const {
    if (ctx_->bit_rate > 0) return static_cast<UINT32>(ctx_->bit_rate / 1000);
    const UINT32 ms = DurationMs();
    return ms == 0 ? 0 : static_cast<UINT32>(file_.size * 8 / ms);
  }

 private:
  PhoneFile file_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* ctx_ = nullptr;
  bool ok_ = false;
};

VEI_FILE_FORMAT FormatOf(const AVInputFormat* f) {
  if (f == nullptr || f->name == nullptr) return VEI_UNKNOWN_FILE;
  if (std::strstr(f->name, "mp4") != nullptr) return VEI_MP4_FILE;  // "mov,mp4,m4a,3gp,3g2,mj2"
  if (std::strcmp(f->name, "asf") == 0) return VEI_ASF_FILE;
  if (std::strcmp(f->name, "avi") == 0) return VEI_AVI_FILE;
  return VEI_UNKNOWN_FILE;
}

}  // namespace

e_VEI_ErrCode VEI_GetFileInfo(const t_char* path, UINT32, BOOL, FILE_TYPE, VEI_File_INFO* info) {
  std::memset(info, 0, sizeof *info);
  Container c(path);
  if (!c.opened()) return VEI_ERR_OPEN;
  AVFormatContext* ctx = c.ctx();
  if (ctx == nullptr || FormatOf(ctx->iformat) == VEI_UNKNOWN_FILE) return VEI_ERR_FORMAT;
  info->FileFormat = FormatOf(ctx->iformat);
  info->TimeDuration = c.DurationMs();
  info->Bitrate = c.Kbps();
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVCodecParameters* p = ctx->streams[i]->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && !(ctx->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      info->Width = static_cast<UINT16>(std::clamp(p->width, 0, 0xFFFF));
      info->Height = static_cast<UINT16>(std::clamp(p->height, 0, 0xFFFF));
      break;
    }
  }
  if (const AVDictionaryEntry* t = av_dict_get(ctx->metadata, "title", nullptr, 0); t != nullptr && t->value[0] != 0) {
    UTF8toUCS2(info->MovTitleText, static_cast<int>(std::size(info->MovTitleText)), t->value);
    info->MovTitle = info->MovTitleText;
  }
  return VEI_ERR_NONE;
}

bool pending::ContainerTiming(const t_char* path, UINT32* duration_ms, UINT32* kbps) {
  Container c(path);
  if (c.ctx() == nullptr) return false;
  *duration_ms = c.DurationMs();
  *kbps = c.Kbps();
  return true;
}
