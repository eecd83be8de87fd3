// Screen-mode rectangles, display geometry, the video window and one-off frame display.

#include "VOZarod/src/video_geometry.h"

#include "VOZarod/DspAlgs/preview_resize.h"
#include "VOZarod/DspAlgs/ig_video.h"
#include "VOZarod/src/movie_display.h"
#include "VOZarod/src/movie_engine.h"
#include "base/panic.h"
#include "base/superpage.h"
#include "drivers/video/osd.h"
#include "VOZarod/DspAlgs/picture_decode.h"

namespace {

constexpr const char* kSource = "VOZarod\\src\\video_geometry";
constexpr int kPanelLong = 320, kPanelShort = 240;
constexpr UINT32 kDspOffset = 0x900000;

Rect_t R(int sx, int sy, int width, int height) {
  return Rect_t{static_cast<UINT16>(sx), static_cast<UINT16>(sy), static_cast<UINT16>(width),
                static_cast<UINT16>(height)};
}

}  // namespace

void setImageResizeInfo(int w, int h) {
  if (w <= 0 || h <= 0 || (w & 1) || (h & 1)) return;
  const Rect_t full = R(0, 0, kPanelLong, kPanelShort);
  const int h16 = (h + 15) & 0xFFF0;
  const Rect_t centred = R((kPanelShort - h16) / 2, (kPanelLong - w) / 2, w, h16);
  const int fitHeight = (h * kPanelLong / w + 15) & 0xFFF0;  // width 320
  const int fitWidth = w * kPanelShort / h;                  // height 240
  Rect_t* r = Mov.AddrImgRec;
  if (3 * w == 4 * h) {
    r[0] = w < kPanelLong ? centred : full;
    r[1] = r[2] = r[3] = full;
    return;
  }
  r[3] = full;
  if (3 * w > 4 * h) {  // wider than 4:3
    if (w > kPanelLong) {
      r[0] = R((kPanelShort - fitHeight) / 2, 0, kPanelLong, fitHeight);
    } else if (h < kPanelShort) {
      r[0] = centred;
    } else {
      if (IsPanicMode()) AssertCStub(kSource, __LINE__);
      return;
    }
    r[1] = R((kPanelShort - fitHeight) / 2, 0, kPanelLong, fitHeight);
    r[2] = R(0, 0, fitWidth, kPanelShort);
    return;
  }
  if (h > kPanelShort) {  // taller than 4:3
    r[0] = R(0, (kPanelLong - fitWidth) / 2, fitWidth, kPanelShort);
  } else if (w < kPanelLong) {
    r[0] = centred;
  } else {
    if (IsPanicMode()) AssertCStub(kSource, __LINE__);
    return;
  }
  r[1] = R(0, 0, kPanelLong, fitHeight);
  r[2] = R(0, (kPanelLong - fitWidth) / 2, fitWidth, kPanelShort);
}

void getImageResizeInfo(int screenMode) {
  if (screenMode < 0 || screenMode > 3) screenMode = 0;
  const Rect_t& r = Mov.AddrImgRec[screenMode];
  Arg_Parsing_info& p = Mov.par_info;
  p.addrOffset = 0;
  p.dispWidth = r.height;
  p.dispHeight = r.width;
  p.dispDiffWidth = static_cast<UINT16>(p.streamHeight - p.recordedHeight);
  p.dispDiffHeight = static_cast<UINT16>(p.streamWidth - p.recordedWidth);
  if (p.dispWidth == 0 || p.dispHeight == 0) {
    MOVLOG(KMPEG | KERROR, "[Err] getImageResizeInfo error -- Mov.par_info.dispWidth: %d, dispHeight: %d",
           p.dispWidth, p.dispHeight);
    if (IsPanicMode()) AssertCStub(kSource, __LINE__);
  }
  if (p.dispWidth > kPanelShort) {
    p.dispX = 0;
    p.addrOffset = p.dispWidth - kPanelShort;
  } else {
    p.dispX = p.streamHeight == 0 ? r.sx
                                  : static_cast<UINT16>(r.sx + p.dispWidth * p.dispDiffWidth / (2 * p.streamHeight));
  }
  if (p.dispHeight > kPanelLong) {
    p.dispY = 0;
    p.addrOffset = UINT32{p.dispWidth} * (p.dispHeight - kPanelLong);
  } else {
    p.dispY = p.streamWidth == 0 ? r.sy
                                 : static_cast<UINT16>(r.sy + p.dispHeight * p.dispDiffHeight / (2 * p.streamWidth));
  }
}

void IG_VideoWindowSetSizeInfo() {
  const Arg_Parsing_info& p = Mov.par_info;
  if (TheSuperPage.TVout != 0) {
    const UINT16 lines = p.recordedHeight == p.streamHeight || p.streamHeight == 0
                             ? 240
                             : static_cast<UINT16>(p.recordedHeight * 240 / p.streamHeight);
    H_OSD_Change_VideoWindow0_Size(0, 0, 320, lines);
    return;
  }
  if (p.streamHeight == 0 || p.streamWidth == 0) return;
  int a = p.dispWidth * p.recordedHeight / p.streamHeight;
  int b = p.dispHeight * p.recordedWidth / p.streamWidth;
  if (a > kPanelShort) a = kPanelShort;
  if (b > kPanelLong) b = kPanelLong;
  H_OSD_SetWinPosition(OSD_VID_WIN0, static_cast<UINT16>(4 * p.dispX), p.dispY, static_cast<UINT16>(4 * (a & 0xFFFE)),
                       static_cast<UINT16>(b));
  H_OSD_SetWinLineOffset(OSD_VID_WIN0, p.dispWidth);
}

void RotateYUV90(const UINT32* pSrc, UINT32* pDst, int w, int h) {
  // Two source lines make two output words per pixel pair: Cb from the odd line, Cr from the
  // even one.
  const int srcWords = w / 2, dstWords = h / 2;
  for (int k = 0; k < h / 2; ++k) {
    const UINT32* a = pSrc + (2 * k) * srcWords;
    const UINT32* b = pSrc + (2 * k + 1) * srcWords;
    for (int i = 0; i < srcWords; ++i) {
      const UINT32 wa = a[i], wb = b[i];
      // Little-endian words: byte 0 Cb, 1 Y0, 2 Cr, 3 Y1.
      const UINT32 cb = wb & 0xFF, crA = (wa >> 16) & 0xFF;
      const UINT32 y0a = (wa >> 8) & 0xFF, y1a = wa >> 24, y0b = (wb >> 8) & 0xFF, y1b = wb >> 24;
      pDst[(2 * i) * dstWords + dstWords - 1 - k] = cb | y0b << 8 | crA << 16 | y0a << 24;
      pDst[(2 * i + 1) * dstWords + dstWords - 1 - k] = cb | y1b << 8 | crA << 16 | y1a << 24;
    }
  }
}

void IG_VideoDisplayOneFrame(UINT32 frameBuffer) {
  if ((TheSuperPage.streamMode & STREAM_VIDEO) == 0) {
    MOVLOG(KMPEG, "<<IGVID_FIRSTFRAME_WARN>> No visual stream --> %s(%d)\n", kSource, __LINE__);
    return;
  }
  if (outFrame == 0) IG_VideoFrameRingInit(false);
  const Arg_Parsing_info& p = Mov.par_info;
  RotateYUV90(U32_TO_PTR(const UINT32*, frameBuffer), U32_TO_PTR(UINT32*, rot3Frame + kDspOffset), p.streamWidth,
              p.streamHeight);
  dispTVFramePtr = frameBuffer - kDspOffset;
  dispFramePtr = rot3Frame;
  Mov.nVideoFrameCounter = 10;
  MOVDisplay();
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
  MOVLOG(KMPEG, "<<IGVID_FIRSTFRAME>> Display One Frame in frameAddr (already decoded!) --> %s(%d)\n", kSource,
         __LINE__);
}

void IG_VideoOneFrame2RGB(UINT32 src, UINT16 width, UINT16 height, UINT8* out) {
  const Arg_Parsing_info& p = Mov.par_info;
  preview_resize_nolimit(FALSE, src, PTR_TO_U32(MovPtr.ThumbBuf), PTR_TO_U32(MovPtr.resizeIn),
                         PTR_TO_U32(MovPtr.resizeOut), p.recordedWidth, p.recordedHeight, width, height, 0);
  YUV422ToRGB565(MovPtr.ThumbBuf, out, width, height);
}
