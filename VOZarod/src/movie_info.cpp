// A movie file's information through the engine's own parsers: the MP4 movie box, the ASF
// header section and the AVI hdrl list. The bit rate is the file's average (size over playing
// time), the one figure every container gives alike.

#include "VOZarod/src/movie_info.h"

#include <cstring>
#include <new>

#include "VOZarod/AsfParser/asfparser.h"
#include "VOZarod/Aviparser/aviparser.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/avi_playmgr.h"
#include "VOZarod/src/h264.h"
#include "VOZarod/src/movf.h"
#include "VOZarod/src/mpeg4_header.h"
#include "base/superpage.h"
#include "SysUtil/byte_stream.h"

namespace {

constexpr const char* kSource = "VOZarod\\src\\movie_info";

UINT32 ToU32(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<UINT32>(v);
}

// ms of `duration` units of `scale` per second, in single precision as the players show it.
UINT32 Ms(UINT32 duration, UINT32 scale) {
  return scale == 0 ? 0 : ToU32(static_cast<float>(duration) / static_cast<float>(scale) * 1000.0f);
}

UINT32 FileSize(INT32 fid) {
  const INT32 size = MOVF_getFileSize(fid, Mov.fsize);
  return size > 0 ? static_cast<UINT32>(size) : 0;
}

// kbit/s: bytes × 8 over ms.
UINT32 AverageKbps(UINT32 bytes, UINT32 ms) { return ms == 0 ? 0 : static_cast<UINT32>(UINT64{bytes} * 8 / ms); }

void Clear(MOV_File_INFO_t* f) {
  const VEI_FILE_FORMAT format = f->FileFormat;
  std::memset(f, 0, sizeof *f);
  f->FileFormat = format;
}

UINT32 Round16(UINT32 v) { return (v + 15) & ~15u; }

// The H.263 picture size of the source format in a picture header, 0 × 0 when it has none.
void H263Size(const UINT8* frame, UINT32 size, UINT32* w, UINT32* h) {
  if (size >= 5 && frame[0] == 0 && frame[1] == 0 && (frame[2] & 0xFC) == 0x80) {
    const UINT8 format = (frame[4] >> 2) & 7;
    if (format != 7 && get_h263sourceformat() == 0) set_h263sourceformat(format);
  }
  static const UINT32 kSizes[][2] = {{0, 0}, {128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
  const UINT8 f = get_h263sourceformat();
  *w = f < 6 ? kSizes[f][0] : 0;
  *h = f < 6 ? kSizes[f][1] : 0;
}

// The movie box's offset and size from the top-level walk; 0 found, 2 a read error, 10 none.
e_MOVReturnFlag FindMoov(INT32 fid, UINT32 file_size, UINT32* at, UINT32* size) {
  for (UINT32 offset = 0;;) {
    if (file_size < 8 || offset > file_size - 8) break;
    UINT8 head[8];
    const INT32 seek = MOVF_seek(fid, static_cast<INT32>(offset), 0, FALSE, MOVF_VIDEO);
    MOVLOG(KMPEG, "<<LOC_MP4INFO>> File seek req:(%d), res:(%d)\n", static_cast<int>(offset), static_cast<int>(seek));
    if (seek != 0 || MOVF_read(fid, head, 8, FALSE, MOVF_VIDEO) != 8) return MOV_RET_FILE_READERR;
    const UINT32 box = bytes::Be32(head);
    if (std::memcmp(head + 4, "moov", 4) == 0) {
      *at = offset;
      *size = box;
      return MOV_RET_OK;
    }
    if (box < 8 || box > file_size - offset) break;
    offset += box;
  }
  MOVLOG(KMPEG, "<<LOC_MP4INFO>>file broken %s(%d)\n", kSource, __LINE__);
  return MOV_RET_FILE_BROKEN;
}

// Whether a layer's video object is of a profile the decoder plays; -1 when it cannot be read.
int ProfileSupported(int layer, Vo* vo) {
  if (GetVoInfo(layer, vo) != 0) return -1;
  const UINT8 top = vo->profile_and_level_indication >> 4;
  return top == 0x0 || top == 0xF ? 1 : 0;
}

e_MOVReturnFlag Mp4Info(INT32 fid, MOV_File_INFO_t* f, UINT8* moov, UINT32 file_size) {
  audioType = 0;
  mp4_Clear_videoType();
  init_h264_config();
  clear_h263sourceformat();
  TheSuperPage.streamMode = 0;
  if (mp4parser_main(moov, Mov.MP4.g_u32MoovSize) < 0) {
    MOVLOG(KMPEG, "<<LOC_MP4INFO>>Header parsing failed !!\n");
    return MOV_RET_FILE_BROKEN;
  }
  MOVLOG(KMPEG, "<<LOC_MP4INFO>>File Infomation setting\n");
  UINT32 w = 0, h = 0;
  const bool video = (TheSuperPage.streamMode & STREAM_VIDEO) != 0;
  if (video) {
    tAUHeader au{};
    get_Mp4FirstIFrame(MEDIA_VIDEO, &au);
    if (au.u32Size == 0) return MOV_RET_FILESIZEOVER;
    if (au.pData > file_size || au.u32Size > file_size - au.pData) {
      MOVLOG(KMPEG, "<<LOC_MP4INFO>> File size over! Terminate Video-Decoding -->%s(%d)\n", kSource, __LINE__);
      return MOV_RET_FILE_BROKEN;
    }
    // Only an H.263 picture header is read for its size; the rest of the frame is not needed.
    UINT8 head[16];
    const UINT32 n = au.u32Size < sizeof head ? au.u32Size : sizeof head;
    const INT32 seek = MOVF_seek(fid, static_cast<INT32>(au.pData), 0, FALSE, MOVF_VIDEO);
    MOVLOG(KMPEG, "<<LOC_MP4INFO>> MovPtr.AU_DumpBuff File seek req:(%d), res:(%d)\n", static_cast<int>(au.pData),
           static_cast<int>(seek));
    if (seek != 0 || MOVF_read(fid, head, n, FALSE, MOVF_VIDEO) != static_cast<INT32>(n)) {
      return MOV_RET_FILE_READERR;
    }
    switch (mp4_Get_videoType()) {
      case 20: {
        MOVLOG(KMPEG, "<<LOC_MP4INFO>> Profile checking \n");
        Vo vo{};
        const int base = ProfileSupported(0, &vo);
        if (base < 0) {
          MOVLOG(KMPEG, "<<LOC_MP4INFO_ERR>> Video Object decode error!!-->%s(%d)\n", kSource, __LINE__);
          return MOV_RET_FILE_BROKEN;
        }
        if (base == 0) {
          MOVLOG(KMPEG, "<<LOC_MP4INFO_ERR>> Layer 0 :Not support profile \n");
          Mov.par_info.Mpeg4Profile = 3;
          return MOV_RET_NOTSUPPORTED_FORMAT;
        }
        if (mp4_Get_videoTotalLayer() > 1) {
          Vo enhance{};
          if (ProfileSupported(1, &enhance) == 0) {
            MOVLOG(KMPEG, "<<LOC_MP4INFO_ERR>> Layer 1 : Not support profile \n");
            Mov.par_info.Mpeg4Profile = 3;
            return MOV_RET_NOTSUPPORTED_FORMAT;
          }
        }
        w = static_cast<UINT32>(vo.recordedWidth > 0 ? vo.recordedWidth : 0);
        h = static_cast<UINT32>(vo.recordedHeight > 0 ? vo.recordedHeight : 0);
        break;
      }
      case 10: H263Size(head, n, &w, &h); break;
      case 30: {
        static UINT8 sets[kH264SetBytes * 2 + 64];
        int len = 0;
        UINT16 sw = 0, sh = 0;
        if (get_h264_parameter_sets(0, sets, &len, &sw, &sh, 0) == 0 && len > 0) {
          ParseImgDimension_fromSPS(sets, len, &sw, &sh);
          w = sw;
          h = sh;
        }
        break;
      }
      default: break;
    }
    if (UINT64{w} * h > kMp4AviMaxPixels) return MOV_RET_UNKNOWNFORMAT;
    f->Vid_Type = 1;
  }
  if ((TheSuperPage.streamMode & STREAM_AUDIO) != 0) f->Aud_Type = 1;
  f->MovTitle = nullptr;
  f->Quality = 1;
  f->TimeDuration = Ms(GetContentDuration(), GetContentTimescale());
  f->Width = w;
  f->Height = h;
  if (video) f->Vid_Duration = Ms(GetVideoDuration(), GetVideoTimescale());
  if (f->Aud_Type != 0) f->Aud_Duration = Ms(GetAudioDuration(), GetAudioTimescale());
  f->Bitrate = AverageKbps(file_size, f->TimeDuration);
  return MOV_RET_OK;
}

}  // namespace

e_MOVReturnFlag Mp4_get_fileinfo(INT32 fid, MOV_File_INFO_t* f) {
  Clear(f);
  const UINT32 file_size = FileSize(fid);
  Mov.fsize = file_size;
  if (file_size == 0) {
    MOVLOG(KMPEG, "<<LOC_MP4INFO_ERR>> File size is 0\n");
    return MOV_RET_FILE_BROKEN;
  }
  UINT32 at = 0, size = 0;
  if (const e_MOVReturnFlag r = FindMoov(fid, file_size, &at, &size); r != MOV_RET_OK) return r;
  if (size < 8 || size > file_size - at) {
    MOVLOG(KMPEG, "<<LOC_MP4INFO>> File size over! Terminate Video-Decoding -->%s(%d)\n", kSource, __LINE__);
    return MOV_RET_FILE_BROKEN;
  }
  auto* moov = new (std::nothrow) UINT8[size];
  if (moov == nullptr) {
    MOVLOG(KMPEG, "<<LOC_MP4INFO>> Memory allocation fail -->%s(%d)\n", kSource, __LINE__);
    return MOV_RET_BUFFERCOUNTOVER;
  }
  const INT32 seek = MOVF_seek(fid, static_cast<INT32>(at), 0, FALSE, MOVF_VIDEO);
  MOVLOG(KMPEG, "<<LOC_MP4INFO>> local_Meta_data File seek req:(%d), res:(%d)\n", static_cast<int>(at),
         static_cast<int>(seek));
  e_MOVReturnFlag r = MOV_RET_FILE_READERR;
  if (seek == 0 && MOVF_read(fid, moov, size, FALSE, MOVF_VIDEO) == static_cast<INT32>(size)) {
    Mov.MP4.g_u32MoovSize = size;
    r = Mp4Info(fid, f, moov, file_size);
  }
  delete[] moov;
  if (r != MOV_RET_OK) Clear(f);
  return r;
}

e_MOVReturnFlag Asf_get_fileinfo(INT32, MOV_File_INFO_t* f) {
  Clear(f);
  const UINT32 file_size = FileSize(Mov.vfid);
  ASFP_MemQuery(MAX_PARSER_PKT_SIZE);
  ASF_ParserInit(nullptr, nullptr, nullptr);
  ASF_VideoInfo video{};
  ASF_AudioInfo audio{};
  UINT32 total = 0, interval = 0;
  const ASF_STATUS s = ASF_ParseHdrSection(&video, &audio, &total, &interval);
  if (s != ASF_SUCCESS && s != ASF_NO_INDEX_SECTION) {
    MOVLOG(KMPEG, "<<LOC_ASFINFO>>Header parsing fail %s(%d)\n", kSource, __LINE__);
    return MOV_RET_FILE_READERR;
  }
  MOVF_resetHeaderMode();
  const UINT32 playing = gp->preroll < total ? total - gp->preroll : total;
  if (video.videoCodec != ASF_NO_VIDEO) {
    if (UINT64{video.imageWidth} * video.imageHeight > kAsfMaxPixels) {
      Clear(f);
      return MOV_RET_UNKNOWNFORMAT;
    }
    // The ASF play manager decodes WMV3 pictures only: a clip of other pictures (WMV2, MPEG-4
    // v3 ...) would play its sound over a black screen, so it is refused like an oversized one.
    if (video.videoCodec != ASF_WMV9) {
      MOVLOG(KMPEG, "<<LOC_ASFINFO>> Not supported video codec 0x%x\n", static_cast<unsigned>(video.videoCodec));
      Clear(f);
      return MOV_RET_UNKNOWNFORMAT;
    }
    f->Quality = 0;
    f->TimeDuration = f->Vid_Duration = playing;
    f->Width = video.imageWidth;
    f->Height = video.imageHeight;
    f->Vid_Type = 1;
  }
  if (audio.audioCodec != ASF_NO_AUDIO) {
    f->TimeDuration = f->Aud_Duration = playing;
    f->Aud_Type = 1;
  }
  if (f->Vid_Type == 0 && f->Aud_Type == 0) return MOV_RET_UNKNOWNFORMAT;
  f->Bitrate = AverageKbps(file_size, f->TimeDuration);
  f->MovTitle = gp->fileInfo.titleLen != 0 ? reinterpret_cast<const UNICHAR*>(gp->fileInfo.title) : nullptr;
  return MOV_RET_OK;
}

e_MOVReturnFlag Avi_get_fileinfo(INT32 fid, MOV_File_INFO_t* f) {
  Clear(f);
  Mov.par_info.Mpeg4Profile = 0;
  const UINT32 file_size = FileSize(fid);
  if (AVI_Parsing(fid, AVI_PARSE_HEADERS) != 0) return MOV_RET_FILE_BROKEN;
  UINT8 atype = 0, vtype = 0;
  set_audioESD_forAVI(&atype, &audioESD);
  set_visualESD_forAVI(&vtype, &visualESD, movi_chunk_size, audioESD.avgBitrate);
  const bool audio = atype == AVI_AUDIO_MP3 || atype == AVI_AUDIO_AC3 || atype == AVI_AUDIO_OGG;
  const bool video = vtype == AVI_VIDEO_MPEG4 || vtype == AVI_VIDEO_DIVX || vtype == AVI_VIDEO_WMV;
  const INT32 bw = AVIBitmapInfoHeader.biWidth, bh = AVIBitmapInfoHeader.biHeight;
  // A bottom-up bitmap header gives its height negative.
  const UINT32 rw = bw < 0 ? 0u - static_cast<UINT32>(bw) : static_cast<UINT32>(bw);
  const UINT32 rh = bh < 0 ? 0u - static_cast<UINT32>(bh) : static_cast<UINT32>(bh);
  const UINT32 w = video ? Round16(rw) : 0, h = video ? Round16(rh) : 0;
  if (!audio && !video) return MOV_RET_UNKNOWNFORMAT;
  if (video && vtype != AVI_VIDEO_WMV && (UINT64{w} * h > kMp4AviMaxPixels || w > kAviMaxWidth)) {
    return MOV_RET_UNKNOWNFORMAT;
  }
  Mov.par_info.streamWidth = static_cast<UINT16>(w);
  Mov.par_info.streamHeight = static_cast<UINT16>(h);
  Mov.par_info.recordedWidth = static_cast<UINT16>(rw);
  Mov.par_info.recordedHeight = static_cast<UINT16>(rh);
  f->Vid_Type = video ? 1 : 0;
  f->Aud_Type = audio ? 1 : 0;
  f->MovTitle = nullptr;
  f->Quality = AVIVideoStreamInfo.dwQuality;
  f->Width = w;
  f->Height = h;
  if (video) f->Vid_Duration = AVI_VideoDurationMs();
  if (audio) f->Aud_Duration = AVI_AudioDurationMs();
  // The video's time, unless the sound runs on for up to 5 s more; a clip of sound alone
  // lasts as long as its sound.
  f->TimeDuration = video ? f->Vid_Duration : f->Aud_Duration;
  if (video && audio && f->Aud_Duration > f->Vid_Duration && f->Aud_Duration - f->Vid_Duration <= 5000) {
    f->TimeDuration = f->Aud_Duration;
  }
  f->Bitrate = AverageKbps(file_size, f->TimeDuration);
  return MOV_RET_OK;
}
