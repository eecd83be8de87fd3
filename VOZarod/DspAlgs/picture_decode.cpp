// The video driver's picture functions.

#include "VOZarod/DspAlgs/picture_decode.h"

#include <cstring>

#include "VOZarod/DspAlgs/preview_resize.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/DspAlgs/ig_picture.h"
#include "VOZarod/DspAlgs/ti_codec.h"
#include "VOZarod/src/movie_engine.h"  // FILE_FORMAT
#include "base/DBGUTL/debug.h"
#include "base/base/memory_map.h"

namespace {

int Clamp8(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

struct FrameSize {
  USHORT code, width, height;
};
constexpr FrameSize kFrameSizes[] = {{0, 352, 288},   {1, 320, 240},   {4, 160, 120},
                                     {5, 128, 96},    {6, 640, 480},   {7, 704, 576},
                                     {9, 1600, 1200}, {10, 240, 240},  {11, 240, 244},
                                     {12, 240, 320},  {13, 128, 128}};
FrameSize SizeOf(USHORT code) {
  for (const FrameSize& f : kFrameSizes) {
    if (f.code == code) return f;
  }
  return {code, 176, 144};
}

}  // namespace

void YUV422ToRGB565(const UINT8* YUV422Buffer, UINT8* RGBBuffer, int dx, int dy) {
  const int pixels = dx * dy;
  for (int i = 0; i + 1 < pixels + 1; i += 2) {
    const UINT8* q = YUV422Buffer + i * 2;
    const int u = q[0] - 128, v = q[2] - 128;
    // The coefficients are BT.601's 1.402, 0.344, 0.714 and 1.772, scaled by 8192.
    const int rv = (11485 * v) >> 13, guv = (-2819 * u - 5850 * v) >> 13, bu = (14516 * u) >> 13;
    for (int k = 0; k < 2 && i + k < pixels; ++k) {
      const int y = q[1 + 2 * k];
      const int r = Clamp8(y + rv), g = Clamp8(y + guv), b = Clamp8(y + bu);
      const UINT16 px = static_cast<UINT16>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
      RGBBuffer[2 * (i + k)] = static_cast<UINT8>(px & 0xFF);
      RGBBuffer[2 * (i + k) + 1] = static_cast<UINT8>(px >> 8);
    }
  }
}

USHORT VIDEO_get_Hsize(USHORT sizeCode) { return SizeOf(sizeCode).width; }
USHORT VIDEO_get_Vsize(USHORT sizeCode) { return SizeOf(sizeCode).height; }

void OverlayGIFImage(UINT8* pDstYUVBuffer, const UINT8* pOverlayBuffer,
                     const UINT8* pRGBIndexBuffer, BOOL bIsFirstFrame,
                     const TAGIFHeader* aGifHeader) {
  const UINT32 cw = aGifHeader->m_nWidth, ch = aGifHeader->m_nHeight;
  const TGIFFrame& f = aGifHeader->m_GIFFrame;
  const TGIFFrame& prev = aGifHeader->m_PrevGIFFrame;
  if (UINT32{f.m_nframeX} + f.m_nframeWidth > cw || UINT32{f.m_nframeY} + f.m_nframeHeight > ch) {
    return;
  }
  UINT16* canvas = reinterpret_cast<UINT16*>(pDstYUVBuffer);
  const UINT16* frame = reinterpret_cast<const UINT16*>(pOverlayBuffer);
  auto fill = [&](UINT32 x0, UINT32 y0, UINT32 w, UINT32 h) {
    for (UINT32 y = y0; y < y0 + h && y < ch; ++y) {
      for (UINT32 x = x0; x < x0 + w && x < cw; ++x) canvas[y * cw + x] = GIF_BACKGROUND_WORD;
    }
  };
  if (bIsFirstFrame) {
    fill(0, 0, cw, ch);
  } else if (prev.m_nDisposal == 2) {
    fill(prev.m_nframeX, prev.m_nframeY, prev.m_nframeWidth, prev.m_nframeHeight);
  }
  // Every frame's pixels lie at their own place in the decoded picture, so each goes to the
  // same place on the canvas whole, its pair's chroma with it.
  for (UINT32 y = 0; y < f.m_nframeHeight; ++y) {
    const UINT32 row = (f.m_nframeY + y) * cw + f.m_nframeX;
    for (UINT32 x = 0; x < f.m_nframeWidth; ++x) {
      if (f.m_bTransParentFlag && pRGBIndexBuffer[y * f.m_nframeWidth + x] == f.m_nTransParentIndex) {
        continue;
      }
      canvas[row + x] = frame[row + x];
    }
  }
}

void fn_TransportColorProcess(UINT8* pImgBuff, UINT16 aBufWidth, UINT16 aHeight) {
  UINT16* w = reinterpret_cast<UINT16*>(pImgBuff);
  const UINT32 words = UINT32{aBufWidth} * aHeight;
  for (UINT32 i = 0; i + 1 < words; i += 2) {
    if (w[i] == 0x69D3 && w[i + 1] == 0x69EA) w[i] = w[i + 1] = 0x0080;
  }
}

int get_partialYUV_from_fullYUV(const UINT8* srcYUV, UINT8* dstYUV, UINT16 sWidth,
                                UINT16 sHeight, UINT16 startX, UINT16 startY, UINT16 CropX,
                                UINT16 CropY) {
  // In pixels throughout, and on pair boundaries so that every pair keeps its chroma.
  const UINT32 cx = CropX & ~1u, x0 = startX & ~1u;
  if (x0 + cx > sWidth || UINT32{startY} + CropY > sHeight) return 0;
  for (UINT32 y = 0; y < CropY; ++y) {
    std::memmove(dstYUV + y * cx * 2, srcYUV + ((startY + y) * UINT32{sWidth} + x0) * 2, cx * 2);
  }
  return 1;
}

void PictureFitSize(UINT16 W, UINT16 H, UINT16 NW, UINT16 NH, BOOL keepRatio, BOOL heightFirst,
                    UINT16* outW, UINT16* outH) {
  UINT32 w = NW, h = NH;
  if (keepRatio && W != 0 && H != 0) {
    w = W, h = H;
    if (NW < W || NH < H) {
      if (heightFirst) {
        h = NH < H ? NH : H;
        w = UINT32{W} * h / H;
        if (w > NW) w = NW, h = UINT32{H} * NW / W;
      } else {
        w = NW < W ? NW : W;
        h = UINT32{H} * w / W;
        if (h > NH) h = NH, w = UINT32{W} * NH / H;
      }
    }
    h &= ~1u;
    if (h < 6) h = 6;
  }
  w &= ~1u;
  if (w < 2) w = 2;
  *outW = static_cast<UINT16>(w);
  *outH = static_cast<UINT16>(h);
}

namespace {

// Fits the decoded W x H picture into the needed size and writes it to `dst`: copied when it
// keeps its own size, else through the resizer. FALSE when the resizer's padded copies would
// not fit their areas.
BOOL FitInto(UINT8* src, UINT8* dst, UINT16 W, UINT16 H, UINT16 NW, UINT16 NH, UINT16 keep,
             BOOL heightFirst, UINT16* outW, UINT16* outH) {
  PictureFitSize(W, H, NW, NH, keep != 0, heightFirst, outW, outH);
  if (*outW == W && *outH == H) {
    std::memmove(dst, src, size_t{W} * H * 2);
    return TRUE;
  }
  const UINT32 padded_in = ((UINT32{W} + 15) & ~15u) * H * 2;
  const UINT32 padded_out = ((UINT32{*outW} + 15) & ~15u) * *outH * 2;
  if (padded_in > IMG_RESIZE_SRC_TMP_SIZE || padded_out > IMG_RESIZE_DST_TMP_SIZE) {
    DBG_LINE(KCOMMON, "[IMG_DECODE] Resize Fail : %d x %d -> %d x %d", W, H, *outW, *outH);
    return FALSE;
  }
  preview_resize_nolimit(FALSE, PTR_TO_U32(src), PTR_TO_U32(dst), IMG_RESIZE_SRC_TMP_ADDR,
                         IMG_RESIZE_DST_TMP_ADDR, W, H, *outW, *outH, 0);
  return TRUE;
}

}  // namespace

BOOL ImgDecode_IG(UINT16 fileType, UINT8* pImgBuf, UINT8* pDecodeBuff, UINT8* resizedImgBuff,
                  UINT32 aImageSize, UINT16 NeededDecWidth, UINT16 NeededDecHeight,
                  UINT16* FullDecImageWidth, UINT16* FullDecImageHeight, UINT16* _resized_XL,
                  UINT16* _resized_YL, UINT16 KeepRatio) {
  UINT16 W = 0, H = 0;
  if (fileType == WBMP_FILE) {
    WBMP_GetImageSize(pImgBuf, &W, &H);
  } else {
    IG_GetImgSize(fileType, pImgBuf, &W, &H);
  }
  *FullDecImageWidth = W;
  *FullDecImageHeight = H;
  const UINT32 pixels = UINT32{W} * H;
  if (pixels == 0) {
    DBG_LINE(KCOMMON, "[IMG_DECODE] Decode Fail : Image size is zero!! (%d x %d)", W, H);
    return FALSE;
  }
  if (fileType == PNG_FILE && (pixels > IMG_MAX_WIDTH_PNG * IMG_MAX_HEIGHT_PNG)) {
    DBG_LINE(KCOMMON, "[IMG_DECODE] Decode Fail : Image size is big!! (%d x %d) : png max = %d*%d",
             W, H, IMG_MAX_WIDTH_PNG, IMG_MAX_HEIGHT_PNG);
    return FALSE;
  }
  // A BMP is decoded at its width padded to 16: the padded picture is what must fit the
  // buffer, so a very narrow, tall one is judged by what is written, not by its own size.
  const UINT16 decode_w = fileType == BMP_FILE ? static_cast<UINT16>((W + 15) & ~15) : W;
  if (UINT32{decode_w} * H > IMG_MAX_WIDTH * IMG_MAX_HEIGHT) {
    DBG_LINE(KCOMMON, "[IMG_DECODE] Decode Fail : Image size is big!! (%d x %d) : img max = %d*%d",
             W, H, IMG_MAX_WIDTH, IMG_MAX_HEIGHT);
    return FALSE;
  }
  std::memset(pDecodeBuff, 0xCD, size_t{decode_w} * H * 2);
  if (fileType == WBMP_FILE) {
    UINT16 dw = 0, dh = 0;
    if (WBMP_Decode(pImgBuf, reinterpret_cast<UINT16*>(pDecodeBuff), aImageSize, &dw, &dh) != 0) {
      DBG_LINE(KCOMMON, "[IMG_DECODE] WBMP Decoding is failed.");
      return FALSE;
    }
  } else {
    int rc = IG_ImgDecode(fileType, pImgBuf, pDecodeBuff, decode_w, H, 1);
    if (rc != 0 && fileType == PNG_FILE) {
      gPngInputLength = aImageSize;
      rc = IG_PngArmDecode(pImgBuf, pDecodeBuff, decode_w, H, 1);
      gPngInputLength = 0;
      if (rc == 0) {
        DBG_LINE(KCOMMON, "[IMG_DECODE] Warning : PNG DSP Decoding Fail. ARM Decoding Success !!");
      }
    }
    if (rc == 0xFFFF) {
      DBG_LINE(KCOMMON, "[IMG_DECODE] Warning : DSP codec decode timeout. [errCode:0x%x]", rc);
      return FALSE;
    }
    if (rc != 0) {
      DBG_LINE(KCOMMON, "[IMG_DECODE] ===> Warning : Error code ... [errCode:0x%x]", rc);
      return FALSE;
    }
  }
  if (fileType == BMP_FILE) {
    // The picture's own colours stay as they are: a magenta pixel pair is the picture's, not a
    // key to turn black (the toolkit never keys a picture), else a gradient through it is
    // dotted.
    if (decode_w != W) {
      W = static_cast<UINT16>(W & ~1);
      if (W <= 1) {
        DBG_LINE(KCOMMON, "[IMG_DECODE] Image Decoding is failed. (DecImageWidth <= 1)");
        return FALSE;
      }
      Copy_realwidth(PTR_TO_U32(pDecodeBuff), PTR_TO_U32(pDecodeBuff),
                     static_cast<UINT16>(decode_w - W), W, H);
      *FullDecImageWidth = W;
    }
  }
  return FitInto(pDecodeBuff, resizedImgBuff, W, H, NeededDecWidth, NeededDecHeight, KeepRatio,
                 W < H, _resized_XL, _resized_YL);
}

// A decode the DSP gave up on before its first line reports no picture size out: the decode
// buffer then holds only what was there before (the fill), not a damaged picture to show.
namespace {
bool NothingDecoded() { return jpegDecReply.OutImageWidth == 0 && jpegDecReply.OutImageHeight == 0; }
}  // namespace

BOOL JpegDecode_TI(UINT8* pJpgBuf, UINT8* pDecodeBuff, UINT8* pTmpBuff, UINT8* resizedImgBuff,
                   UINT16 NeededDecWidth, UINT16 NeededDecHeight, UINT16* FullDecImageWidth,
                   UINT16* FullDecImageHeight, UINT16* _resized_XL, UINT16* _resized_YL,
                   UINT16 KeepRatio, UINT8 aMax_pjpeg_level) {
  UINT16 W = 0, H = 0;
  IG_InitCodec();
  IG_Exchange(0);
  const UINT16 code = static_cast<UINT16>(
      TI_ImgDecode2(pJpgBuf, pDecodeBuff, pTmpBuff, &W, &H, aMax_pjpeg_level));
  IG_Exchange(1);
  *FullDecImageWidth = W;
  *FullDecImageHeight = H;
  switch (code) {
    case 0: case 0xDAFF: case 0xD900: case 0xD9F0: case 0xD9FF: case 0x7777:
      break;
    default:
      DBG_LINE(KCOMMON, "===> Error : Decode Error... [errCode:0x%x]", code);
      if (code == 0xFFFF || code == 0xFFF1 || code == 0xFFF2 || code == 0xFFF3) return FALSE;
      if (NothingDecoded()) return FALSE;
  }
  if (W == 0 || H == 0 || W > IMG_MAX_WIDTH_JPG || H > IMG_MAX_WIDTH_JPG) return FALSE;
  // A progressive picture comes out in rows padded to 16 pixels: closed up to its width.
  const UINT16 pitch = jpegDecReply.Progressive ? static_cast<UINT16>((W + 15) & ~15) : W;
  if (pitch != W) {
    Copy_realwidth(PTR_TO_U32(pDecodeBuff), PTR_TO_U32(pDecodeBuff), static_cast<UINT16>(pitch - W), W, H);
  }
  UINT32 nw = NeededDecWidth, nh = NeededDecHeight;
  if (W > H) {
    if (nw > IMG_MAX_WIDTH_JPG) nw = UINT32{W} * nh / H;
    else if (nh > IMG_MAX_HEIGHT_JPG) nh = UINT32{H} * nw / W;
  } else if (W < H) {
    if (nw > IMG_MAX_HEIGHT_JPG) nw = UINT32{W} * nh / H;
    else if (nh > IMG_MAX_WIDTH_JPG) nh = UINT32{H} * nw / W;
  }
  if (KeepRatio > 1) return FALSE;
  const BOOL height_first = W != 0 && UINT32{H} * nw / W > nh;
  return FitInto(pDecodeBuff, resizedImgBuff, W, H, static_cast<UINT16>(nw),
                 static_cast<UINT16>(nh), KeepRatio, height_first, _resized_XL, _resized_YL);
}

BOOL JpegDecodeZoom_TI(UINT8* pJpgBuf, UINT8* pDecodeBuff, UINT8* resizedImgBuff, UINT16 startX, UINT16 startY,
                       UINT16 NeededDecWidth, UINT16 NeededDecHeight, UINT16* FullDecImageWidth,
                       UINT16* FullDecImageHeight, UINT16* _resized_XL, UINT16* _resized_YL, UINT16,
                       UINT8 aMax_pjpeg_level) {
  UINT16 W = 0, H = 0;
  IG_InitCodec();
  IG_Exchange(0);
  // The decoder's own scratch is the output buffer, free until the end.
  const UINT16 code = static_cast<UINT16>(TI_ImgDecode2(pJpgBuf, pDecodeBuff, resizedImgBuff, &W, &H, aMax_pjpeg_level));
  IG_Exchange(1);
  *FullDecImageWidth = W;
  *FullDecImageHeight = H;
  if (code == 0xFFFF || code == 0xFFF1 || code == 0xFFF2 || code == 0xFFF3 ||
      (code != 0 && NothingDecoded())) {
    DBG_LINE(KCOMMON, "===> Error : Zoom Decode Error... [errCode:0x%x]", code);
    return FALSE;
  }
  if (W == 0 || H == 0 || W > IMG_MAX_WIDTH_JPG || H > IMG_MAX_WIDTH_JPG) return FALSE;
  const UINT16 pitch = jpegDecReply.Progressive ? static_cast<UINT16>((W + 15) & ~15) : W;
  const UINT32 cw = NeededDecWidth, ch = NeededDecHeight;
  if (cw < 2 || ch == 0 || UINT32{startX} + cw > W || UINT32{startY} + ch > H) {
    DBG_LINE(KCOMMON, "===> Error : Zoom area (%d,%d) %lux%lu outside %dx%d", startX, startY,
             static_cast<unsigned long>(cw), static_cast<unsigned long>(ch), W, H);
    return FALSE;
  }
  // The rectangle closed up in place: every row moves to an earlier place than it had.
  for (UINT32 y = 0; y < ch; ++y) {
    std::memmove(pDecodeBuff + size_t{y} * cw * 2, pDecodeBuff + ((size_t{startY} + y) * pitch + startX) * 2, cw * 2);
  }
  const UINT16 ow = cw > ch ? 320 : 240, oh = cw > ch ? 240 : 320;
  preview_resize_nolimit(FALSE, PTR_TO_U32(pDecodeBuff), PTR_TO_U32(resizedImgBuff), IMG_RESIZE_SRC_TMP_ADDR,
                         IMG_RESIZE_DST_TMP_ADDR, static_cast<UINT16>(cw), static_cast<UINT16>(ch), ow, oh, 0);
  std::memcpy(pDecodeBuff, resizedImgBuff, size_t{ow} * oh * 2);
  *_resized_XL = ow;
  *_resized_YL = oh;
  return TRUE;
}

int ImgGifDecodeOnly_IG(UINT16 fileType, UINT8* pImgBuf, UINT8* pDecodeBuff, UINT16 width, UINT16 height) {
  if (UINT32{width} * height * 2 > 0x3FFFFF) return 0;
  std::memset(pDecodeBuff, 0xCD, size_t{width} * height * 2);
  return IG_ImgDecode(fileType, pImgBuf, pDecodeBuff, width, height, 1);
}

namespace {
// The animation being played: its canvas and the frame before the current one.
TAGIFHeader gAGifHeader;
}  // namespace

BOOL ImgDecodeGifInAGif(UINT16 aFrameNum, UINT8* pAGifBuff, UINT8* pDecodeBuff, UINT8* pResizedImgBuff,
                        UINT8* pRGBIndexBuff, UINT32 aAgifFileSize, UINT16 NeededDecWidth,
                        UINT16 NeededDecHeight, UINT16* _resized_XL, UINT16* _resized_YL,
                        UINT16* pGifDelayTime, UINT16 KeepRatio) {
  *_resized_XL = *_resized_YL = 0;
  *pGifDelayTime = 0;
  const UINT16 frame = aFrameNum == 0 ? 1 : aFrameNum;
  if (frame == 1) gAGifHeader = TAGIFHeader{};
  const UINT32 gif_size =
      GetGifFrameinAGif(frame, pAGifBuff, pResizedImgBuff, pRGBIndexBuff, aAgifFileSize, &gAGifHeader);
  if (gif_size == 0) return FALSE;
  const TGIFFrame& f = gAGifHeader.m_GIFFrame;
  *pGifDelayTime = static_cast<UINT16>(f.m_nDelay * 10);
  const UINT16 cw = gAGifHeader.m_nWidth, ch = gAGifHeader.m_nHeight;
  const UINT32 canvas = UINT32{cw} * ch, pixels = UINT32{f.m_nframeWidth} * f.m_nframeHeight;
  if (canvas == 0 || canvas > IMG_MAX_WIDTH * IMG_MAX_HEIGHT) {
    DBG_LINE(KCOMMON, "[AGIF] Decode Fail : gif size is zero or big!! (%d x %d)", cw, ch);
    return FALSE;
  }
  if (pixels == 0 || pixels > IMG_MAX_WIDTH * IMG_MAX_HEIGHT) {
    DBG_LINE(KCOMMON, "[AGIF] Decode Fail : gif size is zero or big !! (%d x %d)", f.m_nframeWidth,
             f.m_nframeHeight);
    return FALSE;
  }
  UINT8* overlay = pResizedImgBuff + ((gif_size + 31) & ~31u);
  const int rc = ImgGifDecodeOnly_IG(GIF_FILE, pResizedImgBuff, overlay, cw, ch);
  if (rc == 0xFFFF) {
    DBG_LINE(KCOMMON, "[AGIF] Warning : DSP codec decode timeout. [errCode:0x%x]", rc);
    return FALSE;
  }
  if (rc != 0) DBG_LINE(KCOMMON, "[AGIF] ===> Warning : Error code ... [errCode:0x%x]", rc);
  OverlayGIFImage(pDecodeBuff, overlay, pRGBIndexBuff, frame == 1, &gAGifHeader);
  return FitInto(pDecodeBuff, pResizedImgBuff, cw, ch, NeededDecWidth, NeededDecHeight, KeepRatio > 1 ? 1 : KeepRatio,
                 cw < ch, _resized_XL, _resized_YL);
}
