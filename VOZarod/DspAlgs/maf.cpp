// The DSP mailbox messages and the video-encode rate control.

#include "VOZarod/DspAlgs/maf.h"

#include <initializer_list>

#include "base/DBGUTL/debug.h"
#include "base/panic.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/MMCodecMgr/music_trace.h"
#include "platform/nucleus/nucleus.h"
#include "SysUtil/byte_stream.h"

namespace {

constexpr UINT32 kDspSdramOffset = 0x900000;

// A message as it goes on the wire: words appended in order, 32-bit fields high half first,
// padded with zeros to the count the command is known by.
class Msg {
 public:
  explicit Msg(UINT16 cmd) { w_[n_++] = cmd; w_[n_++] = 0; }
  Msg& u16(UINT32 v) {
    w_[n_++] = static_cast<UINT16>(v);
    return *this;
  }
  Msg& u32(UINT32 v) {
    bytes::PutWords32(w_ + n_, v);
    n_ += 2;
    return *this;
  }
  Msg& dsp_addr(UINT32 arm) { return u32(arm - kDspSdramOffset); }
  INT32 send(UINT16 words) {
    while (n_ < words) w_[n_++] = 0;
    return HDI_writeCmdToDSP(w_, words);
  }

 private:
  UINT16 w_[MAX_SZ_HDIMSG] = {};
  UINT16 n_ = 0;
};

UINT32 Join(const UINT16* hi_lo) { return (UINT32{hi_lo[0]} << 16) | hi_lo[1]; }

bool LevelOn() { return (gLevelDbgFlag & 0x01) != 0; }

// One word of reply with the 3000-tick read, read once more (not sent again) when the first
// wait ends empty-handed.
bool ReadOneRetrying(UINT16* rsp, const char* name) {
  if (HDI_waitreadRspFromDSP(rsp, 1) == 0) return true;
  if (LevelOn()) DBG_LINE(KMUSIC, "Warn %s dsp response fail!! just retry!!", name);
  if (HDI_waitreadRspFromDSP(rsp, 1) == 0) return true;
  if (LevelOn()) DBG_LINE(KMUSIC, "Err %s dsp response fail!!!!", name);
  return false;
}

}  // namespace

// ---- Video ----

void MAF_Video_EncodeInit(UINT16 captureWidth, UINT16 captureHeight, UINT16 streamWidth,
                          UINT16 streamHeight, UINT16 timerRate, UINT16 codingStandard) {
  Msg m(MAF_CMD_MPG4ENCINIT);
  m.u16(captureWidth).u16(captureHeight).u16(streamWidth).u16(streamHeight);
  m.u16(0).u16(timerRate).u16(codingStandard).u16(0).u16(0).u16(0);
  m.u32(120000).u32(UINT32{g_cp.videoKBitrate} * 2000).u16(40);
  m.send(18);
  UINT16 rsp[6];
  HDI_readRspFromDSP(rsp, 6);
}

void MAF_Video_Encode(UINT32 curFrame, UINT32 refFrame, UINT32 capturedFrame,
                      UINT32 outputBuffer, UINT32 timerCounter, UINT16 targetBitRate,
                      UINT16 currentFrameRate, UINT16 minQuality, UINT16 maxQuality,
                      UINT16 frameType, UINT32 ref2Frame, UINT16 rotateOutput, UINT32 rotFrame) {
  Msg m(MAF_CMD_MPG4ENC);
  m.u32(curFrame).u32(refFrame).u32(capturedFrame).u32(timerCounter).u32(outputBuffer);
  m.u16(0).u16(targetBitRate).u16(2u * currentFrameRate).u16(minQuality).u16(maxQuality);
  m.u16(frameType).u16(0).u16(0).u32(ref2Frame).u32(rotFrame).u16(rotateOutput).u16(0);
  m.send(26);
}

void MAF_Video_DecodeInit(UINT16 displayWidth, UINT16 displayHeight, UINT16 channelID) {
  Msg m(MAF_CMD_MPG4DECINIT);
  m.u16(displayWidth).u16(displayHeight);
  m.u16(Mov.par_info.streamWidth).u16(Mov.par_info.streamHeight);
  m.dsp_addr(PTR_TO_U32(MovPtr.vidScratchBuf)).u16(channelID);
  m.send(10);
  UINT16 rsp[6];
  HDI_readRspFromDSP(rsp, 6);
}

void MAF_Video_Decode(UINT32 curFrame, UINT32 refFrame, UINT32 inputBuffer,
                      UINT32 inputBufferSize, UINT32 ref2Frame, UINT32 ref3Frame,
                      UINT32 ref4Frame, UINT32 ref5Frame, UINT16 rotateOutput, UINT32 rotFrame,
                      UINT16 layer, UINT32 enhRefFramePtr, UINT16 channelID) {
  Msg m(MAF_CMD_MPG4DEC);
  m.u32(curFrame).u32(refFrame).u32(inputBuffer).u32(inputBufferSize);
  m.u32(ref2Frame).u32(ref3Frame).u32(ref4Frame).u32(ref5Frame).u32(rotFrame);
  m.u16(rotateOutput).u16(layer).u32(enhRefFramePtr).u32(0xFFFFFFFF).u16(channelID);
  m.send(28);
}

STATUS MAF_Video_EncodeGetRsp(MAF_MPG4EncodeOutput* rsp) {
  if (HDI_peekRspFromDSP() != (DSP_CMD_COMPLETE | MAF_CMD_MPG4ENC)) return 2;
  HDI_readRspFromDSP(reinterpret_cast<UINT16*>(rsp), 6);
  return 0;
}

STATUS MAF_Video_DecodeGetRsp(MAF_MPG4DecodeOutput* rsp) {
  if (HDI_peekRspFromDSP() != (DSP_CMD_COMPLETE | MAF_CMD_MPG4DEC)) return 2;
  HDI_readRspFromDSP(reinterpret_cast<UINT16*>(rsp), 16);
  return 0;
}

STATUS MAF_ImgDecGetRsp(MAF_ImgDecodeOutput* rsp) {
  const UINT16 r = HDI_peekRspFromDSP();
  if (r < (DSP_CMD_COMPLETE | MAF_CMD_JPEGDEC) || r > (DSP_CMD_COMPLETE | MAF_CMD_PNGDEC)) {
    ReportCStub("VOZarod\\DspAlgs\\IGIF\\maf", 631, r);
    return 2;
  }
  HDI_readRspFromDSP(reinterpret_cast<UINT16*>(rsp), 8);
  return 0;
}

// ---- Audio ----

void MAF_AudStartEnc(AUDIO_CODEC codec, UINT32 buf1, UINT32 buf2, UINT32 bufSize,
                     UINT32 scrBufAddr, UINT32 scrBufSize, UINT16 mcbsp_id) {
  HPI_audioEncMsgFlag = FALSE;
  Msg m(MAF_CMD_AUDIOENCSTART);
  m.u16(codec).u16(0).dsp_addr(buf1).dsp_addr(buf2).u32(bufSize);
  m.dsp_addr(scrBufAddr).u32(scrBufSize);
  m.u16(g_cp.audBytesPerSec * 8 / 1000).u16(g_cp.audSampleRate).u16(g_cp.audNumChannels);
  m.u16(7).u16(1).u16(0).u16(0).u16(mcbsp_id);
  m.send(22);
  UINT16 rsp[9];
  HDI_readRspFromDSP(rsp, 9);
}

void MAF_AudioStopEnc() {
  Msg m(MAF_CMD_AUDIOENCSTOP);
  m.send(1);
  UINT16 rsp[6];
  HDI_readRspFromDSP(rsp, 6);
}

BOOL MAF_AudLoadDec(AUDIO_CODEC codec, UINT32 buf1, UINT32 buf2, UINT32 bufSize,
                    UINT32 scrBufAddr, UINT32 scrBufSize) {
  HPI_audioDecMsgFlag = FALSE;
  UINT16 sent_codec = codec;
  UINT32 bytes_per_sec = g_cp.audBytesPerSec;
  UINT16 channels = g_cp.audNumChannels;
  if (codec >= ARM_AAC_CODEC) {
    // Decoded on the ARM: the DSP only plays 16-bit stereo samples.
    sent_codec = PCM_CODEC;
    channels = 2;
    bytes_per_sec = g_cp.audSampleRate * 4;
  }
  DBG_LINE(KMUSIC,
           "MAF_AudLoadDec b1 0x%x, b2 0x%x, sbuffer 0x%x, buffersize %u, sbuffersize %u, sr %u, "
           "bs %u, ch %u +",
           buf1 - kDspSdramOffset, buf2 - kDspSdramOffset, scrBufAddr - kDspSdramOffset,
           bufSize, scrBufSize, g_cp.audSampleRate, bytes_per_sec, channels);
  Msg m(MAF_CMD_AUDIODECLOAD);
  m.u16(sent_codec).u16(0).dsp_addr(buf1).dsp_addr(buf2).u32(bufSize);
  m.dsp_addr(scrBufAddr).u32(scrBufSize).u32(g_cp.audSampleRate).u32(bytes_per_sec);
  m.u16(channels).u16(g_cp.wmaBlockAlign).u16(g_cp.wmaEncodeOpt);
  m.send(22);
  UINT16 rsp[12] = {};
  const bool answered = HDI_readRspFromDSP(rsp, 12) == 0;
  DBG_LINE(KMUSIC, "MAF_AudLoadDec sr %u, ch %u -", Join(&rsp[10]), rsp[9]);
  const bool ok = answered && rsp[0] == (DSP_CMD_COMPLETE | MAF_CMD_AUDIODECLOAD);
  // The DSP reports the rate it found in an AAC stream, which may not be the container's.
  if (ok && codec == AAC_CODEC) g_cp.audSampleRate = Join(&rsp[10]);
  if (!ok) {
    if (LevelOn()) DBG_LINE(KMUSIC, "MAF_AudLoadDec Err rsp 0x%x", rsp[0]);
    return FALSE;
  }
  return TRUE;
}

BOOL MAF_AudioStartDec(UINT16 mcbsp_id) {
  Msg m(MAF_CMD_AUDIODECSTART);
  m.u16(mcbsp_id);
  m.send(3);
  UINT16 rsp = 0;
  if (!ReadOneRetrying(&rsp, "MAF_AudioStartDec")) return FALSE;
  if (rsp != (DSP_CMD_COMPLETE | MAF_CMD_AUDIODECSTART)) {
    if (LevelOn()) DBG_LINE(KMUSIC, "MAF_AudioStartDec Err rsp 0x%x", rsp);
    return FALSE;
  }
  MovSts.CodecStatus = 1;
  return TRUE;
}

BOOL MAF_AudioStopDec() {
  Msg m(MAF_CMD_AUDIODECSTOP);
  m.send(1);
  UINT16 rsp = 0;
  if (!ReadOneRetrying(&rsp, "MAF_AudioStopDec")) return FALSE;
  if (rsp != (DSP_CMD_COMPLETE | MAF_CMD_AUDIODECSTOP)) {
    if (LevelOn()) DBG_LINE(KMUSIC, "MAF_AudioStopDec Err rsp 0x%x", rsp);
    return FALSE;
  }
  MovSts.CodecStatus = 0;
  return TRUE;
}

// ---- Programs, pictures, echo ----

void MAF_SetOvlyAddr(UINT32 ovlyAddr, UINT32 ovlySpacing) {
  Msg m(MAF_CMD_SETOVLYADDR);
  m.dsp_addr(ovlyAddr).u32(ovlySpacing);
  m.send(6);
  UINT16 rsp;
  HDI_readRspFromDSP(&rsp, 1);
}

void MAF_JPEGEnc(UINT32 inputBufAddr, UINT32 outputBufAddr, UINT32 outputBufSize, UINT16 width,
                 UINT16 height, UINT16 inputBufWidth, UINT16 inputFormat, UINT16 qFactor,
                 UINT16 conv422to420, UINT16 lineDouble, UINT16 createEmbeddedTable,
                 MAF_JPEGEncodeOutput* rsp) {
  Msg m(MAF_CMD_JPEGENC);
  m.u32(inputBufAddr).u32(outputBufAddr).u32(outputBufSize);
  m.u16(width).u16(height).u16(inputBufWidth).u16(inputFormat).u16(qFactor);
  m.u16(conv422to420).u16(lineDouble).u16(createEmbeddedTable).u16(0);
  m.send(18);
  UINT16 w[8] = {};
  HDI_readRspFromDSP(w, 8);
  rsp->cmd = w[0];
  rsp->reserved = w[1];
  rsp->jpegFileSize = Join(&w[2]);
  for (int i = 0; i < 3; ++i) rsp->version[i] = w[4 + i];
  rsp->returnCode = w[7];
}

void MAF_ImgDec(UINT32 inputAddr, UINT32 displayBufAddr, UINT16 displayWidth,
                UINT16 displayHeight, UINT16 paintBlackBackground, UINT16 useEmbeddedTable,
                UINT16 imgCodec) {
  Msg m(static_cast<UINT16>(MAF_CMD_IMGDEC + (imgCodec - JPG_FILE)));
  m.u32(inputAddr).u32(displayBufAddr).u16(displayWidth).u16(displayHeight);
  m.u16(paintBlackBackground).u16(useEmbeddedTable);
  m.send(10);
}

void MAF_ImgGetHeaderInfo(UINT32 inputAddr, UINT16* imgWidth, UINT16* imgHeight,
                          UINT16 imgCodec) {
  Msg m(static_cast<UINT16>(MAF_CMD_IMGHEADERINFO + (imgCodec - JPG_FILE)));
  m.u32(inputAddr);
  m.send(4);
  UINT16 rsp[4] = {};
  HDI_readRspFromDSP(rsp, 4);
  *imgWidth = rsp[2];
  *imgHeight = rsp[3];
}

namespace {
void SendImgProc(UINT16 cmd, UINT32 inputAddr, UINT32 outputAddr, UINT16 inputWidth,
                 UINT16 inputHeight, UINT16 inputBufWidth, UINT16 outputBufWidth, UINT16 angle,
                 UINT16 widthDecimation, UINT16 heightDecimation, UINT16 smoothing,
                 MAF_ImgProcOutput* rsp) {
  Msg m(cmd);
  m.u32(inputAddr).u32(outputAddr).u16(inputWidth).u16(inputHeight).u16(inputBufWidth);
  m.u16(0).u16(0).u16(outputBufWidth).u16(angle).u16(0);
  m.u16(widthDecimation).u16(heightDecimation).u16(smoothing).u16(0);
  m.send(18);
  HDI_readRspFromDSP(reinterpret_cast<UINT16*>(rsp), 5);
}
}  // namespace

void MAF_ImgResize(UINT32 inputAddr, UINT32 outputAddr, UINT16 inputWidth, UINT16 inputHeight,
                   UINT16 inputBufWidth, UINT16 outputBufWidth, UINT16 widthDecimation,
                   UINT16 heightDecimation, UINT16 smoothing, MAF_ImgProcOutput* rsp) {
  SendImgProc(MAF_CMD_JPEGRESIZE, inputAddr, outputAddr, inputWidth, inputHeight, inputBufWidth,
              outputBufWidth, 0, widthDecimation, heightDecimation, smoothing, rsp);
}

void MAF_ImgRotate(UINT32 inputAddr, UINT32 outputAddr, UINT16 inputWidth, UINT16 inputHeight,
                   UINT16 inputBufWidth, UINT16 outputBufWidth, UINT16 angle,
                   MAF_ImgProcOutput* rsp) {
  SendImgProc(MAF_CMD_IMGROTATE, inputAddr, outputAddr, inputWidth, inputHeight, inputBufWidth,
              outputBufWidth, angle, 0, 0, 0, rsp);
}

void MAF_Echo() {
  Msg m(MAF_CMD_ECHO);
  m.send(1);
  UINT16 rsp;
  HDI_readRspFromDSP(&rsp, 1);
}

// ---- Rate control ----

namespace {

constexpr UINT32 kRing = 256;

struct RateControl {
  UINT32 targetKBitrate, startTime, totalByteCnt, targetByteCnt;
  UINT32 byteCnt4, byteCnt8, byteCnt64, byteCnt256;
  UINT32 reduceMaxCnt;
  INT16 minQualityLimit;
  UINT32 frameSizeFifo[kRing], tsFifo[kRing];
  UINT32 head;
} rc;

// By the configured video bit rate, from 500 kbit/s down: the six steps every table uses.
INT16 ByRate(INT16 r500, INT16 r350, INT16 r250, INT16 r150, INT16 r100, INT16 below) {
  const UINT32 k = g_cp.videoKBitrate;
  if (k >= 500) return r500;
  if (k >= 350) return r350;
  if (k >= 250) return r250;
  if (k >= 150) return r150;
  if (k >= 100) return r100;
  return below;
}

void Restart(UINT32 now) {
  rc.totalByteCnt = 0;
  rc.targetByteCnt = 0;
  rc.startTime = now;
  rc.byteCnt4 = rc.byteCnt8 = rc.byteCnt64 = rc.byteCnt256 = 0;
  for (UINT32 i = 0; i < kRing; ++i) {
    rc.frameSizeFifo[i] = 0;
    rc.tsFifo[i] = now;
  }
  rc.head = 0;
  rc.reduceMaxCnt = 0;
}

// One window: the new frame in, the one `span` frames back out; its budget in bytes.
UINT32 Slide(UINT32* sum, UINT32 span, UINT32 bytes, UINT32 now) {
  const UINT32 leaving = (rc.head - span) % kRing;
  *sum = *sum + bytes - rc.frameSizeFifo[leaving];
  return ((now - rc.tsFifo[leaving]) * rc.targetKBitrate) >> 3;
}

}  // namespace

void RC_Init(UINT32 kBitrate, INT16* minQ, INT16* maxQ) {
  rc.targetKBitrate = kBitrate;
  Restart(NU_Retrieve_Clock());
  rc.minQualityLimit = ByRate(0x5800, 0x5000, 0x4500, 0x3500, 0x3000, 0x2800);
  const UINT16 width = Mov.par_info.streamWidth;
  if (width <= 360 && rc.minQualityLimit < 0x5800) rc.minQualityLimit += 0x0400;
  if (width <= 176 && rc.minQualityLimit < 0x5800) rc.minQualityLimit += 0x0800;
  *minQ = 0x2800;
  *maxQ = 0x7000;
}

void RC_CalcRateAdjustment(UINT32 bytesGenerated, INT16* minQ, INT16* maxQ) {
  const UINT32 now = NU_Retrieve_Clock();
  rc.frameSizeFifo[rc.head] = bytesGenerated;
  rc.tsFifo[rc.head] = now;
  const UINT32 budget4 = Slide(&rc.byteCnt4, 4, bytesGenerated, now);
  const UINT32 budget8 = Slide(&rc.byteCnt8, 7, bytesGenerated, now);
  const UINT32 budget64 = Slide(&rc.byteCnt64, 64, bytesGenerated, now);
  const UINT32 budget256 = Slide(&rc.byteCnt256, 250, bytesGenerated, now);
  rc.head = (rc.head + 1) % kRing;
  rc.totalByteCnt += bytesGenerated;
  rc.targetByteCnt = (rc.targetKBitrate / 8) * (now - rc.startTime);

  *maxQ = ByRate(0x7000, 0x6800, 0x6000, 0x5800, 0x5000, 0x4800);
  if (now - rc.startTime > 200) {
    if (rc.byteCnt4 > 5 * budget4 || rc.byteCnt8 > 3 * budget8) {
      rc.reduceMaxCnt = 3;
    } else if (rc.byteCnt8 > 2 * budget8) {
      *minQ -= 0x400;
    } else if (rc.byteCnt64 > (3 * budget64) / 2) {
      *minQ -= 0x200;
    } else if (rc.byteCnt256 > (9 * budget256) / 8) {
      *minQ -= 0xB0;
    } else if (rc.totalByteCnt > rc.targetByteCnt) {
      *minQ -= 0x40;
      if (*minQ < 0x4400) *minQ = 0x4400;
    } else {
      *minQ += 0x80;
    }
  }
  // One frame of the low-quality setting per call, so a burst costs the next frames too.
  if (rc.reduceMaxCnt != 0) {
    *maxQ = rc.minQualityLimit;
    *minQ = ByRate(0x1300, 0x0D00, 0x0900, 0x0500, 0x0300, 0x0100);
    rc.reduceMaxCnt -= 1;
  }
  if (*minQ < 0x0100) *minQ = 0x0100;
  if (*minQ > rc.minQualityLimit) *minQ = static_cast<INT16>(rc.minQualityLimit - 0x0700);
  if (rc.targetByteCnt >= 0x80000000u) Restart(now);
}

BOOL RC_CheckIfBufferFull() { return rc.totalByteCnt > rc.targetByteCnt ? TRUE : FALSE; }
