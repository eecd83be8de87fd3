// The codec interface's audio side.

#include "VOZarod/src/audio_codec_if.h"

#include <cstring>

#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/DspAlgs/hdi.h"
#include "VOZarod/DspAlgs/ig_frameaudio.h"
#include "VOZarod/DspAlgs/maf.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/rx_buffers.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "drivers/audio/audio_manager.h"

namespace {
constexpr const char* kSource = "VOZarod\\src\\codec_if";
constexpr UINT8 kAmrBytes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};

bool DrivenByAudioManager(UINT8 c) {
  return c == MP3_CODEC || c == AAC_CODEC || c == GSMAMR_CODEC || c == ARM_AAC_CODEC ||
         (c >= ARM_MP3_CODEC && c <= ARM_PCM_CODEC);
}
}  // namespace

UINT32 AmrFrameBytes(UINT8 type) { return kAmrBytes[type & 0xF]; }

void set_AudioDriver_forVod(UINT8 codec, UINT8 fsIndex, UINT32) {
  if (!DrivenByAudioManager(codec) || CAudioManager::pSelf == nullptr) return;
  CAudioManager::pSelf->SetSampleFreqIndex(fsIndex);
}

int DSP_AUDIO_decode_init(UINT8 codec, UINT8, UINT32 frequency, UINT8 channels) {
  IG_FrameAudioDecodeInit(frequency, channels, 1);
  set_AudioDriver_forVod(codec, get_audio_FsIndex(frequency), frequency);
  return 0;
}

int DSP_AUDIO_decode(const UINT8* bitstream, UINT32 length, UINT32 frames) {
  if (g_cp.audioCodec != GSMAMR_CODEC || frames <= 1) {
    if (frames != 0) IG_FrameAudioDecodeforDSP(bitstream, length, frames, 1);
    return 0;
  }
  UINT32 at = 0;
  for (UINT32 i = 0; i < frames && at < length; ++i) {
    UINT32 n = AmrFrameBytes(static_cast<UINT8>(bitstream[at] >> 3));
    // A frame of an unused type, or one running past the unit, ends what can be told apart.
    if (n == 0 || at + n > length) break;
    IG_FrameAudioDecodeforDSP(bitstream + at, n, 1, 1);
    at += n;
  }
  return 0;
}

int ARM_AUDIO_decode_init(UINT8 codec, UINT8 fsIndex, UINT32 frequency, UINT8 channels) {
  if (CAudioManager::pSelf != nullptr) CAudioManager::pSelf->SetSampleFreqIndex(fsIndex);
  g_cp.audioCodec = codec;
  IG_FrameAudioDecodeInit(frequency, channels, 0);
  std::memset(MovPtr.decodeOutputPCM, 0, 8192);
  switch (codec) {
    case ARM_AAC_CODEC: IG_FrameAudioDecodeforAACInit(); break;
    case ARM_MP3_CODEC: IG_FrameAudioDecodeforMP3Init(); break;
    case ARM_WMA_CODEC: IG_FrameAudioDecodeforWMAInit(); break;
    case ARM_AC3_CODEC: IG_FrameAudioDecodeforAC3Init(); break;
    case ARM_OGG_CODEC: IG_FrameAudioDecodeforOGGInit(); break;
    case ARM_PCM_CODEC: IG_FrameAudioDecodeforPCMInit(); break;
    default: break;
  }
  return 0;
}

int ARM_AUDIO_decode(const UINT8* bitstream, UINT32 length, UINT32 frames) {
  switch (g_cp.audioCodec) {
    case ARM_AAC_CODEC: IG_FrameAudioDecodeforAAC(bitstream, length, frames, 0); break;
    case ARM_MP3_CODEC: IG_FrameAudioDecodeforMP3(bitstream, length, frames, 0); break;
    case ARM_WMA_CODEC: IG_FrameAudioDecodeforWMA(bitstream, length, frames, 0); break;
    case ARM_AC3_CODEC: IG_FrameAudioDecodeforAC3(bitstream, length, frames, 0, 0); break;
    case ARM_OGG_CODEC: IG_FrameAudioDecodeforOGG(bitstream, length, frames, 0); break;
    case ARM_PCM_CODEC: IG_FrameAudioDecodeforPCM(bitstream, length, frames, 0); break;
    default: break;
  }
  return 0;
}

UINT8 check_decoded_pcmbuffer(UINT8 codec) {
  if (codec == MP3_CODEC || codec == AAC_CODEC || codec == GSMAMR_CODEC || codec == ARM_BSAC_CODEC) return 0;
  if (codec == ARM_AAC_CODEC || (codec >= ARM_MP3_CODEC && codec <= ARM_PCM_CODEC)) {
    return gFAI.cb.u32BufferedSize >= 10 * gFAI.CommBufLen ? 0xFF : 0;
  }
  return 0xFF;
}

void audio_decode_stop(UINT8 codec) {
  MOVLOG(0x20, "<<CODEC_IF>>Audio Codec released(%d) !!! -->%s(%d)\n", static_cast<int>(codec), kSource, __LINE__);
  DSP_AUDIO_StopCodec(g_cp.audioCodec);
}

void DSP_AUDIO_StopCodec(UINT8 codec) {
  if (codec == NO_AUDIO || codec >= ARM_AAC_CODEC) return;
  if (MovSts.endReason == MOV_CODEC_ERR_NOTRESPONSE) return;
  cmdlock_obtain(kSource, __LINE__);
  if (g_cp.audioCodec != NO_AUDIO) {
    if (HDI_waitingForResponse == 1) {
      UINT16 rsp[32];
      HDI_readRspFromDSP(rsp, 32);
    }
    MAF_AudioStopDec();
    HDI_initFlags();
    HDI_initFlags();
    g_cp.audioCodec = NO_AUDIO;
  }
  cmdlock_release(kSource, __LINE__);
}
