// The imaging library's ARM side: which of its images is in the DSP, its command protocol, and
// the JPEG decode, encode, conversion and rotation commands built on it.
//
// Protocol (DSP word w at host-port address 0x40000 + 2w): the command number at word 0x80,
// the parameter count at 0x81, the parameters from 0x82; the DSP's interrupt is strobed. The
// reply's status is word 0xA0 (0x4000 complete, 0x1000 invalid command, 0x2000 invalid
// parameter, the low 12 bits echo the command), its words from 0xA2. An image announces its
// start with 0x0777 at word 0xC0. 32-bit values travel high half first.
//
// Every wait for the DSP is bounded: a silent DSP costs the wait and an error, never a hung
// task, and the image is unloaded so that the next call loads it afresh.

#pragma once

#include "VOZarod/DspAlgs/dsp_code.h"
#include "base/types.h"

enum CODE_TYPE : UINT16 {
  CODE_NONE = 0,
  CODE_JPEG_ENCODE = 144,
  CODE_JPEG_DECODE = 145,
  CODE_TI_API = 146,
  CODEC_TI_API_near = 147,
};

struct CODE_STATUS {
  BOOL bLoadCode;
  CODE_TYPE nCodecType;
};
extern CODE_STATUS g_codecStatus;

// The protocol's words.
inline constexpr UINT16 TI_CMD_WORD = 0x80;
inline constexpr UINT16 TI_STATUS_WORD = 0xA0;
inline constexpr UINT16 TI_REPLY_WORD = 0xA2;
inline constexpr UINT16 TI_ARMCMD_WORD = 0xC0;
inline constexpr UINT16 TI_CODE_STARTED = 0x0777;
inline constexpr UINT16 DSP_CMD_MASK_TI = 0x0FFF;

// Bounds of the waits the library itself leaves open.
inline constexpr UNSIGNED TI_START_TIMEOUT = 4000;
inline constexpr UNSIGNED TI_STATUS_TIMEOUT = 4000;

// Command numbers.
inline constexpr UINT16 TI_CMD_JPEG_ENCODE = 0x280;
inline constexpr UINT16 TI_CMD_JPEG_DECODE = 0x300;
inline constexpr UINT16 TI_CMD_JPEG_HEADER = 0x310;
inline constexpr UINT16 TI_CMD_IMAGE_EFFECT = 0x373;
inline constexpr UINT16 TI_CMD_FRAME_OVERLAY = 0x375;
inline constexpr UINT16 TI_CMD_DMA2D = 0x376;
inline constexpr UINT16 TI_CMD_IMAGE_CONVERT = 0x377;
inline constexpr UINT16 TI_CMD_IMAGE_ROTATION = 0x378;
inline constexpr UINT16 TI_CMD_GENERIC_MASK = 0x220;
inline constexpr UINT16 TI_CMD_MEDIAN = 0x221;
inline constexpr UINT16 TI_CMD_RESIZE = 0x760;

// ---- Command records (wire layouts: 16-bit words) ----

struct JpegDecIN {
  UINT16 JpegAddrHigh, JpegAddrLow, RingBuffSizeHigh, RingBuffSizeLow, MaxJpegSizeHigh,
      MaxJpegSizeLow, VideoAddrHigh, VideoAddrLow, DecMcuHigh, DecMcuLow, ScaleFactor,
      HeaderAnalysisFlag, DisplayWidth, DisplayHeight, StartX, StartY, Reserved, AutoScale;
};
struct JpegDecOUT {
  UINT16 Resereved0, Resereved1, BitstreamSizeHigh, BitstreamSizeLow, VideoDataSizeHigh,
      VideoDataSizeLow, HeaderSizeHigh, HeaderSizeLow, DecMcuHigh, DecMcuLow, TotalDecMcuHigh,
      TotalDecMcuLow, ImageWidth, ImageHeight, DecImageWidth, DecImageHeight, ColorFormat,
      ImxCmdAddr, ImxCoeffAddr, ErrorCode;
};
struct JPEG_DECODE_CMD {
  UINT16 JpegAddrHigh, JpegAddrLow, RingBuffSizeHigh, RingBuffSizeLow, MaxJpegSizeHigh,
      MaxJpegSizeLow, VideoAddrHigh, VideoAddrLow, DecMcuHigh, DecMcuLow, ScaleFactor,
      HeaderAnalysisFlag, DisplayWidth, DisplayHeight, StartX, StartY, ProgJpegDCTaddrHigh,
      ProgJpegDCTaddrLow, DecodingLayer;
};
struct JPEG_DECODE_REPLY {
  UINT16 DecodedBitsSizeHigh, DecodedBitsSizeLow, DecodedImageSizeHigh, DecodedImageSizeLow,
      HeaderLengthHigh, HeaderLengthLow, CurrentMCUHigh, CurrentMCULow, NumberMCUHigh,
      NumberMCULow, MCUperline, MCUsize, ImageWidth, ImageHeight, OutImageWidth, OutImageHeight,
      SamplingFormat, UsedCommandBuff, UsedCoeffBuff, ErrorCode, Progressive, PJPEGLayer;
};
struct JpegEncIN {
  UINT16 JpegAddrHigh, JpegAddrLow, RingBuffSizeHigh, RingBuffSizeLow, ImageAddrHigh,
      ImageAddrLow, ImageWidth, ImageHeight, ImageFormat, EncFormat, RestartMakerInterval,
      QFactor, ValidImageWidth, ValidImageHeight;
};
struct JpegEncOUT {
  UINT16 BitstreamSizeHigh, BitstreamSizeLow, DecMcuHigh, DecMcuLow, UsedCommandBuff,
      UsedCoeffBuff, ErrorCode;
};
struct ImageConvertIN {
  UINT16 SrcAddrHigh, SrcAddrLow, DstAddrHigh, DstAddrLow, ImageWidth, ImageHeight, ImageFormat;
};
struct ImageRotationIN {
  UINT16 SrcAddrHigh, SrcAddrLow, DstAddrHigh, DstAddrLow, ImageWidth, ImageHeight,
      ImageOutWidth, ImageFormat, Rotation;
};
struct ImageIN {
  UINT16 InputAddrHigh, InputAddrLow, InputScreenSize, InputStartHigh, InputStartLow,
      ImageWidth, ImageHeight, BlockSize, OutputAddrHigh, OutputAddrLow, OutputScreenSize,
      OutputStartHigh, OutputStartLow, EffectClass, GeometricType, TI_Effect, TI_EffectBright,
      TI_EffectOffset, Cb, Cr, CbCrFix, BW, BW_OFFSET, Negative, EdgeEffectClass,
      Outline_Enable, Outline_Color_YCr, Outline_Color_YCb, Outline;
};

extern JPEG_DECODE_CMD jpegDecCmd;
extern JPEG_DECODE_REPLY jpegDecReply;
extern JpegDecIN JDIn;
extern JpegDecOUT JDOut;
extern JpegEncIN JEIn;
extern JpegEncOUT JEOut;
extern ImageConvertIN ICIn;
extern ImageRotationIN IRIn;
extern ImageIN IEIn;

// ---- Loading ----

BOOL TI_Codec_Init();
BOOL TI_Codec_Exit();
INT32 TI_Codec_Load(CODE_TYPE code);
INT32 ChangeCodec(UINT16 nCodecType);

// ---- The protocol's primitives ----

void ARMDSP_sendDspCmd(UINT16 cmd, const UINT16* params, UINT16 count);
void ARMDSP_getDspReply(UINT16* status, UINT16* reply, UINT16 count);
UINT16 ARMDSP_getArmCmd();
void ARMDSP_clearReg();
void DSPC_reset();
INT32 DSPC_loadCode(const DSPCODESOURCE* code);

// Shared by the library's commands: make the imaging library the DSP's owner with `code`
// loaded (FALSE when it cannot be loaded); wait at most `ticks` for the completion flag;
// clear the reply words; send a command whose one-word reply reads 0x4000 when done (1, 0xFFFF
// on an error or time-out with the image unloaded, 0 when the command lock is refused).
BOOL TI_Own(CODE_TYPE code);
BOOL TI_WaitFlag(UNSIGNED ticks);
void TI_ClearReplyWords();
STATUS TI_RunPolled(UINT16 cmd, const UINT16* params, UINT16 count, const char* timeout_log);

// ---- JPEG ----

STATUS TI_ImgDecode2(UINT8* pData, UINT8* pImageBuffer, UINT8* pTmpBuffer, UINT16* imgbuf_sizex,
                     UINT16* imgbuf_sizey, UINT8 aMax_pjpeg_level);
STATUS TI_imgDecode(UINT32 jpeg, UINT32 image, UINT16 width, UINT16 height);
STATUS TI_imgDecodeFull(UINT32 jpeg, UINT32 image, UINT16 width, UINT16 height);
STATUS TI_imgDecodeScale(UINT32 jpeg, UINT32 image, UINT16 width, UINT16 height,
                         UINT16 nScaleFactor);
int TI_Get_Decode_Status(USHORT errorStatus);
STATUS TI_imgEncode(UINT32 capture, UINT32 output, UINT16 width, UINT16 height, UINT32 outSize,
                    UINT16 quality);
STATUS TI_imgEncodeArbitrary(UINT32 capture, UINT32 output, UINT16 width, UINT16 height,
                             UINT16 nBufWidth, UINT16 nBufHeight, UINT32 outSize,
                             UINT16 quality);

// ---- Conversion and rotation ----

STATUS TI_RGB565toYUV422(UINT32 input, UINT32 output, UINT16 width, UINT16 height);
STATUS TI_RGB444toYUV422(UINT32 input, UINT32 output, UINT16 width, UINT16 height);
STATUS TI_YUV422toRGB565(UINT32 input, UINT32 output, UINT16 width, UINT16 height);
void TI_ImageRotate2(UINT32 input, UINT32 output, UINT16 width, UINT16 height,
                     UINT16 outputWidth, UINT16 angle);
void TI_ImageRotate(UINT32 input, UINT32 output, UINT16 width, UINT16 height, UINT16 angle);
void TI_ImageRotate3(UINT32 input, UINT32 output, UINT16 width, UINT16 height,
                     UINT16 outputWidth, UINT16 angle);
STATUS TI_ImgRotate(UINT32 input, UINT32 output, UINT16 width, UINT16 height, UINT16 inBufSize,
                    UINT16 startX, UINT16 startY);
// ARM only: RGB565 to YUV 4:2:2 through YUVTable.
void RGB565toYUV422(UINT16* YUVdest, const UINT16* RGBsrc, short width, short height);
extern UINT16 YUVTable[65536][2];
