// The DSP code images the firmware carries, the codec kinds they serve, and the services next
// to them: the camcorder's audio hand-out buffer, the DSP audio stops and the PNG decode that
// the picture functions run on the ARM in place of a DSP program.
//
// The DSP has no program of its own: before each use one image is downloaded (HDI_loadDSPCode)
// and, for the programs that page overlays, copied to SDRAM (HDI_loadOverlaysToSDRAM). Every
// image loads into DSP words 0x0120..0xFFFF and holds a 113-word record at 0x7F80. The images
// are generated at build time (tools/dspimages).

#pragma once

#include "VOZarod/DspAlgs/hdi.h"
#include "base/types.h"

// What the DSP, or the ARM, is to decode or encode.
enum DSP_CODEC_TYPE : UINT8 {
  CODECTYPE_NONE = 0,
  H264_AAC_ENC = 1,
  H264_AAC_DEC = 2,
  H264_AAC_SBR_ENC = 3,
  H264_AAC_SBR_DEC = 4,
  H264PIP_AAC_SBR_DEC = 5,
  MPEG4_GSMAMR_ENC = 6,
  MPEG4_GSMAMR_DEC = 7,
  MPEG4_AAC_ENC = 8,
  MPEG4_AAC_DEC = 9,
  MPEG4_AAC_ADIF_DEC = 10,
  MPEG4_MP3_DEC = 11,
  NOVIDEO_AAC_DEC = 12,
  OGG_VORBIS_DEC = 13,
  HE_AAC_PLUS = 14,
  JPEG_ENC = 15,
  JPEG_DEC = 16,
  IMG_DEC = 17,
  PNG_DEC = 18,
  MP2_DEC = 19,
  ARM_WMA_DEC = 20,
  ARM_MP3_DEC = 21,
  MPEG4_ASP_DEC = 22,
  DIVX_ASP_DEC = 23,
  DIVX_V311_DEC = 24,
  SIZE_OF_CODECS = 25,
};

// The audio codec number the audio mailbox messages carry. From ARM_AAC_CODEC on the ARM
// decodes and the DSP only plays the samples, as PCM_CODEC.
enum AUDIO_CODEC : UINT8 {
  G726_16000 = 0,
  G726_24000 = 1,
  G726_32000 = 2,
  G726_40000 = 3,
  G711_64000 = 4,
  NO_AUDIO = 5,
  PCM_CODEC = 6,
  MP3_CODEC = 7,
  RSVD1_CODEC = 8,
  WMA_CODEC = 9,
  AAC_CODEC = 10,
  GSMAMR_CODEC = 11,
  G723_CODEC = 12,
  MP2_CODEC = 13,
  OGG_CODEC = 14,
  ARM_AAC_CODEC = 15,
  ARM_MP2_CODEC = 16,
  ARM_MP3_CODEC = 17,
  ARM_WMA_CODEC = 18,
  ARM_AC3_CODEC = 19,
  ARM_BSAC_CODEC = 20,
  ARM_OGG_CODEC = 21,
  ARM_PCM_CODEC = 22,
};

enum VIDEO_CODEC : UINT8 {
  MPEG4_CODEC = 0,
  MPEG4ASP_CODEC = 1,
  WMV9_CODEC = 2,
  H264_CODEC = 3,
  DIVX_CODEC = 4,
  NO_VIDEO = 5,
};

extern const DSPCODESOURCE g_pDSPCode_H264SBR[];
extern const DSPCODESOURCE g_pDSPCode_MPEG4GSMAMRDEC[];
extern const DSPCODESOURCE g_pDSPCode_MPEG4SBR[];
extern const DSPCODESOURCE g_pDSPCode_MPEG4mp3dec[];
extern const DSPCODESOURCE g_pDSPCode_AACHEDEC[];
extern const DSPCODESOURCE g_pDSPCode_SBRDECV2[];
extern const DSPCODESOURCE g_pDSPCode_MP2[];
extern const DSPCODESOURCE g_pDSPWMVWMADEC[];
extern const DSPCODESOURCE g_pDSPMPEG4ASPDEC[];
extern const DSPCODESOURCE g_pDSPCode_DIV311dec[];
extern const DSPCODESOURCE g_pDSPCode_MPEG4GSMAMRENC[];
extern const DSPCODESOURCE g_pDSPCode_JPEG[];
extern const DSPCODESOURCE g_pDSPCode_IMGDEC[];
extern const DSPCODESOURCE g_pDSPCode_PNGDEC[];
extern const DSPCODESOURCE g_pDSPCode_mp3dec[];
extern const DSPCODESOURCE g_pDSPCode_ADIF[];
extern const DSPCODESOURCE g_pDSPCode_OGGVDEC[];
// The imaging library's images: the progressive-capable JPEG decoder (which also encodes and
// runs the effects), the image-processing program, and its conversion and rotation variant.
extern const DSPCODESOURCE dm320pjpgd_near[];
extern const DSPCODESOURCE g_pTI_API[];
extern const DSPCODESOURCE dm320TIAPI_near[];

// The movie engine's image for a codec kind; another kind is a programming error (an
// assertion; without panic handling, null, and the caller's load fails).
const DSPCODESOURCE* getDecodeDspCode(DSP_CODEC_TYPE dspct);
const DSPCODESOURCE* DSPCODE_getEncCode(AUDIO_CODEC audCodec);
const DSPCODESOURCE* DSPCODE_getJpegCode();
const DSPCODESOURCE* DSPCODE_getImgCode();
const DSPCODESOURCE* DSPCODE_getPngCode();
void DSPCODE_loadJpeg();

// ---- The camcorder's audio encoder hand-out ----

// The hand-out buffer (set by the encoder's set-up): next free word and end.
extern UINT16* audioPtrE;
extern UINT16* audioPtrEEnd;
extern AUDIO_CODEC audioCodec;

void SetAudioCodecVariable(AUDIO_CODEC codec);
// Appends a raw recording's words: numWords, or -1 (nothing stored) when they do not fit.
INT32 SaveAudBuffer(const UINT16* buf, UINT32 numWords, UINT32 timestamp);
// Hands out a buffer the DSP reported ready: into the hand-out buffer when u32GetBuf is 0,
// else into u32GetBuf (an AMR frame's 32 words as 32 bytes). Answers numWords, or -1.
INT32 GetAudBuffer(const UINT16* buf, UINT32 numWords, UINT32 timestamp, UINT8* u32GetBuf);

// Stop the DSP audio encoder or decoder, each at most once per start.
void StopAudioEnc();
void StopAudioDec();
INT32 StartAudioEnc(AUDIO_CODEC codec);
INT32 StartAudioDec();
INT32 ServiceAudioEnc();
INT32 ServiceAudioDec();

// ---- PNG on the ARM ----

struct MAF_ImgDecodeOutput;
// Decodes the PNG at DSP-side address inputAddr into the YUV 4:2:2 buffer at DSP-side address
// displayBufAddr, filling the reply record as the DSP's picture decode would.
void PNG_imgDec(UINT32 inputAddr, UINT32 displayBufAddr, UINT16 displayWidth,
                UINT16 displayHeight, UINT16 paintBlackBackground, MAF_ImgDecodeOutput* rsp);
void PNG_imgGetHeaderInfo(UINT32 inputAddr, UINT16* imgWidth, UINT16* imgHeight);
// The tick the image service stored when a PNG request started.
extern UINT32 gPngTick;
