// The video driver's picture functions.

#include "drivers/video/picture_decode.h"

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
