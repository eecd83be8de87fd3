// The frame-audio buffers, the movie's audio output set-up and start, and the input functions
// of the ARM decoders.

#include "VOZarod/DspAlgs/ig_frameaudio.h"

#include <algorithm>
#include <cstring>

#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/DspAlgs/hdi.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/DspAlgs/maf.h"
#include "VOZarod/DspMcBSP/mcbsp.h"
#include "VOZarod/MMCodecMgr/MMCodecManager.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/audiomgr.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/rx_buffers.h"
#include "base/base/panic.h"
#include "base/base/platform.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "drivers/audio/audio_manager.h"
#include "VOZarod/DspAlgs/ig_video.h"
#include "VOZarod/Aviparser/aviparser.h"
#include "platform/audiokit/mp4251d.h"
#include "platform/audiokit/mp4264d.h"
#include "platform/audiokit/mp4270d.h"
#include "platform/nucleus/nucleus.h"

FrameAudioInfo gFAI;
UINT32& CommBufLen = gFAI.CommBufLen;
BOOL bFillTransferBuffer = FALSE;
volatile BOOL g_bWaitFillAudioCmd = FALSE;
NU_EVENT_GROUP* AudioDecodingTaskEventGroup = nullptr;
UINT32 gWmaDecoderState = 0;

namespace {

constexpr const char* kSource = "VOZarod\\DspAlgs\\IG_FrameAudio";
constexpr UINT32 kRecordsPerTransfer = 4;
constexpr UINT32 kAmrSlot = 64;
// Time-outs (ticks) of a decode step waiting for room.
constexpr UNSIGNED kWaitDspFrame = 500;
constexpr UNSIGNED kWaitPcm = 100;
constexpr UNSIGNED kWaitMp3 = 400;
constexpr UNSIGNED kWaitAc3 = 500;
// How far the AC-3 road looks for a sync word.
constexpr UINT32 kAc3SyncScan = 20480;

UINT8* At(UINT32 addr) { return U32_TO_PTR(UINT8*, addr); }

bool IsDspCodec(UINT8 c) { return c == MP3_CODEC || c == AAC_CODEC || c == GSMAMR_CODEC; }
bool IsArmCodec(UINT8 c) {
  return c == ARM_AAC_CODEC || (c >= ARM_MP3_CODEC && c <= ARM_PCM_CODEC && c != ARM_BSAC_CODEC);
}

// The first fill once enough is queued: both transfer buffers, then the output may start.
void FirstFillWhenDue() {
  if (gFAI.bPcmStart || !checkPreBuffering()) return;
  const BOOL frames = isFrameBasedAudio();
  if (g_cp.audioCodec == ARM_PCM_CODEC) {
    FAI_FillTransferBuffer(1, frames);
    FAI_FillTransferBuffer(0, frames);
  } else {
    FAI_FillTransferBuffer(0, frames);
    FAI_FillTransferBuffer(1, frames);
  }
  gFAI.bPcmStart = TRUE;
  MovSts.enableAudioCodecRun = TRUE;
}

// Waits for the DSP's next refill request: TRUE when it came within `ticks`.
bool WaitForRoom(UNSIGNED ticks) {
  if (AudioDecodingTaskEventGroup == nullptr) return false;
  g_bWaitFillAudioCmd = TRUE;
  UNSIGNED got = 0;
  const STATUS s = NU_Retrieve_Events(AudioDecodingTaskEventGroup, EV_AUD_FILLREQUEST, NU_OR_CONSUME, &got, ticks);
  g_bWaitFillAudioCmd = FALSE;
  return s == NU_SUCCESS;
}

// Queues `len` bytes, waiting for refills while they do not fit; FALSE when a wait timed out
// and they were dropped.
bool PushWaiting(const UINT8* p, UINT16 len, BOOL frames, UNSIGNED ticks) {
  while (!FAI_PushBuffer(p, len, frames)) {
    if (!WaitForRoom(ticks)) return false;
  }
  return true;
}

// The current access unit of the ARM decoders' input.
const UINT8* gAudioBuf = nullptr;
// A byte a peek took from the end of one unit before the next: the next read gives it first.
BOOL gCarry = FALSE;
UINT8 gCarryByte = 0;
// What the WMA pull reads into, and the byte it carries between two reads.
UINT8 gResidue[3];
UINT8 gOggReadBuff[512];
// The ARM MPEG audio decoder and what each of its steps reads.
MP4251D_API_Interface gMp3Decoder{};
UINT8 gMp3Input[512];
// The ARM AAC decoder and its frame: the largest unit taken (under 1,536 bytes) with the 7-byte
// header in front.
constexpr UINT32 kAacUnitLimit = 1536;
UINT8 gAacFrame[kAacUnitLimit + 7];
UINT8 gAdtsTemplate[7];
UINT32 gAacHandle = 0;
// The ARM AC-3 decoder: its frame as 16-bit words and the byte order found (-1 not yet, 1 as
// transmitted, 0 each byte pair swapped; -2 no sync word anywhere near: the stream is dead).
struct Ac3Decoder {
  UINT32 handle;
  MP4270D_Status status;
  MP4270D_RevisionType rev;
  UINT16 pk_buf[MP4270D_MAX_FRAME / 2];
  INT32 endianMode;
  UINT32 scanned;  // bytes looked at for the first sync word
};
Ac3Decoder gAc3{};
VorbisDecInterface gOgg{};
// The last Ogg step gave samples: the decoder may hold more.
BOOL gOggMore = FALSE;

// Called by the AC-3 decoder between blocks: nothing to do here.
void VideoCallback() {}

INT16* OutputPcm() { return reinterpret_cast<INT16*>(MovPtr.decodeOutputPCM); }

// Queues decoded PCM: the first fill when it went in at once, else the wait for room (and the
// same bytes again while refills come).
void PushPcm(const UINT8* p, UINT32 bytes, UNSIGNED wait) {
  const auto len = static_cast<UINT16>(std::min<UINT32>(bytes, 0xFFFF));
  if (len == 0) return;
  if (FAI_PushBuffer(p, len, FALSE)) {
    FirstFillWhenDue();
    return;
  }
  PushWaiting(p, len, FALSE, wait);
}

// The next access unit into the input window; false when none is queued.
bool NextAu() {
  if (readIndexA >= writeIndexA) return false;
  UINT8* data = nullptr;
  UINT32 len = 0, at = 0;
  get_audioAU_fromARxBuff(&data, &len, &at);
  gAudioBuf = data;
  Mov.AFrameCtrl.residSamps = data == nullptr ? 0 : len;
  return true;
}

}  // namespace

// ---- The circular buffer ----

void CB_InitBuffer(CircularBuffer* p, UINT32 BufAddr, UINT32 BufSize) {
  p->u32BuffAddr = BufAddr;
  p->u32BufferSize = BufSize;
  p->u32BufferedSize = 0;
  p->u32ReadIndex = 0;
  p->u32WriteIndex = 0;
}

UINT32 CB_GetEmptySize(const CircularBuffer* p) { return p->u32BufferSize - p->u32BufferedSize; }

BOOL CB_PushBuffer(CircularBuffer* p, const UINT8* pBuf, UINT32 BufLen) {
  if (BufLen == 0) return TRUE;
  if (BufLen > CB_GetEmptySize(p)) return FALSE;
  UINT8* base = At(p->u32BuffAddr);
  const UINT32 first = std::min(BufLen, p->u32BufferSize - p->u32WriteIndex);
  std::memcpy(base + p->u32WriteIndex, pBuf, first);
  if (first < BufLen) {
    std::memcpy(base, pBuf + first, BufLen - first);
    p->u32WriteIndex = BufLen - first;
  } else {
    p->u32WriteIndex += BufLen;
    if (p->u32WriteIndex == p->u32BufferSize) p->u32WriteIndex = 0;
  }
  p->u32BufferedSize += BufLen;
  return TRUE;
}

BOOL CB_PopBuffer(CircularBuffer* p, UINT8* pBuf, UINT32 BufLen, BOOL) {
  if (BufLen == 0) return TRUE;
  if (BufLen > p->u32BufferedSize) return FALSE;
  const UINT8* base = At(p->u32BuffAddr);
  const UINT32 first = std::min(BufLen, p->u32BufferSize - p->u32ReadIndex);
  std::memcpy(pBuf, base + p->u32ReadIndex, first);
  if (first < BufLen) {
    std::memcpy(pBuf + first, base, BufLen - first);
    p->u32ReadIndex = BufLen - first;
  } else {
    p->u32ReadIndex += BufLen;
    if (p->u32ReadIndex == p->u32BufferSize) p->u32ReadIndex = 0;
  }
  p->u32BufferedSize -= BufLen;
  return TRUE;
}

UINT32 GetPacketSizeFromCB(const CircularBuffer* p) {
  if (p->u32BufferedSize < 2) return 0;
  const UINT8* base = At(p->u32BuffAddr);
  const UINT32 hi = p->u32ReadIndex + 1 == p->u32BufferSize ? 0 : p->u32ReadIndex + 1;
  return base[p->u32ReadIndex] | (UINT32{base[hi]} << 8);
}

// ---- The frame-audio buffers ----

UINT32 FAI_CommBufLen(UINT8 c) {
  switch (c) {
    case MP3_CODEC:
    case AAC_CODEC: return 6400;
    case GSMAMR_CODEC: return 256;
    case ARM_AAC_CODEC:
    case ARM_MP3_CODEC:
    case ARM_WMA_CODEC:
    case ARM_AC3_CODEC:
    case ARM_OGG_CODEC:
    case ARM_PCM_CODEC: return 0x4000;
    case ARM_MP2_CODEC:
    case ARM_BSAC_CODEC: return 0x4800;
    default: return 0;
  }
}

void FAI_InitBuffer(UINT8 c) {
  if (c == NO_AUDIO) {
    MOVLOG(0x20, "<<IGFRAME_initBuff>> No Audio\n");
    return;
  }
  const UINT32 len = FAI_CommBufLen(c);
  if (len == 0) {
    MOVLOG(0x1000, "Err Not supported in IG codec(%u) %s %d\r\n", static_cast<unsigned>(c), kSource, 432);
    if (IsPanicMode()) AssertCStub(kSource, 433);
    return;
  }
  const UINT32 audio = PTR_TO_U32(MovPtr.audioBuff);
  gFAI.CommBufLen = len;
  gFAI.u32CommBufAddr[0] = audio;
  gFAI.u32CommBufAddr[1] = audio + len;
  gFAI.bBuffEmpty[0] = gFAI.bBuffEmpty[1] = TRUE;
  gFAI.bPcmStart = FALSE;
  gFAI.nBufferedPacket = 0;
  gFAI.ReadingIndex = gFAI.BufferingIndex = 0;
  g_bWaitFillAudioCmd = FALSE;
  UINT32 size = MovPtr.audioBuffSize - 3 * len;
  if (IsDspCodec(c)) {
    std::memset(At(gFAI.u32CommBufAddr[0]), 0, 8);
    std::memset(At(gFAI.u32CommBufAddr[1]), 0, 8);
  } else {
    // The ARM road also takes the DSP scratch buffer, which the DSP does not use for PCM.
    size += MovPtr.audScratchBufSize;
  }
  CB_InitBuffer(&gFAI.cb, gFAI.u32CommBufAddr[1] + len, size);
  MOVLOG(0x20, "AUDIO BUFFER 0x%x, commbuff 0x%x, cirbuff 0x%x", audio, gFAI.u32CommBufAddr[0], gFAI.cb.u32BuffAddr);
}

void FAI_ClearBuffer(BOOL, BOOL, UINT8 audioCodecType) { FAI_InitBuffer(audioCodecType); }

BOOL FAI_PushBuffer(const UINT8* pBuf, UINT16 len, BOOL bFrameBased) {
  if (bFrameBased) {
    const UINT32 words = (UINT32{len} + 1) / 2;
    if (CB_GetEmptySize(&gFAI.cb) < 2 * words + 2) return FALSE;
    const UINT8 count[2] = {static_cast<UINT8>(words), static_cast<UINT8>(words >> 8)};
    CB_PushBuffer(&gFAI.cb, count, 2);
    // An odd frame carries the byte that follows it in the source.
    CB_PushBuffer(&gFAI.cb, pBuf, 2 * words);
    gFAI.nBufferedPacket += 1;
    return TRUE;
  }
  if (CB_GetEmptySize(&gFAI.cb) < len) return FALSE;
  CB_PushBuffer(&gFAI.cb, pBuf, len);
  gFAI.nBufferedPacket += len;
  return TRUE;
}

BOOL FAI_PopBuffer(UINT8* pBuff, UINT16* len, BOOL bFrameBased) {
  *len = 0;
  const UINT8 c = g_cp.audioCodec;
  if (!bFrameBased) {
    if (gFAI.cb.u32BufferedSize < gFAI.CommBufLen || gFAI.CommBufLen == 0) return FALSE;
    CB_PopBuffer(&gFAI.cb, pBuff, gFAI.CommBufLen, FALSE);
    gFAI.nBufferedPacket -= gFAI.CommBufLen;
    *len = static_cast<UINT16>(gFAI.CommBufLen);
    const UINT32 ch = g_cp.audNumChannels;
    const float per = ch <= 2 ? static_cast<float>(gFAI.CommBufLen / ((ch == 0 ? 1 : ch) * 2048))
                              : static_cast<float>(gFAI.CommBufLen / 4096);
    Mov.armAudioConsumeTime = static_cast<UINT32>(static_cast<float>(Mov.armAudioConsumeTime) +
                                                  static_cast<float>(Mov.defaultAudioDispTime) * per);
    return TRUE;
  }
  if (c != GSMAMR_CODEC && c != MP3_CODEC && c != AAC_CODEC) return FALSE;
  const UINT32 words = GetPacketSizeFromCB(&gFAI.cb);
  if (gFAI.cb.u32BufferedSize < 2 || gFAI.cb.u32BufferedSize < 2 * words + 2) return FALSE;
  if (c == GSMAMR_CODEC) {
    UINT8 count[2];
    CB_PopBuffer(&gFAI.cb, count, 2, TRUE);
    UINT8 frame[kAmrSlot] = {};
    if (2 * words > kAmrSlot) {
      // Longer than any AMR frame: it is dropped, the slot keeps what it held.
      for (UINT32 i = 0; i < 2 * words; ++i) CB_PopBuffer(&gFAI.cb, frame, 1, TRUE);
    } else {
      CB_PopBuffer(&gFAI.cb, frame, 2 * words, TRUE);
      // Over 16-bit words: frame byte i in the high half of word i - 1 and the low half of
      // word i.
      pBuff[0] = frame[0];
      for (UINT32 i = 1; 2 * i < kAmrSlot; ++i) {
        pBuff[2 * i - 1] = frame[i];
        pBuff[2 * i] = frame[i];
      }
    }
    gFAI.nBufferedPacket -= 1;
    *len = kAmrSlot;
    return TRUE;
  }
  CB_PopBuffer(&gFAI.cb, pBuff, 2, TRUE);
  CB_PopBuffer(&gFAI.cb, pBuff + 2, 2 * words, TRUE);
  gFAI.nBufferedPacket -= 1;
  *len = static_cast<UINT16>(2 * words);
  return TRUE;
}

BOOL FAI_FillTransferBuffer(UINT16 b, BOOL bFrameBased) {
  if (bFillTransferBuffer) return FALSE;
  bFillTransferBuffer = TRUE;
  BOOL filled = FALSE;
  const bool allowed = b < 2 && gFAI.bBuffEmpty[b] && !(gFAI.bPcmStart && gFAI.ReadingIndex == gFAI.BufferingIndex);
  if (allowed) {
    UINT8* out = At(gFAI.u32CommBufAddr[b]);
    const bool amr = g_cp.audioCodec == GSMAMR_CODEC;
    if (bFrameBased) {
      const bool whole = gFAI.nBufferedPacket >= kRecordsPerTransfer;
      const bool last = !whole && MovSts.availAFrameInFile == 0;
      if (whole || last) {
        if (last) std::memset(out, 0, gFAI.CommBufLen);
        UINT32 at = 0;
        const UINT32 records = whole ? kRecordsPerTransfer : gFAI.nBufferedPacket;
        for (UINT32 i = 0; i < records; ++i) {
          UINT16 len = 0;
          // A record that does not fit the rest of the buffer stays queued.
          const UINT32 need = amr ? kAmrSlot : 2 + 2 * GetPacketSizeFromCB(&gFAI.cb);
          if (at + need <= gFAI.CommBufLen && FAI_PopBuffer(out + at, &len, TRUE)) at += amr ? kAmrSlot : 2 + len;
          gFAI.BufferedCount += 1;
        }
        gFAI.bBuffEmpty[b] = FALSE;
        filled = TRUE;
      }
    } else if (gFAI.cb.u32BufferedSize >= gFAI.CommBufLen) {
      UINT16 len = 0;
      if (FAI_PopBuffer(out, &len, FALSE)) gFAI.BufferedCount += 1;
      gFAI.bBuffEmpty[b] = FALSE;
      filled = TRUE;
    }
  }
  bFillTransferBuffer = FALSE;
  return filled;
}

UINT32 WRG_GetBufferedPacketCount() { return gFAI.nBufferedPacket; }
BOOL WRG_CheckAudioCodecStarted() { return gFAI.bPcmStart; }

UINT32 FAI_FullTransferBuffers() { return (gFAI.bBuffEmpty[0] ? 0 : 1) + (gFAI.bBuffEmpty[1] ? 0 : 1); }

int isFrameBasedAudio() {
  const UINT8 c = g_cp.audioCodec;
  if (IsDspCodec(c)) return 1;
  if (c == ARM_AAC_CODEC || (c >= ARM_MP3_CODEC && c <= ARM_PCM_CODEC)) return 0;
  ReportCStub(kSource, 2020, 0);
  return 1;
}

unsigned char checkPreBuffering() {
  const bool ffResume = Mov.lastCommand[0] == MOVCTRL_FF_RESUME && MovSts.availAFrameInFile == 0;
  if (g_cp.audioCodec < ARM_AAC_CODEC) {
    UINT32 target = total_asamplecount;
    if (g_cp.audioCodec == GSMAMR_CODEC) target *= audioESD.framesPerSample;
    if (target == 0 || target >= 20) target = 20;
    return (gFAI.nBufferedPacket >= target || (ffResume && readIndexA > 8)) ? 1 : 0;
  }
  return (gFAI.nBufferedPacket >= 10 * gFAI.CommBufLen || (ffResume && readIndexA >= 1)) ? 1 : 0;
}

void FAI_FlushStream() {
  if (!IsArmCodec(g_cp.audioCodec) || gFAI.CommBufLen == 0) return;
  static const UINT8 kSilence[1024] = {};
  UINT32 pad = (gFAI.CommBufLen - gFAI.cb.u32BufferedSize % gFAI.CommBufLen) % gFAI.CommBufLen;
  if (pad > CB_GetEmptySize(&gFAI.cb)) pad = 0;
  while (pad > 0) {
    const auto n = static_cast<UINT16>(std::min<UINT32>(pad, sizeof kSilence));
    FAI_PushBuffer(kSilence, n, FALSE);
    pad -= n;
  }
  if (gFAI.bPcmStart || gFAI.cb.u32BufferedSize == 0) return;
  FAI_FillTransferBuffer(g_cp.audioCodec == ARM_PCM_CODEC ? 1 : 0, FALSE);
  FAI_FillTransferBuffer(g_cp.audioCodec == ARM_PCM_CODEC ? 0 : 1, FALSE);
  gFAI.bPcmStart = TRUE;
  MovSts.enableAudioCodecRun = TRUE;
}

// ---- Output set-up and start ----

void IG_FrameAudioDecodeInit(unsigned long Fs, UINT8 no_of_channel, UINT8) {
  gFAI.BufferedCount = 0;
  if (g_CodecType != CODEC_IG) IG_Exchange(TRUE);
  IG_InitCodec();
  // The music engine's codec manager must have given the DSP back first.
  if (NEW_DSP_MANAGER && IsPanicMode()) AssertCStub(kSource, 927);
  cmdlock_obtain(kSource, 929);
  const DSP_CODEC_TYPE kind = getDspCodecType();
  if (kind != gIG_codecInfo.dspct) {
    const DSPCODESOURCE* code = kind == CODECTYPE_NONE ? nullptr : getDecodeDspCode(kind);
    MOVLOG(0x20, "<<IGFRAME_AUDINIT>>IG_FrameAudioDecodeInit pDspCode 0x%x, ", code == nullptr ? 0u : PTR_TO_U32(code));
    if (code != nullptr) {
      gIG_codecInfo.dspct = kind;
      HDI_loadDSPCode(code);
      HDI_loadOverlaysToSDRAM(code);
      MAF_SetOvlyAddr(0xB27000, 0x8000);
    }
  }
  McBSP_initForMovie(static_cast<AUDIO_CODEC>(g_cp.audioCodec), McBspID, g_cp.audNumChannels, static_cast<UINT32>(Fs));
  cmdlock_release(kSource, 949);
  g_cp.audNumChannels = no_of_channel;
  g_cp.audSampleRate = static_cast<UINT32>(Fs);
  FAI_ClearBuffer(FALSE, TRUE, g_cp.audioCodec);
  AudioDecodingTaskEventGroup = MovTaskEvents(T_AUD);
}

UINT32 IG_FrameAudioStart(UINT32 interval) {
  MOVLOG(0x20, "<<IGAUD>>IG_FrameAudioStart");
  Mov.audio_dts_offset = static_cast<INT32>(NU_Retrieve_Clock() - Mov.AVTresync_starttime);
  if (interval != 0) {
    NU_Sleep(interval);
    MOVLOG(0x20, "<<IGAUD>>Audio sound delay time (%d)", static_cast<int>(interval));
  }
  const int lock = cmdlock_obtain(kSource, 1947);
  if (lock != 0) MOVLOG(0x1, "<<IGAUD_WMA_ERR>>CMDLOCK Error=%d!!(File:%s, Line:%d)", lock, kSource, 1950);
  const UINT8 c = g_cp.audioCodec;
  const UINT32 ch = g_cp.audNumChannels;
  const UINT32 scratch = PTR_TO_U32(MovPtr.audScratchBuf);
  const UINT32 b0 = gFAI.u32CommBufAddr[0], b1 = gFAI.u32CommBufAddr[1];
  const auto codec = static_cast<AUDIO_CODEC>(c);
  if (c == MP3_CODEC) {
    if (audioType == 0x20) MAF_AudLoadDec(codec, b0, b1, gFAI.CommBufLen, scratch, ch * 9216);
    else if (audioType == 0x21 || audioType == 0x22) MAF_AudLoadDec(codec, b0, b1, gFAI.CommBufLen, scratch, ch * 4608);
  } else if (c == AAC_CODEC) {
    g_cp.audSampleRate = audioESD.samplingFrequency;
    MAF_AudLoadDec(codec, b0, b1, gFAI.CommBufLen, scratch, ch * 8192);
  } else if (c == GSMAMR_CODEC) {
    MAF_AudLoadDec(codec, b0, b1, gFAI.CommBufLen, scratch, ch * 1280);
  } else if (IsArmCodec(c)) {
    MAF_AudLoadDec(codec, b0, b1, gFAI.CommBufLen, PTR_TO_U32(MovPtr.audioBuff), gFAI.CommBufLen);
  } else if (IsPanicMode()) {
    AssertCStub(kSource, 1980);
  }
  CAudioManager* audio = CAudioManager::pSelf;
  if (audio != nullptr) audio->SetSampleFreq(static_cast<int>(g_cp.audSampleRate));
  MAF_AudioStartDec(McBspID);
  if (lock == 0) cmdlock_release(kSource, 1988);
  if (audio != nullptr) {
    audio->AmpPowerOn();
    audio->SetMute(false);
  }
  MovSts.pcmStart = TRUE;
  return 1;
}

// ---- Decode steps ----

void IG_FrameAudioDecodeforDSP(const UINT8* bitstream, UINT32 length, UINT32, UINT8) {
  // A record that could never fit a transfer buffer would stop the queue for good.
  if (length + 3 > gFAI.CommBufLen) {
    MOVLOG(0x20, "<<IG_AUD_WARN>> Can't push the frame to circular buffer \n");
    return;
  }
  const UINT16 len = static_cast<UINT16>(length);
  if (FAI_PushBuffer(bitstream, len, TRUE)) {
    FirstFillWhenDue();
    return;
  }
  if (!PushWaiting(bitstream, len, TRUE, kWaitDspFrame)) {
    MOVLOG(0x20, "<<IG_AUD_WARN>> Can't push the frame to circular buffer \n");
  }
}

void IG_FrameAudioDecodeforPCM(const UINT8* bitstream, UINT32 length, UINT32, UINT8) {
  const UINT16 len = static_cast<UINT16>(std::min<UINT32>(length, 0xFFFF));
  if (FAI_PushBuffer(bitstream, len, FALSE)) {
    FirstFillWhenDue();
    return;
  }
  PushWaiting(bitstream, len, FALSE, kWaitPcm);
}

void IG_FrameAudioDecodeforPCMInit() {}

void IG_FrameAudioDecodeforMP3Init() {
  gMp3Decoder.p_output = reinterpret_cast<int16_t*>(MovPtr.decodeOutputPCM);
  const MP4251D_API_Params params{};
  MOVLOG(0x20, "<<IGAUD>> %s\n", MP4251D_API_version());
  if (MP4251D_API_init(&gMp3Decoder, &params) != 0) MOVLOG(0x20, "<<IGAUD_ERR>> MPEG audio decoder init failed\n");
  Mov.AFrameCtrl = {};
}

void IG_FrameAudioDecodeforMP3(const UINT8*, UINT32, UINT32, UINT8) {
  // The read grows with the rate, so that a step keeps up with the sound played.
  const UINT32 rate = g_cp.audSampleRate;
  const UINT32 size = rate >= 48000 ? 512 : rate > 24000 ? 384 : 256;
  const int got = getAudioData(gMp3Input, size);
  int r = MP4251D_API_process(&gMp3Decoder, gMp3Input, got > 0 ? static_cast<UINT32>(got) : 0);
  while (r > 0) {
    const UINT32 pairs = gMp3Decoder.length / 2;
    if (pairs == 384 || pairs == 576 || pairs == 1152) {
      const auto* pcm = reinterpret_cast<const UINT8*>(gMp3Decoder.p_output);
      const auto bytes = static_cast<UINT16>(pairs * 4);
      if (!FAI_PushBuffer(pcm, bytes, FALSE)) {
        // The queue is full: the output runs, so the next refill makes room.
        PushWaiting(pcm, bytes, FALSE, kWaitMp3);
        return;
      }
    }
    r = MP4251D_API_process(&gMp3Decoder, nullptr, 0);
  }
  FirstFillWhenDue();
}

void IG_FrameAudioDecodeforAACInit() {
  Mov.AFrameCtrl = {};
  UINT32 revision = 0;
  MP4264D_init(&revision);
  MP4264D_Params instance{};
  instance.bytes[12] = 1;
  instance.bytes[13] = 0;
  if (gAacHandle != 0) MP4264D_delete(gAacHandle);
  MP4264D_MemResult mem{};
  gAacHandle = MP4264D_createStatic(&instance, &mem);
  if (gAacHandle == 0) {
    if (IsPanicMode()) AssertCStub(kSource, 1616);
    return;
  }
  MP4264D_setOutputBuffer(gAacHandle, OutputPcm(), OutputPcm());
  MP4264D_Status st{};
  st.nChannels = g_cp.audNumChannels;
  st.sampFreq = 0;
  st.streamType = MP4264D_RAW;
  MP4264D_control(gAacHandle, MP4264D_SET, &st);
  AACAdts_InitFrameHeader();
}

void IG_FrameAudioDecodeforAAC(const UINT8*, UINT32, UINT32, UINT8) {
  std::memset(gAacFrame, 0, sizeof gAacFrame);
  const UINT32 len = AAC_GetWholeFrame(gAacFrame);
  const int r = MP4264D_process(gAacHandle, gAacFrame, len);
  if (r <= 0) return;
  MP4264D_Status st{};
  MP4264D_control(gAacHandle, MP4264D_GET, &st);
  UINT32 count = 0;
  MP4264D_getSamples(gAacHandle, &count);
  if (readIndexA == 1 && st.lastFrameSampleRate != 0) {
    // The first unit tells the rate the output really has (twice the core's with SBR).
    g_cp.audSampleRate = st.lastFrameSampleRate;
    Mov.defaultAudioDispTime = 1024000u / st.lastFrameSampleRate;
    Mov.gAudioIntervalTime = 1024000.0f / static_cast<float>(st.lastFrameSampleRate);
  }
  PushPcm(MovPtr.decodeOutputPCM, (static_cast<UINT32>(r) & 0x3FFF) * 4, kWaitPcm);
}

UINT32 getSamplingRate() { return audioESD.samplingFrequency; }

int AACAdts_InitFrameHeader() {
  const UINT32 ch = g_cp.audNumChannels;
  gAdtsTemplate[0] = 0xFF;
  gAdtsTemplate[1] = 0xF1;
  gAdtsTemplate[2] = static_cast<UINT8>(0x40 | (get_audio_FsIndex(g_cp.audSampleRate) << 2) | ((ch >> 2) & 1));
  gAdtsTemplate[3] = static_cast<UINT8>(ch << 6);
  gAdtsTemplate[4] = 0x00;
  gAdtsTemplate[5] = 0x1F;
  gAdtsTemplate[6] = 0xFC;
  return 0;
}

const UINT8* AacAdtsTemplate() { return gAdtsTemplate; }

UINT32 AAC_GetWholeFrame(UINT8* outbuf) {
  UINT8* data = nullptr;
  UINT32 len = 0, at = 0;
  get_audioAU_fromARxBuff(&data, &len, &at);
  if (data == nullptr || len >= kAacUnitLimit) return 0;
  // A unit of six bytes or less keeps the cleared header in front of it and is not decoded.
  if (len <= 6) return 0;
  const UINT32 f = len + 7;
  std::memcpy(outbuf, gAdtsTemplate, 7);
  outbuf[3] = static_cast<UINT8>(outbuf[3] | (f >> 11));
  outbuf[4] = static_cast<UINT8>(f >> 3);
  outbuf[5] = static_cast<UINT8>(outbuf[5] | ((f & 7) << 5));
  std::memcpy(outbuf + 7, data, len);
  return f;
}

void IG_FrameAudioDecodeforAC3Init() {
  if (gAc3.handle != 0) MP4270D_delete(gAc3.handle);
  gAc3.status = {};
  gAc3.status.disableSurroundChannels = 1;
  gAc3.handle = MP4270D_initialize(OutputPcm(), gAc3.pk_buf, &gAc3.status, VideoCallback);
  MP4270D_getRevision(&gAc3.rev);
  gAc3.endianMode = -1;
  gAc3.scanned = 0;
  gAc3.status = {};
  gAc3.status.disableSurroundChannels = 1;
  Mov.AFrameCtrl = {};
  if (AVIAudioStreamInfo.dwScale != 0) {
    g_cp.audBytesPerSec = static_cast<UINT32>(static_cast<float>(AVIAudioStreamInfo.dwRate) /
                                              static_cast<float>(AVIAudioStreamInfo.dwScale));
  }
}

UINT32 AC3_GetWholeFrame(UINT8* outbuf) {
  const bool swapped = gAc3.endianMode == 0;
  const UINT8 s0 = swapped ? 0x77 : 0x0B, s1 = swapped ? 0x0B : 0x77;
  UINT8 peek[2];
  UINT32 tries = 0;
  for (; tries < kAc3SyncScan; ++tries) {
    if (showAudioData(peek, 2) != 2) return 0;
    if (peek[0] == s0 && peek[1] == s1) break;
    getAudioData(peek, 1);
  }
  if (tries == kAc3SyncScan) return 0;
  if (getAudioData(outbuf, 10) != 10) return 0;
  const UINT8 code = swapped ? outbuf[5] : outbuf[4];
  const UINT32 size = MP4270D_getFrameSize(code >> 6, code & 0x3F);
  // A code naming no frame: the header is skipped and the next sync word looked for.
  if (size < 10 || size > MP4270D_MAX_FRAME) return 0;
  if (static_cast<UINT32>(getAudioData(outbuf + 10, size - 10)) != size - 10) return 0;
  if (!swapped) AC3_freadConvert(outbuf, reinterpret_cast<UINT16*>(outbuf), size / 2);
  return size;
}

void IG_FrameAudioDecodeforAC3(const UINT8*, UINT32, UINT32, UINT8, UINT8) {
  if (gAc3.endianMode == -2) return;
  if (gAc3.endianMode == -1) {
    UINT8 peek[2];
    while (gAc3.endianMode == -1) {
      if (gAc3.scanned >= kAc3SyncScan) {
        // No AC-3 here: the sound ends, the picture plays on.
        MOVLOG(0x20, "<<IGFRAMEAUD_AC3DEC_ERR>>Can't find sync word!!");
        gAc3.endianMode = -2;
        MOV_EndAudioStream();
        return;
      }
      if (showAudioData(peek, 2) != 2) return;  // more is not buffered yet
      if (peek[0] == 0x0B && peek[1] == 0x77) {
        gAc3.endianMode = 1;
      } else if (peek[0] == 0x77 && peek[1] == 0x0B) {
        gAc3.endianMode = 0;
      } else {
        const UINT32 skip = peek[1] == 0x77 || peek[1] == 0x0B ? 1 : 2;
        getAudioData(peek, skip);
        gAc3.scanned += skip;
      }
    }
  }
  const UINT32 len = AC3_GetWholeFrame(reinterpret_cast<UINT8*>(gAc3.pk_buf));
  if (len == 0 || MP4270D_process(gAc3.handle, gAc3.pk_buf, len) <= 0) return;
  MP4270D_control(gAc3.handle, MP4270D_GET, &gAc3.status);
  UINT32 n = 0;
  const INT16* samples = MP4270D_getSamples(gAc3.handle, &n);
  if (samples == nullptr || n == 0) {
    MOVLOG(0x20, "Critical Error sampleCount %d", static_cast<int>(n));
    return;
  }
  const auto* pcm = reinterpret_cast<const UINT8*>(samples);
  const auto bytes = static_cast<UINT16>(n * 2);
  if (FAI_PushBuffer(pcm, bytes, FALSE)) {
    if (!gFAI.bPcmStart && checkPreBuffering()) g_cp.audSampleRate = getSamplingRate();
    FirstFillWhenDue();
    return;
  }
  if (!PushWaiting(pcm, bytes, FALSE, kWaitAc3)) MOVLOG(0x1000, "SKIP PUSH event_status not SUCESS");
}

void IG_FrameAudioDecodeforWMAInit() {
  if (gWmaDecoderState != 0) WMADEC_close(gWmaDecoderState);
  gWmaDecoderState = 0;
  if (WMADEC_create(&gWmaDecoderState) != WMADEC_OK) {
    MOVLOG(0x20, "<<AUD>> WMA Library is not working! check! -->%s(%d)", kSource, 1708);
  }
  WMADEC_setAsfParams(gWmaDecoderState, g_cp.audSampleRate, g_cp.audBytesPerSec, g_cp.wmaBlockAlign, 2,
                      g_cp.audNumChannels, g_cp.wmaEncodeOpt);
  if (WMADEC_init(gWmaDecoderState) != WMADEC_OK) {
    MOVLOG(0x20, "<<AUD>> WMA Library is not working! check! -->%s(%d)", kSource, 1722);
  }
  OutputPcm()[0] = OutputPcm()[1] = 0;
  Mov.AFrameCtrl = {};
}

void IG_FrameAudioDecodeforWMA(const UINT8*, UINT32, UINT32, UINT8) {
  const auto* pcm = reinterpret_cast<const UINT8*>(OutputPcm());
  // A call that names no samples is tried again, a few times at most.
  for (int tries = 0; tries < 8; ++tries) {
    UINT32 n = 0;
    if (WMADEC_process(gWmaDecoderState, &n) != WMADEC_OK) return;
    if (n == 0) continue;
    const UINT32 s = WMADEC_getData(gWmaDecoderState, OutputPcm(), n);
    // The decoder gives stereo pairs whatever the stream has, as the DSP is told two channels.
    if (s > 0) PushPcm(pcm, s * 4, kWaitPcm);
    if (s == n) return;
  }
}

void IG_FrameAudioDecodeforOGGInit() {
  const UINT32 v = VorbisDec_getVersion();
  MOVLOG(0x1000, "Vorbis ARM decoder version: %d.%d.%d", static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF),
         static_cast<int>(v & 0xFF));
  gOgg.p_output = OutputPcm();
  gOggMore = FALSE;
  if (VorbisDec_init(&gOgg)) {
    OutputPcm()[0] = OutputPcm()[1] = 0;
    Mov.AFrameCtrl = {};
  } else {
    MOVLOG(0x1000, "Decoder init failed");
  }
}

void IG_FrameAudioDecodeforOGG(const UINT8*, UINT32, UINT32, UINT8) {
  UINT16 block[64] = {};
  gOgg.lengthRequested = 1024;
  VorbisDec_process(&gOgg);
  gOggMore = gOgg.decState == 0 && gOgg.lengthAvailable != 0;
  if (gOgg.decState == VORBISDEC_NEED_DATA || gOgg.decState == VORBISDEC_BAD_STREAM) return;
  const auto* out = reinterpret_cast<const UINT16*>(gOgg.p_output);
  // Whole blocks of 64 samples, then what is left: every sample decoded is queued, each block
  // waiting for room while it does not fit.
  for (UINT32 at = 0; at < gOgg.lengthAvailable; at += 64) {
    const UINT32 n = std::min<UINT32>(64, gOgg.lengthAvailable - at);
    APP_fwriteConvert(out + at, block, n);
    const auto* bytes = reinterpret_cast<const UINT8*>(block);
    if (FAI_PushBuffer(bytes, static_cast<UINT16>(2 * n), FALSE)) {
      FirstFillWhenDue();
    } else if (!PushWaiting(bytes, static_cast<UINT16>(2 * n), FALSE, kWaitPcm)) {
      return;
    }
  }
}

BOOL IG_FrameAudioDecoderHasMore() { return g_cp.audioCodec == ARM_OGG_CODEC && gOggMore; }

// ---- The ARM decoders' input ----

int getAudioData(UINT8* buf, UINT32 size) {
  if (size == 0) return 0;
  UINT32 got = 0;
  if (gCarry) {
    buf[got++] = gCarryByte;
    gCarry = FALSE;
  }
  while (got < size) {
    UINT32& rest = Mov.AFrameCtrl.residSamps;
    if (rest == 0) {
      // A read that reaches the last unit written stops there with what it has.
      if (!NextAu()) break;
      continue;
    }
    const UINT32 n = std::min(rest, size - got);
    std::memcpy(buf + got, gAudioBuf, n);
    gAudioBuf += n;
    rest -= n;
    got += n;
  }
  return static_cast<int>(got);
}

int showAudioData(UINT8* buf, UINT32 size) {
  if (size == 0) return 0;
  UINT32& rest = Mov.AFrameCtrl.residSamps;
  if (!gCarry) {
    while (rest == 0 && NextAu()) {
    }
    if (rest == 1 && readIndexA < writeIndexA) {
      // The next unit may lie at the ring's start: the last byte goes with it as a carry.
      gCarryByte = *gAudioBuf;
      gCarry = TRUE;
      rest = 0;
      while (rest == 0 && NextAu()) {
      }
    }
  }
  const UINT32 have = (gCarry ? 1 : 0) + rest;
  if (have < size) {
    MOVLOG(0x20, "<<AUD_ARMAUDIOLIB_ERR>> The size of requested data is not available!!!\n");
    return 0;
  }
  UINT32 at = 0;
  if (gCarry) buf[at++] = gCarryByte;
  std::memcpy(buf + at, gAudioBuf, size - at);
  return static_cast<int>(size);
}

UINT32 GetBitStreamData(UINT32, UINT32 numBytesRequested, UINT8** ppData) {
  if (numBytesRequested == 0) return 0;
  UINT32& carried = Mov.AFrameCtrl.residLen;
  UINT8* out = Mov.ASF.bitStreamBuf;
  const UINT32 limit = sizeof Mov.ASF.bitStreamBuf;
  numBytesRequested = std::min(numBytesRequested, limit - 1);
  if (carried >= numBytesRequested) MOVLOG(0x20, "<<AUD_WMALIB_ERR>> Ooops!!  check me plz!\n");
  UINT32 at = 0;
  if (carried == 1) out[at++] = gResidue[0];
  const UINT32 m = numBytesRequested > carried ? numBytesRequested - carried : 0;
  // Reads are whole 16-bit words: an odd rest reads one more byte, carried to the next call.
  const UINT32 even = (m + 1) & ~1u;
  const int got = getAudioData(out + at, even);
  if (static_cast<UINT32>(got) < even) MOVLOG(0x20, "<<AUD_WMALIB_WARN>> Not enough wma audio data from getAudioData()  \n");
  if (m & 1) {
    gResidue[0] = out[at + even - 1];
    carried = 1;
  } else {
    carried = 0;
  }
  *ppData = out;
  return numBytesRequested;
}

uint32_t WMAFileCBGetData(uint32_t offset, uint32_t numBytes, uint8_t** ppData) {
  return GetBitStreamData(offset, numBytes, ppData);
}

uint32_t DECODER__oggRead(uint16_t* pDst, uint32_t strmLen) {
  strmLen = std::min<UINT32>(strmLen, sizeof gOggReadBuff / 2);
  auto got = static_cast<UINT32>(getAudioData(gOggReadBuff, 2 * strmLen));
  // Only what the stream holds goes on: zeros in its place would break the page being read when
  // the rest of it comes with a later unit. An odd last byte is read again next time, unless it
  // is the stream's very last: then a zero follows it.
  if (got % 2 == 1) {
    const bool last = MovSts.availAFrameInFile == 0 && readIndexA >= writeIndexA;
    if (last) {
      gOggReadBuff[got++] = 0;
    } else {
      gCarryByte = gOggReadBuff[got - 1];
      gCarry = TRUE;
    }
  }
  APP_freadConvert(gOggReadBuff, pDst, got / 2);
  return got / 2;
}

void APP_freadConvert(const UINT8* input, UINT16* output, UINT32 count) {
  for (UINT32 i = 0; i < count; ++i) output[i] = static_cast<UINT16>((input[2 * i] << 8) | input[2 * i + 1]);
}

void AC3_freadConvert(const UINT8* input, UINT16* output, UINT32 count) { APP_freadConvert(input, output, count); }

void APP_fwriteConvert(const UINT16* input, UINT16* output, UINT32 count) {
  std::memmove(output, input, count * sizeof(UINT16));
}
