// The camcorder's encode glue.

#include "VOZarod/DspAlgs/ig_encode.h"

#include <cstring>

#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/DspAlgs/maf.h"
#include "VOZarod/DspMcBSP/mcbsp.h"
#include "base/DBGUTL/debug.h"
#include "VOZarod/src/media_buffers.h"
#include "base/base/platform.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "VOZarod/DspAlgs/picture_decode.h"
#include "VOZarod/src/movie_engine.h"
#include "platform/dm340/bus.h"
#include "platform/nucleus/nucleus.h"

EncoderInfo gEncInfo;
IG_AudioEncodeInfo gAudEncInfo;
UINT8 VIDEO_ENC_ACTIVE = 0;
UINT8 flag_pause = 0;
UINT8 vclip_pause = 0;

namespace {

constexpr const char* kSource = "VOZarod\\DspAlgs\\IGIF\\ig_encode";
constexpr UINT32 kDspOffset = 0x900000;
constexpr UNSIGNED kEncodeTimeout = 500;
constexpr UINT32 kFullBufOffset = 960032;
constexpr UINT16 kTimerRate = 1000;
constexpr UINT16 MP4110_MPEG4 = 0, MP4110_H263 = 1;

void MediaCodecsOwn() {
  if (g_CodecType != CODEC_IG) IG_Exchange(TRUE);
}

// The encoder image, downloaded under the command lock unless it is in the DSP already.
void LoadEncoder(DSP_CODEC_TYPE kind, AUDIO_CODEC audio) {
  if (gIG_codecInfo.dspct == kind) return;
  const DSPCODESOURCE* image = DSPCODE_getEncCode(audio);
  if (image == nullptr) return;
  gIG_codecInfo.dspct = kind;
  HDI_init();
  if (HDI_loadDSPCode(image) != 0) {
    gIG_codecInfo.dspct = CODECTYPE_NONE;
    return;
  }
  HDI_loadOverlaysToSDRAM(image);
  MAF_SetOvlyAddr(HDI_OVLY_BASE, HDI_OVLY_SPACING);
}

UINT32 Join(const UINT16* hi_lo) { return (UINT32{hi_lo[0]} << 16) | hi_lo[1]; }

}  // namespace

void IG_EncodeInit(UINT16 nEncodeSize, UINT32 kbps, UINT16 framePerSec, UINT8 videoFormat) {
  MediaCodecsOwn();
  IG_InitCodec();
  const UINT16 w = VIDEO_get_Hsize(nEncodeSize & 0xFF), h = VIDEO_get_Vsize(nEncodeSize & 0xFF);
  Mov.par_info.streamWidth = Mov.par_info.recordedWidth = w;
  Mov.par_info.streamHeight = Mov.par_info.recordedHeight = h;

  g_cp.videoKBitrate = static_cast<UINT16>(kbps >> 10);
  g_cp.frameRate = framePerSec;
  g_cp.maxFrames = 270000;
  g_cp.vidCodec = MPEG4_CODEC;
  g_cp.audioCodec = GSMAMR_CODEC;
  g_cp.audSampleRate = 8000;
  g_cp.audBytesPerSec = 1000;
  g_cp.audNumChannels = 1;

  cmdlock_obtain(kSource, 70);
  LoadEncoder(MPEG4_GSMAMR_ENC, GSMAMR_CODEC);

  gEncInfo.intraFrameInterval = static_cast<INT16>(framePerSec);
  gEncInfo.frameCnt = 0;
  gEncInfo.timeStarted = NU_Retrieve_Clock();
  gEncInfo.outputBuffer = IG_ENC_OUTPUT;
  gEncInfo.capBuf = PTR_TO_U32(get_mp4_VRxBuff_address());
  gEncInfo.fullBuf = gEncInfo.capBuf + kFullBufOffset;
  gEncInfo.prevBuf = 0;
  gEncInfo.resizeBuf = IG_ENC_RESIZE;
  gEncInfo.resizeBuf2 = IG_ENC_RESIZE + IG_ENC_FRAME_BYTES;
  gEncInfo.curFrame = IG_ENC_FRAMES;
  gEncInfo.refFrame = IG_ENC_FRAMES + IG_ENC_FRAME_BYTES;
  gEncInfo.init_encoder = TRUE;

  MAF_Video_EncodeInit(w, h, w, h, kTimerRate,
                       videoFormat == 2 ? MP4110_MPEG4 : MP4110_H263);
  cmdlock_release(kSource, 95);
  RC_Init(g_cp.videoKBitrate, &gEncInfo.minQuality, &gEncInfo.maxQuality);
}

UINT32 IG_Encode(UINT32 u32OutBufferAddr) {
  MediaCodecsOwn();
  UINT16 type = 0;
  if (flag_pause == 1) {
    type = 1;
  } else if (vclip_pause == 1 || vclip_pause == 2) {
    // The first two frames after a resume are intra.
    --vclip_pause;
    type = 1;
  } else if (gEncInfo.intraFrameInterval > 0 &&
             gEncInfo.frameCnt % static_cast<UINT32>(gEncInfo.intraFrameInterval) == 0) {
    type = 1;
  }
  cmdlock_obtain(kSource, 115);
  MAF_Video_Encode(gEncInfo.curFrame - kDspOffset, gEncInfo.refFrame - kDspOffset,
                   gEncInfo.resizeBuf - kDspOffset, u32OutBufferAddr - kDspOffset,
                   gEncInfo.captureTime - gEncInfo.timeStarted, g_cp.videoKBitrate,
                   g_cp.frameRate, static_cast<UINT16>(gEncInfo.minQuality),
                   static_cast<UINT16>(gEncInfo.maxQuality), type, 0, 0, 0);
  UNSIGNED got = 0;
  if (NU_Retrieve_Events(&GetSysInfoPtr(T_VIDENC)->evGrp, EV_DSP_VIDEO_ENCODED, NU_OR_CONSUME,
                         &got, kEncodeTimeout) != NU_SUCCESS) {
    HDI_waitingForResponse = 0;
    HDI_rspFromDSP = 0;
    DBG_LINE(KCAM, "TIMEOUT Event results in IG_Encode function!!");
  }
  if (gEncInfo.frameCnt == 0 && MovPtr.decodedFirstFrame != nullptr) {
    // The clip's first-frame picture is the first frame it encoded.
    std::memcpy(MovPtr.decodedFirstFrame, U32_TO_PTR(const UINT8*, gEncInfo.resizeBuf),
                size_t(Mov.par_info.streamWidth) * Mov.par_info.streamHeight * 2);
  }
  const UINT32 swap = gEncInfo.curFrame;
  gEncInfo.curFrame = gEncInfo.refFrame;
  gEncInfo.refFrame = swap;
  gEncInfo.encodedTime = gEncInfo.captureTime;
  cmdlock_release(kSource, 140);
  return 0;
}

BOOL IG_EncodePostProcess(UINT32* u32EncodedBytes) {
  if (MPEG4Encode_rsp.returnCode != 0) {
    DBG_LINE(KCAM, "Video Encode Error!!");
    return FALSE;
  }
  const UINT32 size = Join(MPEG4Encode_rsp.outputPacketSize);
  RC_CalcRateAdjustment(size, &gEncInfo.minQuality, &gEncInfo.maxQuality);
  *u32EncodedBytes = size;
  return TRUE;
}

void IG_EncodeAudioInit(AUDIO_CODEC codec) {
  Mov.fileFormat = RAW_FILE;
  if (codec == NO_AUDIO) {
    gAudEncInfo.audioCodec = NO_AUDIO;
    return;
  }
  MediaCodecsOwn();
  IG_InitCodec();
  cmdlock_obtain(kSource, 170);
  REG32(AHB_MCBSPCTRL_REG) = 0;
  LoadEncoder(codec == GSMAMR_CODEC ? MPEG4_GSMAMR_ENC : MPEG4_AAC_ENC, codec);
  cmdlock_release(kSource, 174);

  gAudEncInfo.frameCntE = 0;
  gAudEncInfo.totalNumErrors = 0;
  gAudEncInfo.buf1E = IG_AUDENC_BUF;
  gAudEncInfo.bufSizeE = 15000;
  gAudEncInfo.audioCodec = codec;
  SetAudioCodecVariable(codec);
  g_cp.audSampleRate = 8000;
  g_cp.audNumChannels = 1;
  g_cp.audioCodec = codec;
  g_cp.audBytesPerSec = 32000;

  UINT32 scratch_size = 8192;
  switch (codec) {
    case AAC_CODEC: gAudEncInfo.bufSizeE = (32000 / 1700) * 256; break;
    case PCM_CODEC:
      gAudEncInfo.bufSizeE = 2304;
      gAudEncInfo.buf1E = IG_AUDENC_PCM_BUF;
      scratch_size = 4608;
      break;
    case GSMAMR_CODEC:
      gAudEncInfo.bufSizeE = 192;
      scratch_size = 1280;
      break;
    default: break;
  }
  gAudEncInfo.buf2E = gAudEncInfo.buf1E + 2 * gAudEncInfo.bufSizeE;
  // PCM's buffers start where the scratch area would: the scratch goes after them instead.
  gAudEncInfo.scratchE = codec == PCM_CODEC ? gAudEncInfo.buf2E + 2 * gAudEncInfo.bufSizeE
                                            : IG_AUDENC_SCRATCH;

  cmdlock_obtain(kSource, 205);
  MAF_AudStartEnc(codec, gAudEncInfo.buf1E, gAudEncInfo.buf2E, gAudEncInfo.bufSizeE,
                  gAudEncInfo.scratchE, scratch_size, 0);
  McBSP_init2(McBSP0, 8000);
  cmdlock_release(kSource, 209);

  gAudEncInfo.timestamp = 0;
  g_cp.startTime = NU_Retrieve_Clock();
  audioPtrE = U32_TO_PTR(UINT16*, IG_AUDENC_RAW);
  audioPtrEEnd = U32_TO_PTR(UINT16*, IG_AUDENC_RAW + IG_AUDENC_RAW_SIZE);
}

IG_STATUS IG_EncodeAudio(UINT32 u32OutBufAddr) {
  MediaCodecsOwn();
  HPI_audioEncMsgFlag = FALSE;
  const UINT32 seq = (UINT32{HPI_audioEncMsg.seqNumber[0]} << 16) | HPI_audioEncMsg.seqNumber[1];
  const UINT32 frame_start = gAudEncInfo.timestamp;
  gAudEncInfo.timestamp = NU_Retrieve_Clock() - g_cp.startTime;
  const UINT32 filled = (seq & 1) ? gAudEncInfo.buf1E : gAudEncInfo.buf2E;
  const INT32 got = GetAudBuffer(U32_TO_PTR(const UINT16*, filled), gAudEncInfo.bufSizeE,
                                 frame_start, u32OutBufAddr ? U32_TO_PTR(UINT8*, u32OutBufAddr) : nullptr);
  if (got == static_cast<INT32>(gAudEncInfo.bufSizeE)) {
    if (g_cp.vidCodec == NO_VIDEO) DBG_LINE(KCOMMON, "[Err] NO_VIDEO!!");
    ++gAudEncInfo.frameCntE;
    return ID_SUCCESS;
  }
  DBG_LINE(KCOMMON, "[Err] Audio buffer full!!");
  return ID_STOP;
}

void IG_EncodeAudioStop() {
  cmdlock_obtain(kSource, 240);
  if (HDI_waitingForResponse) {
    UINT16 rsp[MAX_SZ_HDIMSG];
    HDI_readRspFromDSP(rsp, MAX_SZ_HDIMSG);
  }
  if (gAudEncInfo.audioCodec == NO_AUDIO) {
    cmdlock_release(kSource, 246);
    return;
  }
  MAF_AudioStopEnc();
  cmdlock_release(kSource, 250);
  REG32(AHB_MCBSPCTRL_REG) = 1;
}
