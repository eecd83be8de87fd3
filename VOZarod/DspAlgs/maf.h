// The DSP mailbox messages: one MAF_ sender per request to a DSP program, carried by the host
// port (hdi.h), and the rate control the camcorder runs after each encoded frame.
//
// Wire rules (a hardware protocol, kept exactly): a message is 16-bit words at DSPCR, the
// command first and a length word second, then the parameters; a 32-bit field travels as two
// words, high half first. Audio, scratch and overlay addresses are sent as DSP addresses (ARM
// address less 0x900000); video frame and picture addresses already are, and pass unchanged.
// A reply's first word is the command + 0x4000.
//
// Callers hold the DSP command lock around a message and its reply.

#pragma once

#include "VOZarod/DspAlgs/dsp_code.h"
#include "base/types.h"

inline constexpr UINT16 MAF_CMD_MPG4ENCINIT = 0x0900;
inline constexpr UINT16 MAF_CMD_MPG4ENC = 0x0901;
inline constexpr UINT16 MAF_CMD_MPG4DECINIT = 0x0902;
inline constexpr UINT16 MAF_CMD_MPG4DEC = 0x0903;
inline constexpr UINT16 MAF_CMD_MPG4POSTPROC = 0x0908;
inline constexpr UINT16 MAF_CMD_MPG4GETMVDATA = 0x0909;
inline constexpr UINT16 MAF_CMD_AUDIOENCRESUME = 0x0910;
inline constexpr UINT16 MAF_CMD_AUDIOENCSTART = 0x0911;
inline constexpr UINT16 MAF_CMD_AUDIOENCSTOP = 0x0912;
inline constexpr UINT16 MAF_CMD_AUDIODECLOAD = 0x0913;
inline constexpr UINT16 MAF_CMD_AUDIODECSTART = 0x0914;
inline constexpr UINT16 MAF_CMD_AUDIODECSTOP = 0x0915;
inline constexpr UINT16 MAF_CMD_MCBSPWRITE = 0x0918;
inline constexpr UINT16 MAF_CMD_MCBSPREAD = 0x0919;
inline constexpr UINT16 MAF_CMD_JPEGENC = 0x0920;
inline constexpr UINT16 MAF_CMD_JPEGDEC = 0x0921;
inline constexpr UINT16 MAF_CMD_IMGDEC = MAF_CMD_JPEGDEC;
inline constexpr UINT16 MAF_CMD_BMPDEC = 0x0922;
inline constexpr UINT16 MAF_CMD_GIFDEC = 0x0923;
inline constexpr UINT16 MAF_CMD_TIFFDEC = 0x0924;
inline constexpr UINT16 MAF_CMD_PNGDEC = 0x0925;
inline constexpr UINT16 MAF_CMD_JPEGHEADERINFO = 0x0927;
inline constexpr UINT16 MAF_CMD_IMGHEADERINFO = MAF_CMD_JPEGHEADERINFO;
inline constexpr UINT16 MAF_CMD_BMPHEADERINFO = 0x0928;
inline constexpr UINT16 MAF_CMD_GIFHEADERINFO = 0x0929;
inline constexpr UINT16 MAF_CMD_TIFFHEADERINFO = 0x092A;
inline constexpr UINT16 MAF_CMD_PNGHEADERINFO = 0x092B;
inline constexpr UINT16 MAF_CMD_JPEGRESIZE = 0x092D;
inline constexpr UINT16 MAF_CMD_IMGROTATE = 0x092E;
inline constexpr UINT16 MAF_CMD_COLORPROC = 0x092F;
inline constexpr UINT16 MAF_CMD_SETOVLYADDR = 0x0932;
inline constexpr UINT16 MAF_CMD_ECHO = 0x0940;

enum { DSP_NO_ROTATE = 0, DSP_MIRROR = 1, DSP_FLIP = 2, DSP_ROTATE90 = 3, DSP_ROTATE180 = 4,
       DSP_ROTATE270 = 5 };

// ---- Reply records ----

struct MAF_MPG4EncodeOutput {
  UINT16 cmd, msgLength, returnCode, vopCompleteFlag;
  UINT16 outputPacketSize[2];
};
struct MAF_MPG4DecodeOutput {
  UINT16 cmd, msgLength, returnCode, progressive, fieldDuration, streamWidth, streamHeight,
      timeResolution;
  UINT16 timeStamp[2];
  UINT16 pictureType, topFieldFirst;
  UINT16 numBytesDecoded[2];
  UINT16 seiMessagePresent, pad;
};
struct MAF_ImgDecodeOutput {
  UINT16 cmd, reserved, decodedWidth, decodedHeight, version[3], returnCode;
};
struct MAF_JPEGEncodeOutput {
  UINT16 cmd, reserved;
  UINT32 jpegFileSize;  // native once the sender has read it
  UINT16 version[3], returnCode;
};
struct MAF_ImgProcOutput {
  UINT16 cmd, reserved, returnCode, outputWidth, outputHeight;
};

// ---- Video ----

void MAF_Video_EncodeInit(UINT16 captureWidth, UINT16 captureHeight, UINT16 streamWidth,
                          UINT16 streamHeight, UINT16 timerRate, UINT16 codingStandard);
void MAF_Video_Encode(UINT32 curFrame, UINT32 refFrame, UINT32 capturedFrame,
                      UINT32 outputBuffer, UINT32 timerCounter, UINT16 targetBitRate,
                      UINT16 currentFrameRate, UINT16 minQuality, UINT16 maxQuality,
                      UINT16 frameType, UINT32 ref2Frame, UINT16 rotateOutput, UINT32 rotFrame);
void MAF_Video_DecodeInit(UINT16 displayWidth, UINT16 displayHeight, UINT16 channelID);
void MAF_Video_Decode(UINT32 curFrame, UINT32 refFrame, UINT32 inputBuffer,
                      UINT32 inputBufferSize, UINT32 ref2Frame, UINT32 ref3Frame,
                      UINT32 ref4Frame, UINT32 ref5Frame, UINT16 rotateOutput, UINT32 rotFrame,
                      UINT16 layer, UINT32 enhRefFramePtr, UINT16 channelID);
// From the DSP interrupt routine: 0 with the reply read when it is this command's, else 2.
STATUS MAF_Video_EncodeGetRsp(MAF_MPG4EncodeOutput* rsp);
STATUS MAF_Video_DecodeGetRsp(MAF_MPG4DecodeOutput* rsp);
STATUS MAF_ImgDecGetRsp(MAF_ImgDecodeOutput* rsp);

// ---- Audio ----

void MAF_AudStartEnc(AUDIO_CODEC codec, UINT32 buf1, UINT32 buf2, UINT32 bufSize,
                     UINT32 scrBufAddr, UINT32 scrBufSize, UINT16 mcbsp_id);
void MAF_AudioStopEnc();
// TRUE when the DSP took the decoder; FALSE on another reply or none within 3000 ticks.
BOOL MAF_AudLoadDec(AUDIO_CODEC codec, UINT32 buf1, UINT32 buf2, UINT32 bufSize,
                    UINT32 scrBufAddr, UINT32 scrBufSize);
BOOL MAF_AudioStartDec(UINT16 mcbsp_id);
BOOL MAF_AudioStopDec();

// ---- Programs, pictures, echo ----

void MAF_SetOvlyAddr(UINT32 ovlyAddr, UINT32 ovlySpacing);
void MAF_JPEGEnc(UINT32 inputBufAddr, UINT32 outputBufAddr, UINT32 outputBufSize, UINT16 width,
                 UINT16 height, UINT16 inputBufWidth, UINT16 inputFormat, UINT16 qFactor,
                 UINT16 conv422to420, UINT16 lineDouble, UINT16 createEmbeddedTable,
                 MAF_JPEGEncodeOutput* rsp);
void MAF_ImgDec(UINT32 inputAddr, UINT32 displayBufAddr, UINT16 displayWidth,
                UINT16 displayHeight, UINT16 paintBlackBackground, UINT16 useEmbeddedTable,
                UINT16 imgCodec);
void MAF_ImgGetHeaderInfo(UINT32 inputAddr, UINT16* imgWidth, UINT16* imgHeight,
                          UINT16 imgCodec);
void MAF_ImgResize(UINT32 inputAddr, UINT32 outputAddr, UINT16 inputWidth, UINT16 inputHeight,
                   UINT16 inputBufWidth, UINT16 outputBufWidth, UINT16 widthDecimation,
                   UINT16 heightDecimation, UINT16 smoothing, MAF_ImgProcOutput* rsp);
void MAF_ImgRotate(UINT32 inputAddr, UINT32 outputAddr, UINT16 inputWidth, UINT16 inputHeight,
                   UINT16 inputBufWidth, UINT16 outputBufWidth, UINT16 angle,
                   MAF_ImgProcOutput* rsp);
void MAF_Echo();

// ---- Video-encode rate control (the camcorder's encode task only) ----

void RC_Init(UINT32 kBitrate, INT16* minQ, INT16* maxQ);
void RC_CalcRateAdjustment(UINT32 bytesGenerated, INT16* minQ, INT16* maxQ);
BOOL RC_CheckIfBufferFull();
