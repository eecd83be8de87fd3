// The camcorder's encode glue: the encoder image set up, one captured frame encoded at a time
// into MPEG-4 simple profile or H.263, rate control fed with each frame's size, and audio
// (AMR, or AAC or PCM where asked) collected from the DSP's ping-pong buffers. The video task
// T_VIDENC and the audio task T_AUDENC call it; the DSP's answers wake them through the DSP
// interrupt (bit 0x2 of T_VIDENC's group, bit 0x4 of T_AUDENC's).
//
// Order: IG_EncodeAudioInit and IG_EncodeInit at a recording's start; per frame IG_Encode then
// IG_EncodePostProcess; per audio interrupt IG_EncodeAudio; at the end IG_EncodeAudioStop.

#pragma once

#include "VOZarod/DspAlgs/dsp_code.h"
#include "base/types.h"

typedef struct {
  INT16 maxQuality, minQuality;  // quantiser bounds kept by rate control
  INT16 intraFrameInterval;      // frames between intra frames: one a second
  UINT32 outputBuffer;
  UINT32 frameCnt;     // kept by the caller
  UINT32 timeStarted;
  UINT32 captureTime;  // of the frame to encode, set by the caller
  UINT32 encodedTime;
  UINT32 fullBuf, prevBuf, capBuf;
  UINT32 resizeBuf, resizeBuf2;  // the frame handed to the encoder is resizeBuf
  UINT32 curFrame, refFrame;     // reconstruction and reference, swapped after every frame
  BOOL init_encoder;
} EncoderInfo;
extern EncoderInfo gEncInfo;

typedef struct {
  UINT32 frameCntE;
  UINT32 totalNumErrors;
  UINT32 buf1E;
  UINT32 bufSizeE;  // in 16-bit words
  UINT32 buf2E;     // buf1E + 2 bufSizeE bytes
  UINT32 scratchE;  // the encoder's scratch area
  UINT32 timestamp;  // ms since the start of the previous block
  AUDIO_CODEC audioCodec;
} IG_AudioEncodeInfo;
extern IG_AudioEncodeInfo gAudEncInfo;

typedef enum { ID_SUCCESS = 0, ID_STOP = 1, ID_FAIL = 2, ID_ERROR = 3 } IG_STATUS;

// The fixed areas (ARM addresses).
inline constexpr UINT32 IG_ENC_OUTPUT = 0x023C0000;
inline constexpr UINT32 IG_ENC_RESIZE = 0x03158000;
inline constexpr UINT32 IG_ENC_FRAMES = 0x0302C000;
inline constexpr UINT32 IG_ENC_FRAME_BYTES = 0x96000;  // one 640 x 480 YUV 4:2:2 frame
inline constexpr UINT32 IG_AUDENC_BUF = 0x02AC0000;
inline constexpr UINT32 IG_AUDENC_PCM_BUF = 0x02AD5700;
inline constexpr UINT32 IG_AUDENC_SCRATCH = 0x02AD5700;
inline constexpr UINT32 IG_AUDENC_RAW = 0x024C0000;
inline constexpr UINT32 IG_AUDENC_RAW_SIZE = 0x200000;
inline constexpr UINT32 AHB_MCBSPCTRL_REG = 0x00060F10;

// The recording's run flags, which the camcorder's tasks set and the encoder reads: the video
// encoder runs, the recording is paused (every frame intra), and the intra frames still owed
// after a resume (the encoder counts them down).
extern UINT8 VIDEO_ENC_ACTIVE;
extern UINT8 flag_pause;
extern UINT8 vclip_pause;

// videoFormat as the camcorder stores it: 2 MPEG-4, another value H.263.
void IG_EncodeInit(UINT16 nEncodeSize, UINT32 kbps, UINT16 framePerSec, UINT8 videoFormat);
UINT32 IG_Encode(UINT32 u32OutBufferAddr);
BOOL IG_EncodePostProcess(UINT32* u32EncodedBytes);
void IG_EncodeAudioInit(AUDIO_CODEC codec);
IG_STATUS IG_EncodeAudio(UINT32 u32OutBufAddr);
void IG_EncodeAudioStop();
