// A movie's first picture without playing it: the first key frame found by the container's
// parser, checked against what the decoder takes, and decoded into the thumbnail or the still
// shown before the play. Each function holds the decoding power mode while it works and gives
// it back on every exit.

#include "VOZarod/src/movie_firstframe.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "VOZarod/AsfParser/asfparser.h"
#include "VOZarod/Aviparser/aviparser.h"
#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/asf_playmgr.h"
#include "VOZarod/src/avi_playmgr.h"
#include "VOZarod/src/h264.h"
#include "VOZarod/src/localplay.h"
#include "VOZarod/src/movf.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/movie_info.h"
#include "VOZarod/src/mpeg4_header.h"
#include "VOZarod/src/rx_buffers.h"
#include "base/superpage.h"
#include "VOZarod/DspAlgs/ig_video.h"
#include "VOZarod/src/codec_if.h"

namespace {

constexpr const char* kSource = "VOZarod\\src\\movie_firstframe";

// The decoding power mode for the span of one call.
class PowerHold {
 public:
  PowerHold() { MOVCreatePower(POWER_MPEG4Dec); }
  ~PowerHold() { MOVReleasePower(); }
  PowerHold(const PowerHold&) = delete;
  PowerHold& operator=(const PowerHold&) = delete;
};

void Start() {
  g_cp.audioCodec = NO_AUDIO;
  g_cp.vidCodec = NO_VIDEO;
  TheSuperPage.streamMode = 0;
}

UINT32 FileSize(INT32 fid) {
  const INT32 size = MOVF_getFileSize(fid, Mov.fsize);
  return size > 0 ? static_cast<UINT32>(size) : 0;
}

bool ReadAt(INT32 fid, UINT32 at, UINT8* to, UINT32 n) {
  return at <= 0x7FFFFFFF && MOVF_seek(fid, static_cast<INT32>(at), 0, FALSE, MOVF_VIDEO) == 0 &&
         MOVF_read(fid, to, n, FALSE, MOVF_VIDEO) == static_cast<INT32>(n);
}

void Sizes(UINT32 sw, UINT32 sh, UINT32 rw, UINT32 rh) {
  Mov.par_info.streamWidth = static_cast<UINT16>(sw);
  Mov.par_info.streamHeight = static_cast<UINT16>(sh);
  Mov.par_info.recordedWidth = static_cast<UINT16>(rw);
  Mov.par_info.recordedHeight = static_cast<UINT16>(rh);
}

e_MOVReturnFlag Decoded(int result) { return result == 2 ? MOV_RET_FILE_BROKEN : MOV_RET_OK; }

// An access unit of length-prefixed NAL units in byte-stream form: every length field becomes a
// start code. The size written, or 0 when the unit does not add up or does not fit.
UINT32 ToByteStream(const UINT8* in, UINT32 size, UINT32 field, UINT8* out, UINT32 room) {
  if (field < 1 || field > 4) return 0;
  UINT32 written = 0;
  for (UINT32 p = 0; p < size;) {
    if (size - p < field) return 0;
    const UINT32 n = get_nal_unit_size(in + p, field);
    p += field;
    if (n > size - p || UINT64{written} + 4 + n > room) return 0;
    static const UINT8 kStartCode[4] = {0, 0, 0, 1};
    std::memcpy(out + written, kStartCode, 4);
    std::memcpy(out + written + 4, in + p, n);
    written += 4 + n;
    p += n;
  }
  return written;
}

e_MOVReturnFlag Mp4FirstFrame(INT32 fid, BOOL isThumbnail, UINT8* moov, UINT32 moov_size, UINT32 file_size) {
  audioType = 0;
  mp4_Clear_videoType();
  init_h264_config();
  clear_h263sourceformat();
  if (mp4parser_main(moov, moov_size) < 0) {
    MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME>>Header parsing failed !!\n");
    return MOV_RET_FILE_BROKEN;
  }
  if ((TheSuperPage.streamMode & STREAM_VIDEO) == 0) {
    MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME_ERR>>no video track\n");
    return MOV_RET_AUDIO_ONLY_FORMAT;
  }
  TheSuperPage.streamMode &= static_cast<UINT8>(~STREAM_AUDIO);
  MovSts.availVFrameInFile = MovSts.availAFrameInFile = 1;
  tAUHeader au{};
  get_Mp4FirstIFrame(MEDIA_VIDEO, &au);
  if (au.u32Size == 0) return MOV_RET_OK;
  if (au.pData > file_size || au.u32Size > file_size - au.pData || au.u32Size > MovPtr.AU_DumpBuffSize) {
    MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME>> File size over! Terminate Video-Decoding -->%s(%d)\n", kSource, __LINE__);
    return MOV_RET_FILE_BROKEN;
  }
  MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME>> MovPtr.AU_DumpBuff File seek req:(%d), res:(%d)\n", static_cast<int>(au.pData),
         0);
  if (!ReadAt(fid, au.pData, MovPtr.AU_DumpBuff, au.u32Size)) return MOV_RET_FILE_BROKEN;
  UINT32 thumbnail = 0;
  switch (mp4_Get_videoType()) {
    case 20: {
      g_cp.vidCodec = MPEG4_CODEC;
      Mov.par_info.Mpeg4Profile = 0;
      MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME>> Profile checking \n");
      Vo vo{};
      if (GetVoInfo(0, &vo) != 0) {
        MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME_ERR>> Video Object decode error!!-->%s(%d)\n", kSource, __LINE__);
        return MOV_RET_FILE_BROKEN;
      }
      const auto supported = [](const Vo& v) {
        const UINT8 top = v.profile_and_level_indication >> 4;
        return top == 0x0 || top == 0xF;
      };
      if (!supported(vo)) {
        MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME_ERR>> Layer 0 :Not support profile \n");
        return MOV_RET_NOTSUPPORTED_FORMAT;
      }
      if (mp4_Get_videoTotalLayer() > 1) {
        Vo enhance{};
        if (GetVoInfo(1, &enhance) == 0 && !supported(enhance)) {
          MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME_ERR>> Layer 1 : Not support profile \n");
          return MOV_RET_NOTSUPPORTED_FORMAT;
        }
      }
      Sizes(vo.width, vo.height, vo.width, vo.height);
      if (UINT64(vo.width > 0 ? vo.width : 0) * (vo.height > 0 ? vo.height : 0) > kMp4AviMaxPixels) {
        return MOV_RET_NOTSUPPORTED_FORMAT;
      }
      UINT8 vol[256];
      int len = 0;
      get_VOLheader(0, vol, &len);
      MPEG4V_decode_init_FirstFrame(0, vol, len);
      return Decoded(MPEG4V_decode_FirstFrame(0, MovPtr.AU_DumpBuff, au.u32Size, 0, isThumbnail, &thumbnail));
    }
    case 10: {
      g_cp.vidCodec = MPEG4_CODEC;
      const UINT8* b = MovPtr.AU_DumpBuff;
      if (au.u32Size >= 5 && b[0] == 0 && b[1] == 0 && (b[2] & 0xFC) == 0x80) {
        const UINT8 format = (b[4] >> 2) & 7;
        if (format != 7 && get_h263sourceformat() == 0) set_h263sourceformat(format);
      }
      static const UINT32 kSizes[][2] = {{0, 0}, {128, 96}, {176, 144}, {352, 288}, {704, 576}};
      const UINT8 format = get_h263sourceformat();
      if (format > 4) return MOV_RET_NOTSUPPORTED_FORMAT;
      Sizes(kSizes[format][0], kSizes[format][1], kSizes[format][0], kSizes[format][1]);
      H263_decode_init_FirstFrame(mp4_Get_videoTotalLayer());
      return Decoded(H263_decode_FirstFrame(0, MovPtr.AU_DumpBuff, au.u32Size, 0, isThumbnail, &thumbnail));
    }
    case 30: {
      g_cp.vidCodec = H264_CODEC;
      static UINT8 sets[kH264SetBytes * 2 + 64];
      int len = 0;
      UINT16 w = 0, h = 0;
      if (get_h264_parameter_sets(0, sets, &len, &w, &h, 0) == 0 && len > 0) ParseImgDimension_fromSPS(sets, len, &w, &h);
      Sizes(w, h, w, h);
      if (UINT64{w} * h > kMp4AviMaxPixels) return MOV_RET_NOTSUPPORTED_FORMAT;
      H264_decode_init_FirstFrame(0, get_h264bitstream_type(), sets, len);
      // Every NAL unit of the key frame gets its start code, not only the first.
      const UINT32 n = ToByteStream(MovPtr.AU_DumpBuff, au.u32Size, get_h264config_sizeOfNalLengthField(),
                                    MovPtr.AU_BackupDumpBuff, MovPtr.AU_DumpBuffSize);
      if (n == 0) return MOV_RET_FILE_BROKEN;
      return Decoded(H264_decode_FirstFrame(0, MovPtr.AU_BackupDumpBuff, n, 0, isThumbnail, &thumbnail));
    }
    default: return MOV_RET_OK;
  }
}

}  // namespace

e_MOVReturnFlag get_mp4FirstFrame(INT32 fid, BOOL isThumbnail) {
  Start();
  PowerHold power;
  if (fid < 0) {
    MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME>> File open error(fid:%d)!!%s(%d)\n", static_cast<int>(fid), kSource, __LINE__);
    return MOV_RET_FILE_BROKEN;
  }
  const UINT32 file_size = FileSize(fid);
  if (file_size == 0) {
    MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME_ERR>> File size is 0\n");
    return MOV_RET_FILE_BROKEN;
  }
  UINT32 at = 0, size = 0;
  for (UINT32 offset = 0;;) {
    UINT8 head[8];
    if (file_size < 8 || offset > file_size - 8) {
      MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME>>Unknown file format!! %s(%d)\n", kSource, __LINE__);
      return MOV_RET_UNKNOWNFORMAT;
    }
    MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME>> File seek req:(%d), res:(%d)\n", static_cast<int>(offset), 0);
    if (!ReadAt(fid, offset, head, 8)) return MOV_RET_FILE_BROKEN;
    const UINT32 box = CHARtoLONG(head);
    if (std::memcmp(head + 4, "moov", 4) == 0) {
      at = offset;
      size = box;
      break;
    }
    if (box < 8 || box > file_size - offset) {
      MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME>>Unknown file format!! %s(%d)\n", kSource, __LINE__);
      return MOV_RET_UNKNOWNFORMAT;
    }
    offset += box;
  }
  if (size < 8 || size > file_size - at) {
    MOVLOG(KMPEG, "<<LOC_MP4FIRSTFRAME>> File size over! Terminate Video-Decoding -->%s(%d)\n", kSource, __LINE__);
    return MOV_RET_FILE_BROKEN;
  }
  auto* moov = new (std::nothrow) UINT8[size];
  if (moov == nullptr) return MOV_RET_FILE_READERR;
  e_MOVReturnFlag r = MOV_RET_FILE_BROKEN;
  if (ReadAt(fid, at, moov, size)) r = Mp4FirstFrame(fid, isThumbnail, moov, size, file_size);
  delete[] moov;
  return r;
}

e_MOVReturnFlag get_AVIFirstFrame(INT32 fid, BOOL isThumbnail) {
  Start();
  PowerHold power;
  Mov.par_info.Mpeg4Profile = 0;
  if (AVI_Parsing(fid, AVI_PARSE_FIRST_INDEX) != 0) return MOV_RET_UNKNOWNFORMAT;
  UINT8 atype = 0, vtype = 0;
  set_audioESD_forAVI(&atype, &audioESD);
  set_visualESD_forAVI(&vtype, &visualESD, movi_chunk_size, audioESD.avgBitrate);
  if (vtype != AVI_VIDEO_MPEG4 && vtype != AVI_VIDEO_DIVX) {
    MOVLOG(KMPEG, "<<LOC_AVIFIRSTFRAME_ERR>>no video track\n");
    return MOV_RET_AUDIO_ONLY_FORMAT;
  }
  const bool arm_audio = atype == AVI_AUDIO_MP3 || atype == AVI_AUDIO_AC3 || atype == AVI_AUDIO_OGG;
  g_cp.vidCodec = Mov.AVI.Divx_version_3xx || arm_audio ? DIVX_CODEC : MPEG4_CODEC;
  const INT32 bw = AVIBitmapInfoHeader.biWidth, bh = AVIBitmapInfoHeader.biHeight;
  const UINT32 rw = bw < 0 ? 0u - static_cast<UINT32>(bw) : static_cast<UINT32>(bw);
  const UINT32 rh = bh < 0 ? 0u - static_cast<UINT32>(bh) : static_cast<UINT32>(bh);
  Sizes((rw + 15) & ~15u, (rh + 15) & ~15u, rw, rh);
  TheSuperPage.streamMode = STREAM_VIDEO;
  MovSts.availVFrameInFile = MovSts.availAFrameInFile = 1;
  tAUHeader au{};
  get_AVIFirstIFrame(MEDIA_VIDEO, &au);
  if (au.u32Size == 0) return MOV_RET_OK;
  const UINT32 file_size = FileSize(fid);
  if (au.pData > file_size || au.u32Size > file_size - au.pData || au.u32Size > MovPtr.AU_DumpBuffSize) {
    return MOV_RET_FILE_BROKEN;
  }
  if (!ReadAt(fid, au.pData, MovPtr.AU_DumpBuff, au.u32Size)) return MOV_RET_FILE_READERR;
  bVOLheader_detect = FALSE;
  const UINT32 stored = writeIndex;
  compose_AVI_visualAU_fromFile(&au, MovPtr.AU_DumpBuff);
  // The header is what comes before the picture: a picture cut at 255 bytes and put in front of
  // the whole one would be decoded first, damaged, in its place.
  if (!Mov.AVI.Divx_version_3xx) {
    const UINT32 header = std::min<UINT32>(FirstVop(MovPtr.AU_DumpBuff, au.u32Size), 255);
    set_VOLheader(0, MovPtr.AU_DumpBuff, static_cast<int>(header));
  }
  int w = 0, h = 0, recw = 0, rech = 0;
  get_mpeg4v_size(&w, &h, &recw, &rech);
  Sizes(static_cast<UINT32>(w), static_cast<UINT32>(h), static_cast<UINT32>(recw), static_cast<UINT32>(rech));
  if (UINT64(w > 0 ? w : 0) * (h > 0 ? h : 0) > kMp4AviMaxPixels) return MOV_RET_NOTSUPPORTED_FORMAT;
  UINT8 vol[256];
  int len = 0;
  if (!Mov.AVI.Divx_version_3xx) get_VOLheader(0, vol, &len);
  MPEG4V_decode_init_FirstFrame(0, vol, len);
  // The frame as the composer stored it (from its picture on), else as read.
  const bool composed = writeIndex != stored;
  const V_BUFMGRTBL& e = VideoAu(stored);
  UINT8* frame = composed ? MovPtr.VRxBuff + e.startbufptr : MovPtr.AU_DumpBuff;
  const UINT32 n = composed ? e.AuLength : au.u32Size;
  UINT32 thumbnail = 0;
  return Decoded(MPEG4V_decode_FirstFrame(0, frame, n, 0, isThumbnail, &thumbnail));
}

e_MOVReturnFlag get_asfFirstFrame(INT32 fid, BOOL isThumbnail) {
  Start();
  if (FileSize(fid < 0 ? Mov.vfid : fid) == 0) {
    MOVLOG(KMPEG, "<<LOC_ASFFIRSTFRAME_ERR>> File size is 0\n");
    return MOV_RET_FILE_BROKEN;
  }
  PowerHold power;
  if (fid < 0) {
    MOVLOG(KMPEG, "<<LOC_ASFFIRSTFRAME>> File open error(fid:%d)!!%s(%d)\n", static_cast<int>(fid), kSource, __LINE__);
    return MOV_RET_FILE_BROKEN;
  }
  ASFP_MemQuery(MAX_PARSER_PKT_SIZE);
  ASF_ParserInit(nullptr, nullptr, nullptr);
  ASF_VideoInfo video{};
  ASF_AudioInfo audio{};
  UINT32 total = 0, interval = 0;
  if (ASF_ParseHdrSection(&video, &audio, &total, &interval) != ASF_SUCCESS) {
    MOVLOG(KMPEG, "<<LOC_ASFFIRSTFRAME>>Header parsing fail %s(%d)\n", kSource, __LINE__);
    return MOV_RET_FILE_READERR;
  }
  if (gp->pktSize > MAX_PARSER_PKT_SIZE) return MOV_RET_FILE_READERR;
  auto* org = new (std::nothrow) UINT8[gp->pktSize + 160];
  if (org == nullptr) return MOV_RET_FILE_READERR;
  gp->pktBufOrg = org;
  gp->pktBuf = org + ((32 - (PTR_TO_U32(org) & 31)) & 31);
  e_MOVReturnFlag r = MOV_RET_OK;
  switch (video.videoCodec) {
    case ASF_WMV9: g_cp.vidCodec = WMV9_CODEC; break;
    case ASF_ISO_V1_MP4S: case ASF_ISO_V2_M4S2: case ASF_DIVX_DX50: g_cp.vidCodec = MPEG4_CODEC; break;
    default: MOVLOG(KMPEG, "<<LOC_ASFFIRSTFRAME>> NO Video frame\n"); break;
  }
  if (g_cp.vidCodec == NO_VIDEO) {
    MOVLOG(KMPEG, "<<LOC_ASFFIRSTFRAME_ERR>>no video track\n");
    r = MOV_RET_AUDIO_ONLY_FORMAT;
  } else if (UINT64{video.imageWidth} * video.imageHeight > kAsfMaxPixels) {
    r = MOV_RET_NOTSUPPORTED_FORMAT;
  } else {
    Sizes((video.imageWidth + 15) & ~15u, (video.imageHeight + 15) & ~15u, video.imageWidth, video.imageHeight);
    set_ASFVOLheader(video.volHeader, static_cast<int>(video.volLength));
    TheSuperPage.streamMode = STREAM_VIDEO;
    UINT8 header[256];
    int len = 0;
    get_VOLheader(0, header, &len);
    WMV9_decode_init(0, header, len, 1);
    UINT32 size = 0, dts = 0;
    if (ASF_getKeyFrame(MovPtr.AU_DumpBuff, &size, gp->dataStartPos, 100, &dts) != 0 && size != 0) {
      UINT32 thumbnail = 0;
      r = Decoded(WMV9_decode_FirstFrame(0, MovPtr.AU_DumpBuff, size, 0, isThumbnail, &thumbnail));
    }
  }
  delete[] org;
  gp->pktBuf = gp->pktBufOrg = nullptr;
  return r;
}
