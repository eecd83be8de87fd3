// STAND-IN, replaced by the video driver's conversions. Delete this file when the video driver
// has them.

#include "pending/drivers.h"

namespace {
UINT8 Clamp8(int v) { return static_cast<UINT8>(v < 0 ? 0 : v > 255 ? 255 : v); }
}  // namespace

// BT.601 with video ranges, in fixed point.
void YUV422ToRGB565(const UINT8* yuv, UINT8* rgb565, int width, int height) {
  const int pixels = width * height;
  for (int i = 0; i < pixels; ++i) {
    const UINT8* pair = yuv + (i / 2) * 4;
    const int c = 298 * (pair[(i & 1) * 2] - 16);
    const int d = pair[1] - 128;
    const int e = pair[3] - 128;
    const UINT8 r = Clamp8((c + 409 * e + 128) >> 8);
    const UINT8 g = Clamp8((c - 100 * d - 208 * e + 128) >> 8);
    const UINT8 b = Clamp8((c + 516 * d + 128) >> 8);
    const UINT16 v = static_cast<UINT16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    rgb565[2 * i] = static_cast<UINT8>(v & 0xFF);
    rgb565[2 * i + 1] = static_cast<UINT8>(v >> 8);
  }
}

namespace {
struct FrameSize {
  USHORT code, width, height;
};
constexpr FrameSize kFrameSizes[] = {{0, 352, 288}, {1, 320, 240},  {4, 160, 120},
                                     {5, 128, 96},  {6, 640, 480},  {7, 704, 576},
                                     {9, 1600, 1200}, {10, 240, 240}, {11, 240, 244},
                                     {12, 240, 320}, {13, 128, 128}};
FrameSize SizeOf(USHORT code) {
  for (const FrameSize& f : kFrameSizes) {
    if (f.code == code) return f;
  }
  return {code, 176, 144};
}
}  // namespace

USHORT VIDEO_get_Hsize(USHORT sizeCode) { return SizeOf(sizeCode).width; }
USHORT VIDEO_get_Vsize(USHORT sizeCode) { return SizeOf(sizeCode).height; }
