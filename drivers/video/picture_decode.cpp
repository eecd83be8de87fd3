// The video driver's picture functions.

#include "drivers/video/picture_decode.h"

#include <cstring>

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
