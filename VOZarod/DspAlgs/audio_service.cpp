// The DSP audio services beside the images: the camcorder's encoded-audio hand-out and the
// stops of a DSP audio encoder or decoder.

#include "VOZarod/DspAlgs/dsp_code.h"

#include "VOZarod/DspAlgs/maf.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "VOZarod/src/movie_engine.h"

namespace {
// An AMR frame arrives as 32 words, one byte in the low half of each.
constexpr UINT32 kAmrFrameWords = 32;
constexpr const char* kAudioSource = "VOZarod\\DspAlgs\\IGIF\\audio";

void DropOutstandingReply() {
  if (HDI_waitingForResponse == 1) {
    UINT16 rsp[MAX_SZ_HDIMSG];
    HDI_readRspFromDSP(rsp, MAX_SZ_HDIMSG);
  }
}
}  // namespace

UINT16* audioPtrE = nullptr;
UINT16* audioPtrEEnd = nullptr;
AUDIO_CODEC audioCodec = NO_AUDIO;

void SetAudioCodecVariable(AUDIO_CODEC codec) { audioCodec = codec; }

INT32 SaveAudBuffer(const UINT16* buf, UINT32 numWords, UINT32 /*timestamp*/) {
  if (Mov.fileFormat != RAW_FILE) return static_cast<INT32>(numWords);
  if (audioPtrE == nullptr || audioPtrEEnd == nullptr ||
      numWords > static_cast<UINT32>(audioPtrEEnd - audioPtrE)) {
    return -1;
  }
  for (UINT32 i = 0; i < numWords; ++i) audioPtrE[i] = buf[i];
  audioPtrE += numWords;
  return static_cast<INT32>(numWords);
}

INT32 GetAudBuffer(const UINT16* buf, UINT32 numWords, UINT32 timestamp, UINT8* u32GetBuf) {
  if (u32GetBuf == nullptr) return SaveAudBuffer(buf, numWords, timestamp);
  if (Mov.fileFormat != RAW_FILE) return static_cast<INT32>(numWords);
  if (audioCodec == GSMAMR_CODEC) {
    // Whole frames only: a partial one at the end is not a frame the writer could use.
    for (UINT32 f = 0; f + kAmrFrameWords <= numWords; f += kAmrFrameWords) {
      for (UINT32 i = 0; i < kAmrFrameWords; ++i) {
        *u32GetBuf++ = static_cast<UINT8>(buf[f + i] & 0xFF);
      }
    }
  } else {
    for (UINT32 i = 0; i < numWords; ++i) {
      *u32GetBuf++ = static_cast<UINT8>(buf[i] & 0xFF);
      *u32GetBuf++ = static_cast<UINT8>(buf[i] >> 8);
    }
  }
  return static_cast<INT32>(numWords);
}

void StopAudioEnc() {
  DropOutstandingReply();
  if (audioCodec != NO_AUDIO) MAF_AudioStopEnc();
}

void StopAudioDec() {
  if (g_cp.audioCodec == NO_AUDIO) return;
  cmdlock_obtain(kAudioSource, 332);
  // Another task may have stopped it while this one waited for the lock.
  if (g_cp.audioCodec != NO_AUDIO) {
    DropOutstandingReply();
    MAF_AudioStopDec();
    HDI_initFlags();
    MAF_Echo();
    HDI_initFlags();
    g_cp.audioCodec = NO_AUDIO;
  }
  cmdlock_release(kAudioSource, 355);
}

INT32 StartAudioEnc(AUDIO_CODEC) { return 0; }
INT32 StartAudioDec() { return 0; }
INT32 ServiceAudioEnc() { return 0; }
INT32 ServiceAudioDec() { return 0; }
