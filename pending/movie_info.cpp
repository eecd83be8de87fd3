// STAND-IN, replaced by the movie engine's container parsers and file-information readers.
// Delete this file with movie.h and movie.cpp when they merge.
//
// A container's streams, playing time, picture size, bit rate and title over libavformat. The
// bytes come through the movie file layer's handle (so a modem-side file reads as a local
// one), or, for ContainerTiming, straight through the phone's file system.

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
#include "VOZarod/src/movf.h"
#include "pending/movie.h"

namespace {

// Where the bytes come from: the file layer's handle, or a descriptor of the file system.
struct Source {
  INT32 fid = -1;
  bool layer = true;
  int64_t size = 0;
  int64_t pos = 0;
};

int ReadPacket(void* opaque, uint8_t* buf, int size) {
  auto* s = static_cast<Source*>(opaque);
  if (!s->layer) {
    const t_int32 n = qnv5_read(s->fid, buf, static_cast<t_uint32>(size));
    return n > 0 ? n : AVERROR_EOF;
  }
  const int64_t left = s->size - s->pos;
  if (left <= 0) return AVERROR_EOF;
  const UINT32 n = static_cast<UINT32>(std::min<int64_t>(left, size));
  if (MOVF_read(s->fid, buf, n, FALSE, MOVF_VIDEO) != static_cast<INT32>(n)) return AVERROR_EOF;
  s->pos += n;
  return static_cast<int>(n);
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
  auto* s = static_cast<Source*>(opaque);
  if (whence & AVSEEK_SIZE) return s->size;
  whence &= ~AVSEEK_FORCE;
  int64_t to = offset;
  if (whence == SEEK_CUR) to = s->pos + offset;
  if (whence == SEEK_END) to = s->size + offset;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  if (to < 0 || to > s->size || to > INT32_MAX) return -1;
  if (!s->layer) {
    if (qnv5_lseek(s->fid, static_cast<off_t>(to), SEEK_SET) < 0) return -1;
  } else if (MOVF_seek(s->fid, static_cast<INT32>(to), 0, FALSE, MOVF_VIDEO) != 0) {
    return -1;
  }
  s->pos = to;
  return to;
}

// One opened container over a source.
class Container {
 public:
  explicit Container(const Source& source) : src_(source) {
    av_log_set_level(AV_LOG_QUIET);
    constexpr int kBuffer = 4096;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    io_ = avio_alloc_context(buffer, kBuffer, 0, &src_, ReadPacket, nullptr, Seek);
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
  }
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
    return ms == 0 ? 0 : static_cast<UINT32>(src_.size * 8 / ms);
  }

 private:
  Source src_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* ctx_ = nullptr;
  bool ok_ = false;
};

Source LayerSource(INT32 fid) {
  Source s;
  s.fid = fid;
  s.size = static_cast<UINT32>(MOVF_getFileSize(fid, Mov.fsize));
  MOVF_seek(fid, 0, 0, FALSE, MOVF_VIDEO);
  return s;
}

UINT32 VideoTypeOf(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_H263: return 10;
    case AV_CODEC_ID_MPEG4: return 20;
    case AV_CODEC_ID_H264: return 30;
    case AV_CODEC_ID_MSMPEG4V3: return 40;
    default: return 50;
  }
}

UINT32 AudioTypeOf(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_AAC: return 2;
    case AV_CODEC_ID_MP3: return 32;
    case AV_CODEC_ID_AMR_NB: return 53;
    case AV_CODEC_ID_AMR_WB: return 54;
    case AV_CODEC_ID_VORBIS: return 55;
    case AV_CODEC_ID_AC3: return 59;
    default: return 0;
  }
}

UNICHAR gTitle[256];

e_MOVReturnFlag FileInfo(INT32 fid, MOV_File_INFO_t* info) {
  Container c(LayerSource(fid));
  AVFormatContext* ctx = c.ctx();
  if (ctx == nullptr) return MOV_RET_FILE_BROKEN;
  info->TimeDuration = c.DurationMs();
  info->Bitrate = c.Kbps();
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVStream* st = ctx->streams[i];
    const AVCodecParameters* p = st->codecpar;
    const UINT32 ms = st->duration > 0 ? static_cast<UINT32>(av_rescale_q(st->duration, st->time_base, {1, 1000}))
                                       : info->TimeDuration;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
        info->Vid_Type == 0) {
      info->Width = static_cast<UINT32>(std::max(p->width, 0));
      info->Height = static_cast<UINT32>(std::max(p->height, 0));
      info->Vid_Type = VideoTypeOf(p->codec_id);
      info->Vid_Duration = ms;
    } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && info->Aud_Type == 0) {
      info->Aud_Type = AudioTypeOf(p->codec_id);
      info->Aud_Duration = ms;
    }
  }
  if (const AVDictionaryEntry* t = av_dict_get(ctx->metadata, "title", nullptr, 0); t != nullptr && t->value[0] != 0) {
    UTF8toUCS2(gTitle, static_cast<int>(std::size(gTitle)), t->value);
    info->MovTitle = gTitle;
  }
  return MOV_RET_OK;
}

}  // namespace

e_MOVReturnFlag Mp4_get_fileinfo(INT32 fid, MOV_File_INFO_t* info) { return FileInfo(fid, info); }
e_MOVReturnFlag Asf_get_fileinfo(INT32 fid, MOV_File_INFO_t* info) { return FileInfo(fid, info); }
e_MOVReturnFlag Avi_get_fileinfo(INT32 fid, MOV_File_INFO_t* info) { return FileInfo(fid, info); }

bool pending::ContainerStreams(INT32 fid, UINT8* stream_mode, UINT32* duration_ms) {
  Container c(LayerSource(fid));
  AVFormatContext* ctx = c.ctx();
  if (ctx == nullptr) return false;
  *stream_mode = 0;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVStream* st = ctx->streams[i];
    switch (st->codecpar->codec_type) {
      case AVMEDIA_TYPE_VIDEO:
        if (!(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) *stream_mode |= STREAM_VIDEO;
        break;
      case AVMEDIA_TYPE_AUDIO: *stream_mode |= STREAM_AUDIO; break;
      case AVMEDIA_TYPE_SUBTITLE: *stream_mode |= STREAM_TEXT; break;
      default: break;
    }
  }
  *duration_ms = c.DurationMs();
  return true;
}

bool pending::ContainerTiming(const t_char* path, UINT32* duration_ms, UINT32* kbps) {
  Source s;
  s.layer = false;
  s.fid = qnv5_open(path, O_RDONLY);
  t_stat st{};
  if (s.fid < 0) return false;
  if (qnv5_fstat(s.fid, &st) != 0) {
    qnv5_close(s.fid);
    return false;
  }
  s.size = st.st_size;
  bool ok = false;
  {
    Container c(s);
    if (c.ctx() != nullptr) {
      *duration_ms = c.DurationMs();
      *kbps = c.Kbps();
      ok = true;
    }
  }
  qnv5_close(s.fid);
  return ok;
}
