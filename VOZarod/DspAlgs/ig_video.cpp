// Video decoding on the DSP for the movie engine.

#include "VOZarod/DspAlgs/ig_video.h"

#include <cstring>
#include <initializer_list>

#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/src/codec_if.h"
#include "VOZarod/src/movie_display.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/mpeg4_header.h"
#include "VOZarod/src/rx_buffers.h"
#include "VOZarod/src/video_geometry.h"
#include "base/panic.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "drivers/video/osd.h"
#include "VOZarod/DspAlgs/preview_resize.h"
#include "VOZarod/DspAlgs/picture_decode.h"
#include "SysUtil/byte_stream.h"

namespace {

constexpr const char* kSource = "VOZarod\\DspAlgs\\IGIF\\ig_video";
constexpr UINT32 kDspOffset = 0x900000;
constexpr UINT32 kOverlayBase = 0xB27000;
constexpr UINT32 kOverlaySpacing = 0x8000;

UINT32 Dsp(const UINT8* p) { return PTR_TO_U32(p) - kDspOffset; }

// The rotated copies start earlier by the coded padding, which rotation puts first in a line.
UINT32 Shifted(const UINT8* p) {
  const INT32 pad = static_cast<INT32>(Mov.par_info.streamHeight) - static_cast<INT32>(Mov.par_info.recordedHeight);
  return Dsp(p) + 32 - static_cast<UINT32>(2 * pad);
}

void MediaCodecsOwn() {
  if (g_CodecType != CODEC_IG) IG_Exchange(TRUE);
}

// A damaged frame is neither shown nor kept as a reference, and asks for resynchronisation.
bool Damaged(UINT16 code) {
  return code == 1 || code == 10 || (code >= 300 && code <= 305);
}

// The frame type of an MPEG-4 unit from its VOP header: 0x00 I, 0x40 P, 0x80 B, 0xC0 S.
UINT8 FrameType(const UINT8* unit, UINT32 size) {
  if (g_cp.vidCodec != MPEG4_CODEC && g_cp.vidCodec != MPEG4ASP_CODEC && g_cp.vidCodec != DIVX_CODEC) return 0;
  if (size < 5) return 0;
  if (unit[0] == 0 && unit[1] == 0 && unit[2] == 1 && unit[3] == 0xB6) return unit[4] & 0xC0;
  if (unit[0] == 0 && unit[1] == 0 && unit[2] == 0) MovCtrl.avResync = 1;
  return 0;
}

void ShowOnDisplayTask() { NU_Set_Events(MovTaskEvents(T_MOVDISP), EV_MOVDISP_SHOW, NU_OR); }

// The oldest store becomes the next target: first <- last <- ... <- second <- old first.
void RotateRing(std::initializer_list<UINT32*> ring) {
  UINT32* const* r = ring.begin();
  const size_t n = ring.size();
  const UINT32 old = *r[0];
  *r[0] = *r[n - 1];
  for (size_t i = n - 1; i > 1; --i) *r[i] = *r[i - 1];
  *r[1] = old;
}

// The main header's picture size from the AVI header chunk the parser keeps ("avih": the width
// and height are its ninth and tenth 32-bit fields, little-endian).
void AviMainHeaderSize(UINT32* w, UINT32* h) {
  const UINT8* p = Mov.AVI.hdrlChunkDataPtr;
  *w = *h = 0;
  if (p == nullptr) return;
  for (UINT32 i = 0; i + 48 <= 512; ++i) {
    if (std::memcmp(p + i, "avih", 4) != 0) continue;
    *w = bytes::Le32(p + i + 8 + 32);
    *h = bytes::Le32(p + i + 8 + 36);
    return;
  }
}

}  // namespace

UINT32 curFrame, ref1Frame, ref2Frame, ref3Frame, ref4Frame, ref5Frame;
UINT32 rotFrame, rot1Frame, rot2Frame, rot3Frame, rot4Frame, rot5Frame;
UINT32 refBFrame, refB1Frame, refB2Frame, refBTVFrame, refB1TVFrame, refB2TVFrame;
UINT32 packedBFrame, packedBTVFrame;
UINT32 outFrame, out1Frame, out2Frame;
UINT32 enhFrame;
UINT32 curFramePtr, rotFramePtr;
UINT32 dispFramePtr, dispTVFramePtr;
NU_EVENT_GROUP* gpCurDecodingTaskEventGroup = nullptr;
BOOL bNeedEQSet = FALSE;

DSP_CODEC_TYPE getDspCodecType() {
  const UINT8 audio = g_cp.audioCodec;
  switch (g_cp.vidCodec) {
    case MPEG4_CODEC:
      if (audio == MP3_CODEC) return MPEG4_MP3_DEC;
      if (audio == AAC_CODEC) return MPEG4_AAC_DEC;
      if (audio == ARM_AAC_CODEC || audio == ARM_WMA_CODEC) return MPEG4_ASP_DEC;
      return MPEG4_GSMAMR_DEC;
    case MPEG4ASP_CODEC:
      if (audio == GSMAMR_CODEC) return MPEG4_GSMAMR_DEC;
      if (audio == MP3_CODEC) g_cp.audioCodec = ARM_MP3_CODEC;
      if (audio == AAC_CODEC) g_cp.audioCodec = ARM_AAC_CODEC;
      return MPEG4_ASP_DEC;
    case WMV9_CODEC: return ARM_WMA_DEC;
    case H264_CODEC: return H264_AAC_SBR_DEC;
    case DIVX_CODEC: return Mov.AVI.Divx_version_3xx ? DIVX_V311_DEC : DIVX_ASP_DEC;
    case NO_VIDEO:
      switch (audio) {
        case MP3_CODEC: bNeedEQSet = TRUE; return MPEG4_MP3_DEC;
        case AAC_CODEC: return NOVIDEO_AAC_DEC;
        case GSMAMR_CODEC: return MPEG4_GSMAMR_DEC;
        // Every sound the ARM decodes is played by the same PCM-playing image: a file's
        // AC-3, Vorbis or PCM track must not stop the phone on a missing image.
        case ARM_AAC_CODEC:
        case ARM_MP3_CODEC:
        case ARM_AC3_CODEC:
        case ARM_OGG_CODEC:
        case ARM_PCM_CODEC: return DIVX_ASP_DEC;
        case ARM_WMA_CODEC: return ARM_WMA_DEC;
        default:
          MOVLOG(KMPEG, "<<IGVID_DSP>> Oops!! Not supported audio Codec type(%d)  --> %s(%d)\n", audio, kSource,
                 __LINE__);
          return CODECTYPE_NONE;
      }
    default:
      MOVLOG(KMPEG, "<<IGVID_DSP>> Oops!! Not supported video Codec type(%d)  --> %s(%d)\n", g_cp.vidCodec,
             kSource, __LINE__);
      return CODECTYPE_NONE;
  }
}

void IG_VideoFrameRingInit(bool clear) {
  const s_MOV_MemPool& m = MovPtr;
  curFrame = Dsp(m.curFrame);
  ref1Frame = Dsp(m.ref1Frame);
  if (clear) std::memset(m.ref1Frame, 0, m.frameSize);
  ref2Frame = Dsp(m.ref2Frame);
  ref3Frame = Dsp(m.ref3Frame);
  ref4Frame = ref5Frame = Dsp(m.enhFrame);
  rotFrame = Shifted(m.rotFrame);
  rot1Frame = Shifted(m.rot1Frame);
  rot2Frame = Shifted(m.rot2Frame);
  rot3Frame = rot4Frame = rot5Frame = Shifted(m.enh1Frame);
  refBFrame = Shifted(m.refBFrame);
  refB1Frame = Shifted(m.refB1Frame);
  refB2Frame = Shifted(m.refB2Frame);
  refBTVFrame = Dsp(m.refB3Frame);
  refB1TVFrame = Dsp(m.resizeIn);
  refB2TVFrame = Dsp(m.resizeOut);
  outFrame = PTR_TO_U32(m.outFrame);
  out1Frame = PTR_TO_U32(m.out1Frame);
  out2Frame = PTR_TO_U32(m.out2Frame);
  if (clear) {
    packedBFrame = refB2Frame;
    packedBTVFrame = refB2TVFrame;
    enhFrame = Dsp(m.enhFrame);
  }
}

void IG_VideoDecodeInit() {
  MediaCodecsOwn();
  IG_InitCodec();
  if (NEW_DSP_MANAGER && IsPanicMode()) AssertCStub(kSource, __LINE__);
  cmdlock_obtain(kSource, __LINE__);
  const DSP_CODEC_TYPE type = getDspCodecType();
  if (type == CODECTYPE_NONE && IsPanicMode()) AssertCStub(kSource, __LINE__);
  if (type != gIG_codecInfo.dspct) {
    const DSPCODESOURCE* code = getDecodeDspCode(type);
    MOVLOG(KMPEG, "<<IGINT_VIDEOINIT>>IG_VideoDecodeInit pDspCode 0x%x, ", PTR_TO_U32(code));
    gIG_codecInfo.dspct = type;
    if (code != nullptr && HDI_loadDSPCode(code) == 0) {
      HDI_loadOverlaysToSDRAM(code);
      MAF_SetOvlyAddr(kOverlayBase, kOverlaySpacing);
    } else {
      gIG_codecInfo.dspct = CODECTYPE_NONE;
    }
  }
  MAF_Video_DecodeInit(Mov.par_info.streamWidth, Mov.par_info.streamHeight, 0);
  cmdlock_release(kSource, __LINE__);
  setImageResizeInfo(Mov.par_info.recordedWidth, Mov.par_info.recordedHeight);
  MOVLOG(KMPEG, "===== <<VIDEOINIT>> Width: %d, Height: %d", Mov.par_info.recordedWidth,
         Mov.par_info.recordedHeight);
  IG_VideoFrameRingInit(true);
  gpCurDecodingTaskEventGroup = MovTaskEvents(T_VID);
}

int IG_VideoDecode(UINT32 vidBufAddr, UINT32 frameSize, INT16) {
  MediaCodecsOwn();
  cmdlock_obtain(kSource, __LINE__);
  const UINT8 type = FrameType(U32_TO_PTR(const UINT8*, vidBufAddr), frameSize);
  const bool enhance = Current_Layer != 0;
  curFramePtr = enhance ? enhFrame : curFrame;
  rotFramePtr = rotFrame;
  if (type == 0x80) {
    curFramePtr = refBTVFrame;
    rotFramePtr = refBFrame;
  }
  MAF_Video_Decode(curFramePtr, ref1Frame, vidBufAddr - kDspOffset, frameSize, ref2Frame, ref3Frame, ref4Frame,
                   ref5Frame, 2, rotFramePtr, static_cast<UINT16>(Current_Layer), enhFrame, 0);
  UNSIGNED got = 0;
  const STATUS s = NU_Retrieve_Events(MovTaskEvents(T_VID), EV_DSP_VIDEO_DECODED, NU_OR_CONSUME, &got,
                                      kVideoDecodeTimeout);
  MovCtrl.displayScreen = TRUE;
  const INT16 picture = static_cast<INT16>(MPEG4Decode_rsp.pictureType);
  if (s == NU_SUCCESS && picture == VOP_NOT_CODED) {
    MovCtrl.displayScreen = FALSE;
    if (readIndex == 1) {
      MOVDisplayBlank();
      MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_STARTC);
      H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
    }
  }
  if (s == NU_TIMEOUT && MovSts.CodecStatus == 1) {
    MOVLOG(KMPEG | KERROR, "<<IG_VID> Video frame decoding timeout(readIndex:%d)\n", readIndex);
    MovSts.endReason = MOV_CODEC_ERR_NOTRESPONSE;
    HDI_setNotRspFlag();
    MovCtrl.displayScreen = FALSE;
    HDI_waitingForResponse = 0;
    HDI_rspFromDSP = 0;
    cmdlock_release(kSource, __LINE__);
    return -1;
  }
  if (s != NU_SUCCESS) MovCtrl.displayScreen = FALSE;  // nothing new was written

  const UINT8 state = MovCtrl.vidDecoder;
  if (state == VDEC_PLAY) {
    if (MovCtrl.prevDisplayScreen) {
      dispTVFramePtr = type == 0x80 ? refBTVFrame : ref1Frame;
      dispFramePtr = type == 0x80 ? refBFrame : rot1Frame;
      ShowOnDisplayTask();
    }
    MovCtrl.prevDisplayScreen = MovCtrl.displayScreen;
  } else if ((state == VDEC_FF || state == VDEC_FR) && MovCtrl.displayScreen) {
    dispFramePtr = rotFramePtr;
    dispTVFramePtr = curFramePtr;
    ShowOnDisplayTask();
  }

  if (s == NU_SUCCESS) {
    if (picture > 1) {
      if (picture == B_VOP) {
        // refBFrame <- refB1Frame <- refB2Frame <- old refBFrame
        const UINT32 b = refBFrame, btv = refBTVFrame;
        refBFrame = refB1Frame;
        refB1Frame = refB2Frame;
        refB2Frame = b;
        refBTVFrame = refB1TVFrame;
        refB1TVFrame = refB2TVFrame;
        refB2TVFrame = btv;
      } else {
        MovCtrl.displayScreen = FALSE;
      }
    } else if (Damaged(MPEG4Decode_rsp.returnCode)) {
      MOVLOG(KMPEG, "<<IGINT_VIDEODEC>> Decode response(%d)\n", MPEG4Decode_rsp.returnCode);
      MovCtrl.avResync = 1;
      MovCtrl.displayScreen = FALSE;
    } else if (!enhance) {
      RotateRing({&curFrame, &ref1Frame, &ref2Frame, &ref3Frame, &ref4Frame});
      RotateRing({&rotFrame, &rot1Frame, &rot2Frame, &rot3Frame});
    }
  }
  cmdlock_release(kSource, __LINE__);
  return 0;
}

e_mp4Err IG_VideoDecodeFirstFrame(UINT32 vidBufAddr, UINT32 frameSize, INT16, bool isThumbnail, UINT32*) {
  gpCurDecodingTaskEventGroup = MovTaskEvents(T_MOVEVHandler);
  UNSIGNED got = 0;
  NU_Retrieve_Events(gpCurDecodingTaskEventGroup, EV_DSP_VIDEO_DECODED, NU_OR_CONSUME, &got, NU_NO_SUSPEND);
  curFramePtr = Current_Layer != 0 ? enhFrame : curFrame;
  rotFramePtr = rotFrame;
  MediaCodecsOwn();
  cmdlock_obtain(kSource, __LINE__);
  MAF_Video_Decode(curFramePtr, ref1Frame, vidBufAddr - kDspOffset, frameSize, ref2Frame, ref3Frame, ref4Frame,
                   ref5Frame, 2, rotFramePtr, static_cast<UINT16>(Current_Layer), enhFrame, 0);
  const STATUS s = NU_Retrieve_Events(gpCurDecodingTaskEventGroup, EV_DSP_VIDEO_DECODED, NU_OR_CONSUME, &got,
                                      kVideoDecodeTimeout);
  if (s != NU_SUCCESS) {
    cmdlock_release(kSource, __LINE__);
    HDI_waitingForResponse = 0;
    HDI_rspFromDSP = 0;
    MOVLOG(KMPEG, "<<IGVID_FIRSTFRAME>>  FirstFrameDecodingFail --> %s(%d)\n", kSource, __LINE__);
    return MP4_ERR_DECODING_FAIL;
  }
  MOVLOG(KMPEG, "<<IGVID_FIRSTFRAME>>  FirstFrameDecodingDone --> %s(%d)\n", kSource, __LINE__);
  HDI_waitingForResponse = 0;
  HDI_rspFromDSP = 0;
  cmdlock_release(kSource, __LINE__);
  if (isThumbnail) {
    const Arg_Parsing_info& p = Mov.par_info;
    preview_resize_nolimit(FALSE, curFramePtr + kDspOffset, PTR_TO_U32(MovPtr.ThumbBuf), PTR_TO_U32(MovPtr.resizeIn),
                           PTR_TO_U32(MovPtr.resizeOut), p.recordedWidth, p.recordedHeight, p.dispWidth,
                           p.dispHeight, 0);
    YUV422ToRGB565(MovPtr.ThumbBuf, U32_TO_PTR(UINT8*, Mov.AddrFrameBuf), p.dispWidth, p.dispHeight);
    MOVLOG(KMPEG, "<<IGVID_FIRSTFRAME>>  ThumbnailDecodingDone --> %s(%d)\n", kSource, __LINE__);
  } else {
    dispTVFramePtr = curFrame;
    dispFramePtr = rotFramePtr;
    if (MovCtrl.displayScreen) {
      Mov.nVideoFrameCounter = 10;
      MOVDisplay();
      H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
    }
  }
  return MP4_ERR_OK;
}

void get_mpeg4v_size(int* width, int* height, int* recordedWidth, int* recordedHeight) {
  auto roundUp = [](int v) { return (v & 15) ? v - (v & 15) + 16 : v; };
  auto aviSizes = [&] {
    UINT32 w = 0, h = 0;
    AviMainHeaderSize(&w, &h);
    *recordedWidth = static_cast<int>(w);
    *recordedHeight = static_cast<int>(h);
    *width = roundUp(static_cast<int>(w));
    *height = roundUp(static_cast<int>(h));
  };
  auto volSizes = [&](const Vo& vo) {
    *width = vo.width;
    *height = vo.height;
    *recordedWidth = vo.recordedWidth;
    *recordedHeight = vo.recordedHeight;
  };
  UINT8 vol[256];
  int length = 0;
  Vo vo{};
  auto readVol = [&] {
    return get_VOLheader(0, vol, &length) == 0 ? decode_VOL(vol, static_cast<UINT32>(length), &vo) : 19;
  };
  UINT32& profile = Mov.par_info.Mpeg4Profile;
  if (Mov.VideoType == 40 || g_cp.vidCodec == DIVX_CODEC) {
    if (Mov.AVI.Divx_version_3xx) {
      aviSizes();
      return;
    }
    const int result = readVol();
    if (result == 0) {
      if (profile == 0) profile = 1;
      volSizes(vo);
      return;
    }
    if (result == 3) {
      profile = 2;
    } else if (profile == 0) {
      profile = 1;
    }
    aviSizes();
    return;
  }
  profile = 1;
  const int result = readVol();
  if (result == 3) profile = 2;
  if (result == 0 || result > 11) {
    volSizes(vo);
  } else if (Mov.fileFormat == AVI_FILE) {
    aviSizes();
  }
}
