// The imaging library: loading its images, the protocol, JPEG, conversion and rotation.

#include "VOZarod/DspAlgs/ti_codec.h"

#include <cstring>

#include "VOZarod/DspAlgs/hdi.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "base/DBGUTL/debug.h"
#include "base/base/panic.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "platform/nucleus/nucleus.h"

CODE_STATUS g_codecStatus;
JPEG_DECODE_CMD jpegDecCmd;
JPEG_DECODE_REPLY jpegDecReply;
JpegDecIN JDIn;
JpegDecOUT JDOut;
JpegEncIN JEIn;
JpegEncOUT JEOut;
ImageConvertIN ICIn;
ImageRotationIN IRIn;
ImageIN IEIn;
UINT16 YUVTable[65536][2];

namespace {

constexpr const char* kSource = "VOZarod\\DspAlgs\\TI\\ti_codec";
constexpr UINT32 kDspOffset = 0x900000;
constexpr UINT16 kStatusComplete = 0x4000;
constexpr UINT16 kStatusError = 0xFFFF;

using hdi::Hi;
using hdi::Lo;
UINT32 Join(UINT16 hi, UINT16 lo) { return (UINT32{hi} << 16) | lo; }

using hdi::WordCount;
using hdi::Words;

// Waits, a tick a round, until `done` holds or `ticks` have passed.
template <typename Done>
bool WaitTicks(UNSIGNED ticks, UNSIGNED step, Done done) {
  const UNSIGNED start = NU_Retrieve_Clock();
  while (!done()) {
    if (NU_Retrieve_Clock() - start >= ticks) return done();
    NU_Sleep(step);
  }
  return true;
}


UINT16 StatusWord() {
  UINT16 s = 0;
  HDI_readData(&s, 1, TI_STATUS_WORD);
  return s;
}

UINT16 FirstReplyWord() {
  UINT16 s = 0;
  HDI_readData(&s, 1, TI_REPLY_WORD);
  return s;
}


struct ImageOf {
  const DSPCODESOURCE* image;
  DSPLOCKTYPE lock;
};

bool Lookup(CODE_TYPE code, ImageOf* out) {
  switch (code) {
    // No encoder image of its own: the JPEG decoder's program encodes too.
    case CODE_JPEG_ENCODE: *out = {dm320pjpgd_near, TIJPGENC}; return true;
    case CODE_JPEG_DECODE: *out = {dm320pjpgd_near, TIJPGDEC}; return true;
    case CODE_TI_API: *out = {g_pTI_API, TIDSPAPI}; return true;
    case CODEC_TI_API_near: *out = {dm320TIAPI_near, TIDSPAPINEAR}; return true;
    default: return false;
  }
}


}  // namespace

BOOL TI_Own(CODE_TYPE code) {
  if (g_CodecType != CODEC_TI) IG_Exchange(FALSE);
  if (g_codecStatus.bLoadCode && g_codecStatus.nCodecType != code) TI_Codec_Exit();
  if (g_CodecType != CODEC_TI) IG_Exchange(FALSE);
  return TI_Codec_Load(code) == 1 ? TRUE : FALSE;
}

BOOL TI_WaitFlag(UNSIGNED ticks) {
  return WaitTicks(ticks, 1, [] { return gbDspIntrForTICodec == TRUE; }) ? TRUE : FALSE;
}

void TI_ClearReplyWords() {
  const UINT16 zero[4] = {0, 0, 0, 0};
  HDI_writeData(zero, 4, TI_STATUS_WORD);
}

// A one-word-status command of the image-processing programs: clear, send, poll the reply's
// status word every tick until it is 0x4000 or 0xFFFF. 1, 0xFFFF on an error or time-out, 0 when
// the command lock is refused.
STATUS TI_RunPolled(UINT16 cmd, const UINT16* params, UINT16 count, const char* timeout_log) {
  gbDspIntrForTICodec = FALSE;
  if (cmdlock_obtain(kSource, 400) != 0) return 0;
  TI_ClearReplyWords();
  ARMDSP_sendDspCmd(cmd, params, count);
  UINT16 status = 0;
  const bool answered = WaitTicks(TI_STATUS_TIMEOUT, 1, [&] {
    status = FirstReplyWord();
    return status == kStatusComplete || status == kStatusError;
  });
  cmdlock_release(kSource, 410);
  if (!answered) DBG_LINE(KCOMMON, "%s", timeout_log);
  if (!answered || status == kStatusError) {
    TI_Codec_Exit();
    return kStatusError;
  }
  return 1;
}


// ---- The protocol's primitives ----

void ARMDSP_sendDspCmd(UINT16 cmd, const UINT16* params, UINT16 count) {
  HDI_writeData(&count, 1, TI_CMD_WORD + 1);
  if (count) HDI_writeData(params, count, TI_CMD_WORD + 2);
  HDI_writeData(&cmd, 1, TI_CMD_WORD);
  DSPCMakeINT();
}

void ARMDSP_getDspReply(UINT16* status, UINT16* reply, UINT16 count) {
  *status = StatusWord();
  if (count) HDI_readData(reply, count, TI_REPLY_WORD);
}

UINT16 ARMDSP_getArmCmd() {
  UINT16 w = 0;
  HDI_readData(&w, 1, TI_ARMCMD_WORD);
  return w;
}

void ARMDSP_clearReg() {
  for (UINT16 w = 0; w < 128; ++w) HDI_writeData(&zeroValue, 1, static_cast<UINT16>(TI_CMD_WORD + w));
}

void DSPC_reset() {
  dspc->hpib_ctrl &= static_cast<UINT16>(~DRST);
  dspc->hpib_ctrl |= DRST;
}

INT32 DSPC_loadCode(const DSPCODESOURCE* code) {
  for (const DSPCODESOURCE* r = code; r->size != 0; ++r) {
    if (HDI_writeDataVerify(r->code, r->size, r->address) != 0) return -1;
  }
  // The boot strobe: the DSP starts at its entry once its memory holds the program.
  DSPCMakeINT();
  return 0;
}

// ---- Loading ----

BOOL TI_Codec_Init() {
  cmdlock_obtain(kSource, 100);
  g_CodecType = CODEC_TI;
  cmdlock_release(kSource, 102);
  return TRUE;
}

BOOL TI_Codec_Exit() {
  const CODE_TYPE was = g_codecStatus.nCodecType;
  const BOOL loaded = g_codecStatus.bLoadCode;
  cmdlock_obtain(kSource, 110);
  g_codecStatus.bLoadCode = FALSE;
  g_codecStatus.nCodecType = CODE_NONE;
  g_CodecType = CODEC_NONE;
  cmdlock_release(kSource, 114);
  if (loaded && was >= CODE_JPEG_ENCODE && was <= CODEC_TI_API_near) {
    dsplock_release_real(kSource, 117);
  }
  return TRUE;
}

INT32 TI_Codec_Load(CODE_TYPE code) {
  if (g_codecStatus.bLoadCode && g_codecStatus.nCodecType == code) return 1;
  ImageOf image;
  if (!Lookup(code, &image)) return 0;
  const int lock = dsplock_obtain_real(NU_SUSPEND, image.lock, kSource, 130);
  g_codecStatus.bLoadCode = TRUE;
  g_codecStatus.nCodecType = code;
  if (lock != 0) return 1;
  if (cmdlock_obtain(kSource, 135) != 0) return 0;
  DSPC_reset();
  ARMDSP_clearReg();
  const bool loaded = DSPC_loadCode(image.image) == 0;
  // The start word, bounded: a DSP that never starts must not hold the phone.
  const bool started =
      loaded && WaitTicks(TI_START_TIMEOUT, 1, [] { return ARMDSP_getArmCmd() == TI_CODE_STARTED; });
  cmdlock_release(kSource, 141);
  if (!started) {
    DBG_LINE(KCOMMON, "[TI] code 0x%x did not start", code);
    TI_Codec_Exit();
    return 0;
  }
  HDI_writeData(&zeroValue, 1, TI_ARMCMD_WORD);
  return 1;
}

INT32 ChangeCodec(UINT16 nCodecType) {
  TI_Codec_Load(nCodecType == 1 ? CODE_JPEG_DECODE : CODE_JPEG_ENCODE);
  return 1;
}

// ---- JPEG ----

int TI_Get_Decode_Status(USHORT e) {
  switch (e) {
    case 0xFFFF: case 0xA000: case 0xD8FF: case 0xDB00: case 0xDB01: case 0xC1CF:
    case 0xC000: case 0xC004: case 0xC005: case 0xC006: case 0xC400: case 0xC401:
    case 0xEEEF: case 0xC832: case 0xDAFF: case 0xDA01: case 0xDA02:
      return 1;
    default: return 0;
  }
}

STATUS TI_ImgDecode2(UINT8* pData, UINT8* pImageBuffer, UINT8* pTmpBuffer, UINT16* imgbuf_sizex,
                     UINT16* imgbuf_sizey, UINT8 aMax_pjpeg_level) {
  std::memset(&jpegDecCmd, 0, sizeof jpegDecCmd);
  std::memset(&jpegDecReply, 0, sizeof jpegDecReply);
  const UINT32 jpeg = PTR_TO_U32(pData) - kDspOffset, out = PTR_TO_U32(pImageBuffer) - kDspOffset;
  const UINT32 dct = PTR_TO_U32(pTmpBuffer) - kDspOffset;
  jpegDecCmd.JpegAddrHigh = Hi(jpeg);
  jpegDecCmd.JpegAddrLow = Lo(jpeg);
  jpegDecCmd.VideoAddrHigh = Hi(out);
  jpegDecCmd.VideoAddrLow = Lo(out);
  jpegDecCmd.ProgJpegDCTaddrHigh = Hi(dct);
  jpegDecCmd.ProgJpegDCTaddrLow = Lo(dct);
  jpegDecCmd.RingBuffSizeHigh = jpegDecCmd.RingBuffSizeLow = 0xFFFF;
  jpegDecCmd.MaxJpegSizeHigh = jpegDecCmd.MaxJpegSizeLow = 0xFFFF;
  jpegDecCmd.DecMcuHigh = jpegDecCmd.DecMcuLow = 0xFFFF;
  jpegDecCmd.ScaleFactor = 8;
  jpegDecCmd.HeaderAnalysisFlag = 1;
  jpegDecCmd.DecodingLayer = aMax_pjpeg_level > 6 ? 6 : aMax_pjpeg_level;

  if (!TI_Own(CODE_JPEG_DECODE)) return 0;
  if (cmdlock_obtain(kSource, 200) != 0) return 0;

  // Header analysis, polled once a tick.
  const UNSIGNED t1 = NU_Retrieve_Clock();
  ARMDSP_sendDspCmd(TI_CMD_JPEG_HEADER, Words(jpegDecCmd), WordCount<JPEG_DECODE_CMD>());
  const bool header = WaitTicks(1500, 1, [] {
    return (StatusWord() & DSP_CMD_MASK_TI) == TI_CMD_JPEG_HEADER;
  });
  DBG_LINE(KIMG_DECODE, "[CAM] DSP Time1 : %lu", static_cast<unsigned long>(NU_Retrieve_Clock() - t1));
  if (!header) DBG_LINE(KIMG_DECODE, "[CAM] ERROR : DSP JPEG Decode Time OUT ... !!! (1)");
  UINT16 status = 0;
  ARMDSP_getDspReply(&status, reinterpret_cast<UINT16*>(&jpegDecReply),
                     WordCount<JPEG_DECODE_REPLY>());

  UINT16 w = jpegDecReply.OutImageWidth ? jpegDecReply.OutImageWidth : jpegDecReply.ImageWidth;
  if (jpegDecReply.Progressive) w = static_cast<UINT16>((w + 15) & ~15);
  const UINT16 h = jpegDecReply.OutImageHeight ? jpegDecReply.OutImageHeight : jpegDecReply.ImageHeight;
  jpegDecCmd.DisplayWidth = w;
  jpegDecCmd.DisplayHeight = h;
  DBG_LINE(KIMG_DECODE, "[CAM] jpegDecCmd.DisplayWidth : %d, jpegDecCmd.DisplayHeight : %d", w, h);
  if (UINT32{w} * h == 0 || w > 1600 || h > 1200) {
    DBG_LINE(KIMG_DECODE,
             "[CAM] OK: file image size is wrong !! =>  jpegDecCmd.DisplayWidth : %d, "
             "jpegDecCmd.DisplayHeight : %d",
             w, h);
    cmdlock_release(kSource, 230);
    return 0xFFFF;
  }

  const UNSIGNED t2 = NU_Retrieve_Clock();
  ARMDSP_sendDspCmd(TI_CMD_JPEG_DECODE, Words(jpegDecCmd), WordCount<JPEG_DECODE_CMD>());
  const bool decoded = WaitTicks(6000, 5, [] {
    return (StatusWord() & DSP_CMD_MASK_TI) == TI_CMD_JPEG_DECODE;
  });
  DBG_LINE(KIMG_DECODE, "[CAM] DSP Time2 : %lu", static_cast<unsigned long>(NU_Retrieve_Clock() - t2));
  if (!decoded) DBG_LINE(KIMG_DECODE, "[CAM] ERROR : DSP JPEG Decode Time OUT ... !!! (2)");
  ARMDSP_getDspReply(&status, reinterpret_cast<UINT16*>(&jpegDecReply),
                     WordCount<JPEG_DECODE_REPLY>());
  DBG_LINE(KIMG_DECODE, "[CAM] jpegDecReply.Progressive : %s, jpegDecReply.PJPEGLayer : %d",
           jpegDecReply.Progressive ? "YES" : "NO", jpegDecReply.PJPEGLayer);
  DBG_LINE(KIMG_DECODE, "[CAM] jpegDecReply.SamplingFormat : %d", jpegDecReply.SamplingFormat);

  UINT16 code = decoded ? jpegDecReply.ErrorCode : 0xFFFF;
  const bool same_size = jpegDecReply.OutImageWidth == jpegDecReply.ImageWidth &&
                         jpegDecReply.OutImageHeight == jpegDecReply.ImageHeight;
  if (code == 0xFFF3 && same_size) code = 0x7777;
  UINT16 ow = jpegDecReply.OutImageWidth ? jpegDecReply.OutImageWidth : jpegDecReply.ImageWidth;
  UINT16 oh = jpegDecReply.OutImageHeight ? jpegDecReply.OutImageHeight : jpegDecReply.ImageHeight;
  if (ow == 240 && oh == 184 && jpegDecReply.ImageHeight == 180) {
    DBG_LINE(KIMG_DECODE, "[CAM] ==> ERROR : Comvert Size : (temp)  Width : %d, Height : %d", ow, oh);
    oh = 180;
  }
  *imgbuf_sizex = ow;
  *imgbuf_sizey = oh;
  cmdlock_release(kSource, 270);
  return code;
}

namespace {

void FillJDIn(UINT32 jpeg, UINT32 image, UINT16 width, UINT16 height, UINT16 scale,
              UINT16 autoscale) {
  std::memset(&JDIn, 0, sizeof JDIn);
  const UINT32 j = jpeg - kDspOffset, v = image - kDspOffset;
  JDIn.JpegAddrHigh = Hi(j);
  JDIn.JpegAddrLow = Lo(j);
  JDIn.VideoAddrHigh = Hi(v);
  JDIn.VideoAddrLow = Lo(v);
  JDIn.RingBuffSizeHigh = JDIn.RingBuffSizeLow = 0xFFFF;
  JDIn.MaxJpegSizeHigh = JDIn.MaxJpegSizeLow = 0xFFFF;
  JDIn.DecMcuHigh = JDIn.DecMcuLow = 0xFFFF;
  JDIn.ScaleFactor = scale;
  JDIn.HeaderAnalysisFlag = 1;
  JDIn.DisplayWidth = width;
  JDIn.DisplayHeight = height;
  JDIn.AutoScale = autoscale;
}

STATUS Jpeg_Decode_Run() {
  if (dsplock_get_type() != TIJPGDEC) return 0;
  if (cmdlock_obtain(kSource, 300) != 0) return 0;
  gbDspIntrForTICodec = FALSE;
  ARMDSP_sendDspCmd(TI_CMD_JPEG_DECODE, Words(JDIn), WordCount<JpegDecIN>());
  TI_WaitFlag(500);
  UINT32 size = 0;
  for (int i = 0; i < 52 && size == 0; ++i) {
    UINT16 status = 0;
    ARMDSP_getDspReply(&status, reinterpret_cast<UINT16*>(&JDOut), WordCount<JpegDecOUT>());
    size = Join(JDOut.BitstreamSizeHigh, JDOut.BitstreamSizeLow);
    if (size == 0) NU_Sleep(10);
  }
  cmdlock_release(kSource, 315);
  if (size != 0 && TI_Get_Decode_Status(JDOut.ErrorCode)) size = 0;
  return static_cast<STATUS>(size);
}

}  // namespace

STATUS TI_imgDecode(UINT32 jpeg, UINT32 image, UINT16 width, UINT16 height) {
  FillJDIn(jpeg, image, width, height, 8, 1);
  return Jpeg_Decode_Run();
}

STATUS TI_imgDecodeFull(UINT32 jpeg, UINT32 image, UINT16 width, UINT16 height) {
  FillJDIn(jpeg, image, width, height, 8, 0);
  if (!TI_Own(CODE_JPEG_DECODE)) return 0;
  return Jpeg_Decode_Run();
}

STATUS TI_imgDecodeScale(UINT32 jpeg, UINT32 image, UINT16 width, UINT16 height,
                         UINT16 nScaleFactor) {
  FillJDIn(jpeg, image, width, height, nScaleFactor, 0);
  if (!TI_Own(CODE_JPEG_DECODE)) return 0;
  return Jpeg_Decode_Run();
}

namespace {

STATUS Jpeg_Encode_Run() {
  if (dsplock_get_type() != TIJPGENC) return 0;
  if (cmdlock_obtain(kSource, 360) != 0) return 0;
  gbDspIntrForTICodec = FALSE;
  ARMDSP_sendDspCmd(TI_CMD_JPEG_ENCODE, Words(JEIn), WordCount<JpegEncIN>());
  TI_WaitFlag(500);
  // A size that never comes ends the wait too: the imaging library's bound.
  UINT32 size = 0;
  WaitTicks(TI_STATUS_TIMEOUT, 10, [&] {
    UINT16 status = 0;
    ARMDSP_getDspReply(&status, reinterpret_cast<UINT16*>(&JEOut), WordCount<JpegEncOUT>());
    size = Join(JEOut.BitstreamSizeHigh, JEOut.BitstreamSizeLow);
    return size != 0 || (status & (DSP_CMD_INVALID_CMD | DSP_CMD_INVALID_PARAM)) != 0;
  });
  cmdlock_release(kSource, 372);
  return static_cast<STATUS>(size);
}

UINT16 QFactorOf(UINT16 quality) {
  switch (quality) {
    case 0: return 48;
    case 2: return 112;
    case 3: return 128;
    default: return 80;
  }
}

void FillJEIn(UINT32 capture, UINT32 output, UINT16 bw, UINT16 bh, UINT16 vw, UINT16 vh,
              UINT32 outSize, UINT16 quality) {
  std::memset(&JEIn, 0, sizeof JEIn);
  const UINT32 o = output - kDspOffset, i = capture - kDspOffset;
  JEIn.JpegAddrHigh = Hi(o);
  JEIn.JpegAddrLow = Lo(o);
  JEIn.RingBuffSizeHigh = Hi(outSize);
  JEIn.RingBuffSizeLow = Lo(outSize);
  JEIn.ImageAddrHigh = Hi(i);
  JEIn.ImageAddrLow = Lo(i);
  JEIn.ImageWidth = bw;
  JEIn.ImageHeight = bh;
  JEIn.ImageFormat = 0;
  JEIn.EncFormat = 3;
  JEIn.RestartMakerInterval = 0;
  JEIn.QFactor = QFactorOf(quality);
  JEIn.ValidImageWidth = vw;
  JEIn.ValidImageHeight = vh;
}

}  // namespace

STATUS TI_imgEncode(UINT32 capture, UINT32 output, UINT16 width, UINT16 height, UINT32 outSize,
                    UINT16 quality) {
  FillJEIn(capture, output, width, height, width, height, outSize, quality);
  if (!TI_Own(CODE_JPEG_ENCODE)) return 0;
  return Jpeg_Encode_Run();
}

STATUS TI_imgEncodeArbitrary(UINT32 capture, UINT32 output, UINT16 width, UINT16 height,
                             UINT16 nBufWidth, UINT16 nBufHeight, UINT32 outSize,
                             UINT16 quality) {
  FillJEIn(capture, output, nBufWidth, nBufHeight, width, height, outSize, quality);
  if (!TI_Own(CODE_JPEG_ENCODE)) return 0;
  const STATUS size = Jpeg_Encode_Run();
  TI_Own(CODE_JPEG_DECODE);
  return size;
}

// ---- Conversion and rotation ----

namespace {

STATUS Image_Convert_Run() {
  if (!TI_Own(CODEC_TI_API_near)) return kStatusError;
  return TI_RunPolled(TI_CMD_IMAGE_CONVERT, Words(ICIn), WordCount<ImageConvertIN>(),
                   "[CAM] ERROR : DSP Image Convert Time OUT ... !!!");
}

STATUS Image_New_Rotation_Run() {
  if (!TI_Own(CODEC_TI_API_near)) return kStatusError;
  return TI_RunPolled(TI_CMD_IMAGE_ROTATION, Words(IRIn), WordCount<ImageRotationIN>(),
                   "[CAM] ERROR : DSP Image Rotation Time OUT ... !!!");
}

STATUS Convert(UINT32 input, UINT32 output, UINT16 width, UINT16 height, UINT16 format) {
  ICIn = ImageConvertIN{Hi(input), Lo(input), Hi(output), Lo(output), width, height, format};
  return Image_Convert_Run();
}

UINT16 GeometricType(UINT16 angle) {
  switch (angle) {
    case 90: return 3;
    case 180: return 4;
    case 270: return 5;
    default: return 1;
  }
}

void Image_Rotation_Run() {
  if (!TI_Own(CODE_TI_API)) return;
  TI_RunPolled(TI_CMD_IMAGE_EFFECT, Words(IEIn), WordCount<ImageIN>(),
            "[CAM] ERROR : DSP Image Rotation Time OUT ... !!!");
}

}  // namespace

STATUS TI_RGB565toYUV422(UINT32 input, UINT32 output, UINT16 width, UINT16 height) {
  return Convert(input, output, width, height, 1);
}
STATUS TI_RGB444toYUV422(UINT32 input, UINT32 output, UINT16 width, UINT16 height) {
  return Convert(input, output, width, height, 2);
}
STATUS TI_YUV422toRGB565(UINT32 input, UINT32 output, UINT16 width, UINT16 height) {
  return Convert(input, output, width, height, 3);
}

void TI_ImageRotate2(UINT32 input, UINT32 output, UINT16 width, UINT16 height,
                     UINT16 outputWidth, UINT16 angle) {
  std::memset(&IEIn, 0, sizeof IEIn);
  IEIn.InputAddrHigh = Hi(input);
  IEIn.InputAddrLow = Lo(input);
  IEIn.OutputAddrHigh = Hi(output);
  IEIn.OutputAddrLow = Lo(output);
  IEIn.ImageWidth = IEIn.InputScreenSize = width;
  IEIn.ImageHeight = height;
  IEIn.BlockSize = 16;
  IEIn.EffectClass = 2;
  IEIn.OutputScreenSize = outputWidth;
  IEIn.GeometricType = GeometricType(angle);
  Image_Rotation_Run();
}

void TI_ImageRotate(UINT32 input, UINT32 output, UINT16 width, UINT16 height, UINT16 angle) {
  TI_ImageRotate2(input, output, width, height, (angle == 90 || angle == 270) ? height : width,
                  angle);
}

void TI_ImageRotate3(UINT32 input, UINT32 output, UINT16 width, UINT16 height,
                     UINT16 outputWidth, UINT16 angle) {
  if (angle != 90 && angle != 180 && angle != 270) {
    DBG_LINE(KCOMMON,
             "[CAM] TI_ImageRotate3 : undefined rotation angle = %d (support only 90, 180 and 270)",
             angle);
    ASSERT(FALSE);
    return;
  }
  IRIn = ImageRotationIN{Hi(input), Lo(input), Hi(output), Lo(output), width, height,
                         outputWidth, 0, angle};
  Image_New_Rotation_Run();
}

STATUS Image_Effect_Run();  // ti_effects.cpp

STATUS TI_ImgRotate(UINT32 input, UINT32 output, UINT16 width, UINT16 height, UINT16 inBufSize,
                    UINT16 startX, UINT16 startY) {
  std::memset(&IEIn, 0, sizeof IEIn);
  const UINT32 out_start = 2u * startX + 2u * 240u * startY;
  IEIn.InputAddrHigh = Hi(input);
  IEIn.InputAddrLow = Lo(input);
  IEIn.InputScreenSize = inBufSize;
  IEIn.ImageWidth = width;
  IEIn.ImageHeight = height;
  IEIn.BlockSize = 16;
  IEIn.OutputAddrHigh = Hi(output);
  IEIn.OutputAddrLow = Lo(output);
  IEIn.OutputScreenSize = 240;
  IEIn.OutputStartHigh = Hi(out_start);
  IEIn.OutputStartLow = Lo(out_start);
  IEIn.EffectClass = 2;
  IEIn.GeometricType = 5;
  return Image_Effect_Run();
}

// ---- ARM conversion ----

namespace {
void BuildYuvTable() {
  for (UINT32 v = 0; v < 65536; ++v) {
    // The fields shifted up to 8 bits (green keeps its six), then the full-range BT.601 (JPEG)
    // transform in 10-bit fixed point, rounded down: the mosaic frames' colour keys are these.
    const int r = static_cast<int>((v >> 11) & 0x1F) << 3;
    const int g = static_cast<int>((v >> 5) & 0x3F) << 2;
    const int b = static_cast<int>(v & 0x1F) << 3;
    const int y = (306 * r + 601 * g + 117 * b) >> 10;
    const int cb = ((-173 * r - 339 * g + 512 * b) >> 10) + 128;
    const int cr = ((512 * r - 429 * g - 83 * b) >> 10) + 128;
    auto c = [](int x) { return static_cast<UINT16>(x < 0 ? 0 : x > 255 ? 255 : x); };
    YUVTable[v][0] = static_cast<UINT16>(c(y) << 8 | c(cb));
    YUVTable[v][1] = static_cast<UINT16>(c(y) << 8 | c(cr));
  }
}
}  // namespace

void RGB565toYUV422(UINT16* YUVdest, const UINT16* RGBsrc, short width, short height) {
  static const bool built = (BuildYuvTable(), true);
  (void)built;
  for (INT32 y = 0; y < height; ++y) {
    for (INT32 x = 0; x < width; ++x) {
      const INT32 i = y * width + x;
      YUVdest[i] = YUVTable[RGBsrc[i]][x & 1];
    }
  }
}
