// Who owns the DSP, and its interrupt: the shared core every user of the DSP programs stands on.
//
// Two families of programs take turns in the DSP: the media-codec programs driven through the
// mailbox (CODEC_IG: movie and music decoders, the camcorder's encoder, the picture programs)
// and the imaging library (CODEC_TI, ti_codec.h), which has a command protocol of its own.
// IG_Exchange hands the DSP from one to the other; the imaging library is unloaded when the
// media codecs take it back, and the media codecs' image is forgotten, so the next user
// downloads its own.
//
// Interrupt 11 has one low-level handler and one HISR, "DSPISR", installed once by
// IG_InitCodec. The HISR reads the reply and request words and wakes the task that waits:
// a decoded video frame (bit 0x10 of gpCurDecodingTaskEventGroup, ig_video.h), a picture decode (bit 0x8 of T_CAMERA's group), an encoded video frame (bit 0x2 of
// T_VIDENC's) and an encoded audio block (bit 0x4 of T_AUDENC's); while the imaging library
// owns the DSP it only raises gbDspIntrForTICodec, which that library polls.

#pragma once

#include "VOZarod/DspAlgs/maf.h"
#include "base/base/platform.h"
#include "base/types.h"

enum CODEC_TYPE : UINT8 { CODEC_NONE = 0, CODEC_IG = 1, CODEC_TI = 2 };
extern CODEC_TYPE g_CodecType;

struct IG_CodecInfo {
  DSP_CODEC_TYPE dspct;  // the media-codec image in the DSP; CODECTYPE_NONE downloads again
  BOOL bDspRun;
  BOOL bIGInit;  // the interrupt is installed
  DSP_CODEC_TYPE dspct_LastCmd_Codec;
  UINT32 u32LastCmdToDSP;
};
extern IG_CodecInfo gIG_codecInfo;

// Replies the HISR reads for the waiting task.
extern MAF_ImgDecodeOutput ImageDecode_rsp;
extern MAF_MPG4EncodeOutput MPEG4Encode_rsp;
extern MAF_MPG4DecodeOutput MPEG4Decode_rsp;

// Set by the HISR while the imaging library owns the DSP; its commands clear it before
// sending and poll it for the completion.
extern volatile BOOL gbDspIntrForTICodec;
extern UINT32 gDspIntrTime;
// The clock of the last audio refill request.
extern UINT32 gDspAudioIntrTime;

// While set, every DSP interrupt goes to the music engine's codec manager, which registers its
// receiver here (reply word first, then request word).
extern BOOL NEW_DSP_MANAGER;
extern void (*gpDspCodecMgrResponse)(UINT16 rsp, UINT16 cmd);

// Event bits the HISR sets.
inline constexpr UNSIGNED EV_DSP_IMAGE_DECODED = 0x8;   // on T_CAMERA
inline constexpr UNSIGNED EV_DSP_VIDEO_ENCODED = 0x2;   // on T_VIDENC
inline constexpr UNSIGNED EV_DSP_AUDIO_ENCODED = 0x4;   // on T_AUDENC

// "DSPISR": priority 1, 1024 bytes of stack.
extern tHISRInfo gDspHisrInfo;

void IG_Exchange(BOOL bIGCodec);
void IG_InitCodec();
void IG_DSPIntrHandler(INT vector);
void DspHisr();
