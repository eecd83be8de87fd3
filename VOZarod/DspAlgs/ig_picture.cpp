// Pictures on the media-codec DSP programs.

#include "VOZarod/DspAlgs/ig_picture.h"

#include "VOZarod/DspAlgs/ti_codec.h"
#include "base/DBGUTL/debug.h"
#include "base/base/platform.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "VOZarod/src/movie_engine.h"
#include "platform/nucleus/nucleus.h"

namespace {

constexpr const char* kSource = "VOZarod\\DspAlgs\\IGIF\\ig_image";
constexpr UINT32 kDspOffset = 0x900000;
// Operations on the JPEG image always name type 14 (the GIF command's number): the image
// reads the format from the data.
constexpr UINT16 kJpegImageType = GIF_FILE;

// The fixed areas of the camera preview's turns (DSP addresses).
constexpr UINT32 kPreviewRotated = 0x1C3000;
constexpr UINT32 kPreviewRotated176 = 0x1CB760;
constexpr UINT32 kPreviewSource = 2052096;
constexpr UINT32 kCentred176 = 72 * 480 + 96;  // a turned 176 x 144 in a 240-wide buffer

UINT32 Dsp(const void* p) { return PTR_TO_U32(p) - kDspOffset; }

void MediaCodecsOwn() {
  if (g_CodecType != CODEC_IG) IG_Exchange(TRUE);
}

// Downloads `image` under the command lock (the caller holds the DSP lock) and records it.
void Download(const DSPCODESOURCE* image, DSP_CODEC_TYPE kind) {
  MediaCodecsOwn();
  cmdlock_obtain(kSource, 60);
  IG_InitCodec();
  if (HDI_loadDSPCode(image) == 0) {
    gIG_codecInfo.dspct = kind;
  } else {
    gIG_codecInfo.dspct = CODECTYPE_NONE;
  }
  cmdlock_release(kSource, 66);
}

// Waits for the decode's answer; a silent DSP leaves 0xFFFF in the reply.
bool WaitDecoded() {
  UNSIGNED got = 0;
  const STATUS s = NU_Retrieve_Events(&GetSysInfoPtr(T_CAMERA)->evGrp, EV_DSP_IMAGE_DECODED,
                                      NU_OR_CONSUME, &got, IG_IMAGE_DECODE_TIMEOUT);
  if (s == NU_SUCCESS) return true;
  HDI_waitingForResponse = 0;
  HDI_rspFromDSP = 0;
  ImageDecode_rsp.returnCode = IG_IMAGE_NO_ANSWER;
  DBG_LINE(KCOMMON, "[IMAGE] IG_ImgDecode : Image Decode Error : Code = 0x%x (no interrupt from DSP)",
           ImageDecode_rsp.returnCode);
  return false;
}

// A turn on whatever image the DSP runs; the caller holds what it needs.
void Rotate(UINT32 in_dsp, UINT32 out_dsp, UINT16 w, UINT16 h, UINT16 in_line, UINT16 out_line,
            UINT16 angle) {
  MAF_ImgProcOutput rsp{};
  cmdlock_obtain(kSource, 90);
  MAF_ImgRotate(in_dsp, out_dsp, w, h, in_line, out_line, angle, &rsp);
  cmdlock_release(kSource, 92);
}

}  // namespace

void IG_JPEGDecode(UINT8* pData, UINT8* pImageBuffer, UINT16 imgbuf_sizex, UINT16 imgbuf_sizey,
                   UINT16 bPaintBlackBackground) {
  // The DSP first, then its family: switching before would unload the imaging library under
  // the task that holds it.
  const int lock = dsplock_obtain_real(NU_SUSPEND, UIJPGDEC, kSource, 110);
  if (lock == 0) {
    Download(DSPCODE_getJpegCode(), JPEG_DEC);
  } else if (lock == DSPLOCK_SHARED && dsplock_get_type() == TIJPGDEC) {
    TI_imgDecode(PTR_TO_U32(pData), PTR_TO_U32(pImageBuffer), imgbuf_sizex, imgbuf_sizey);
    dsplock_release_real(kSource, 116);
    return;
  }
  cmdlock_obtain(kSource, 119);
  MAF_ImgDec(Dsp(pData), Dsp(pImageBuffer), imgbuf_sizex, imgbuf_sizey, bPaintBlackBackground, 1,
             kJpegImageType);
  WaitDecoded();
  cmdlock_release(kSource, 123);
  dsplock_release_real(kSource, 124);
}

int IG_ImgDecode(UINT16 fileType, UINT8* pData, UINT8* pImageBuffer, UINT16 imgbuf_sizex,
                 UINT16 imgbuf_sizey, UINT16 bPaintBlackBackground) {
  const bool png = fileType == PNG_FILE;
  const DSP_CODEC_TYPE needed = png ? PNG_DEC : IMG_DEC;
  const bool loaded = g_CodecType == CODEC_IG && gIG_codecInfo.dspct == needed;
  const int lock = dsplock_obtain_real(IG_DSP_LOCK_WAIT, UIJPGDEC, kSource, 140);
  if (lock != 0) {
    // A shared DSP runs another program (background music, a movie), or another program kept
    // it past the wait: the caller decodes on the ARM instead. Never an assertion: the album
    // decodes beside the music player. Only a share is given back; a wait that ran out holds
    // nothing.
    if (lock == DSPLOCK_SHARED) dsplock_release_real(kSource, 145);
    DBG_LINE(KCOMMON, "[IMAGE] IG_ImgDecode : DSP lock obtain fail !!");
    return 1;
  }
  if (!loaded) Download(png ? DSPCODE_getPngCode() : DSPCODE_getImgCode(), needed);
  cmdlock_obtain(kSource, 151);
  MAF_ImgDec(Dsp(pData), Dsp(pImageBuffer), imgbuf_sizex, imgbuf_sizey, bPaintBlackBackground, 1,
             fileType);
  if (!WaitDecoded()) gIG_codecInfo.dspct = CODECTYPE_NONE;
  cmdlock_release(kSource, 155);
  dsplock_release_real(kSource, 156);
  return ImageDecode_rsp.returnCode;
}

int IG_PngArmDecode(UINT8* pData, UINT8* pImageBuffer, UINT16 imgbuf_sizex, UINT16 imgbuf_sizey,
                    UINT16 bPaintBlackBackground) {
  DBG_LINE(KIMG_DECODE, "[PNG] IG_ImgDecode. PNG_imgDec run~ ");
  MAF_ImgDecodeOutput rsp{};
  PNG_imgDec(Dsp(pData), Dsp(pImageBuffer), imgbuf_sizex, imgbuf_sizey, bPaintBlackBackground, &rsp);
  if (rsp.returnCode != 0) {
    DBG_LINE(KCOMMON, "[IMAGE] IG_ImgDecode : Image Decode Error : Code = 0x%x", rsp.returnCode);
  }
  return rsp.returnCode;
}

void IG_GetJPEGSize(UINT8* pJpegFile, UINT16* pWidth, UINT16* pHeight) {
  const int lock = dsplock_obtain_real(NU_SUSPEND, UIJPGDEC, kSource, 180);
  if (lock == 0) {
    Download(DSPCODE_getJpegCode(), JPEG_DEC);
  } else if (lock == DSPLOCK_SHARED && dsplock_get_type() == TIJPGDEC) {
    dsplock_release_real(kSource, 185);
    return;
  }
  cmdlock_obtain(kSource, 188);
  MAF_ImgGetHeaderInfo(Dsp(pJpegFile), pWidth, pHeight, kJpegImageType);
  cmdlock_release(kSource, 190);
  dsplock_release_real(kSource, 191);
}

void IG_GetImgSize(UINT16 fileType, UINT8* pFile, UINT16* pWidth, UINT16* pHeight) {
  if (fileType == PNG_FILE) {
    PNG_imgGetHeaderInfo(Dsp(pFile), pWidth, pHeight);
    return;
  }
  const int lock = dsplock_obtain_real(IG_DSP_LOCK_WAIT, UIJPGDEC, kSource, 200);
  if (lock != 0) {
    if (lock == DSPLOCK_SHARED) dsplock_release_real(kSource, 202);
    DBG_LINE(KCOMMON, "[IMAGE] IG_GetImgSize : DSP lock obtain fail !!");
    return;
  }
  Download(DSPCODE_getImgCode(), IMG_DEC);
  cmdlock_obtain(kSource, 208);
  MAF_ImgGetHeaderInfo(Dsp(pFile), pWidth, pHeight, fileType);
  cmdlock_release(kSource, 210);
  dsplock_release_real(kSource, 211);
}

UINT32 IG_JPEGEncode(UINT8* pCaptureMem, UINT16 img_sizex, UINT16 img_sizey, UINT8* pFileOutput,
                     ULONG FileOutputBufSize, UINT16 quality, UINT16) {
  const int lock = dsplock_obtain_real(NU_SUSPEND, UIJPGDEC, kSource, 220);
  if (lock == 0) Download(DSPCODE_getJpegCode(), JPEG_ENC);
  const UINT16 q = quality < 1 ? 1 : quality > 16 ? 16 : quality;
  MAF_JPEGEncodeOutput rsp{};
  cmdlock_obtain(kSource, 225);
  MAF_JPEGEnc(Dsp(pCaptureMem), Dsp(pFileOutput), static_cast<UINT32>(FileOutputBufSize),
              img_sizex, img_sizey, img_sizex, 0, q, 0, 0, 1, &rsp);
  cmdlock_release(kSource, 228);
  dsplock_release_real(kSource, 229);
  return rsp.jpegFileSize;
}

// ---- Turns ----

void IG_ImgRoateInMPEG2(UINT32 inputAddr, UINT32 outputAddr, UINT16 imgWidth, UINT16 imgHeight,
                        UINT16 bufWidth, UINT16 angle) {
  MediaCodecsOwn();
  const UINT32 out = outputAddr + (imgWidth == 176 ? kCentred176 : 0);
  Rotate(inputAddr - kDspOffset, out - kDspOffset, imgWidth, imgHeight, imgWidth, bufWidth, angle);
}

void IG_ImgRoateInMPEG(UINT32 inputAddr, UINT32, UINT16 imgWidth, UINT16 imgHeight, UINT16,
                       UINT16 angle) {
  MediaCodecsOwn();
  Rotate(inputAddr - kDspOffset, imgWidth == 176 ? kPreviewRotated176 : kPreviewRotated,
         imgWidth, imgHeight, imgWidth, 240, angle);
}

void IG_ImgRoateToBuff(UINT32 inputAddr, UINT32 outputAddr, UINT16 imgWidth, UINT16 imgHeight,
                       UINT16, UINT16 angle) {
  MediaCodecsOwn();
  const UINT32 out = outputAddr + (imgWidth == 176 ? kCentred176 : 0);
  Rotate(inputAddr - kDspOffset, out - kDspOffset, imgWidth, imgHeight, imgWidth, 240, angle);
}

void IG_ImgRerotateToBuff(UINT32 inputAddr, UINT32 outputAddr, UINT16 imgWidth,
                          UINT16 imgHeight, UINT16, UINT16 angle) {
  MediaCodecsOwn();
  Rotate(inputAddr - kDspOffset, outputAddr - kDspOffset, imgWidth, imgHeight, imgWidth, 320,
         angle);
}

namespace {
void RotateOnJpegImage(UINT32 in_dsp, UINT32 out_dsp, UINT16 w, UINT16 h, UINT16 in_line,
                       UINT16 out_line, UINT16 angle) {
  if (dsplock_obtain_real(NU_SUSPEND, UIROTATE, kSource, 280) == 0) {
    Download(DSPCODE_getJpegCode(), JPEG_DEC);
  }
  Rotate(in_dsp, out_dsp, w, h, in_line, out_line, angle);
  dsplock_release_real(kSource, 284);
}
}  // namespace

void IG_ImgRotate() {
  RotateOnJpegImage(kPreviewSource, kPreviewRotated, 320, 240, 320, 240, 90);
}

void IG_ImageRotate(UINT32 input_addr, UINT32 output_addr, UINT16 width, UINT16 height,
                    UINT16 angle) {
  // Output lines as long as the turned picture is wide: a half turn keeps the width.
  const UINT16 out_line = (angle == 90 || angle == 270) ? height : width;
  RotateOnJpegImage(input_addr - kDspOffset, output_addr - kDspOffset, width, height, width,
                    out_line, angle);
}

// ---- ARM ----

void YUV422toRGB565Rot90(const UINT8* yuv_data, UINT16* RGB, int inWidth, int inHeight) {
  auto pack = [](int y, int rv, int guv, int bu) {
    auto c = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    return static_cast<UINT16>((c(y + rv) >> 3) << 11 | (c(y + guv) >> 2) << 5 | (c(y + bu) >> 3));
  };
  for (int y = 0; y < inHeight; ++y) {
    for (int x = 0; x + 1 < inWidth; x += 2) {
      const UINT8* p = yuv_data + (size_t(y) * inWidth + x) * 2;
      const int cb = p[0], y0 = p[1], cr = p[2], y1 = p[3];
      const int rv = (11485 * cr - 1470080) >> 13;
      const int guv = (1109632 - 2819 * cb - 5850 * cr) >> 13;
      const int bu = (14516 * cb - 1858048) >> 13;
      RGB[inHeight * (x + 1) - y - 1] = pack(y0, rv, guv, bu);
      RGB[inHeight * (x + 2) - y - 1] = pack(y1, rv, guv, bu);
    }
  }
}
