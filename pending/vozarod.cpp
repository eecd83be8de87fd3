// Stand-in: the image interface's codec state and imaging functions. Replaced by the
// multimedia engine (VOZarod).

#include "pending/vozarod.h"

#include <vector>

#include "base/types.h"

IG_CodecInfo gIG_codecInfo;

namespace {
struct Yuv {
  int y, cb, cr;
};

UINT8 Clamp(int v) { return static_cast<UINT8>(v < 0 ? 0 : v > 255 ? 255 : v); }

Yuv FromRgb565(UINT16 v) {
  const int r5 = (v >> 11) & 0x1F, g6 = (v >> 5) & 0x3F, b5 = v & 0x1F;
  const int r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
  return {16 + ((66 * r + 129 * g + 25 * b + 128) >> 8), 128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8),
          128 + ((112 * r - 94 * g - 18 * b + 128) >> 8)};
}
}  // namespace

void RGB565toYUV422(UINT32 target, UINT32 source, UINT32 width, UINT32 height) {
  const UINT16* in = U32_TO_PTR(const UINT16*, source);
  UINT8* out = U32_TO_PTR(UINT8*, target);
  for (UINT32 y = 0; y < height; ++y) {
    for (UINT32 x = 0; x + 1 < width + 1; x += 2) {
      const Yuv a = FromRgb565(in[y * width + x]);
      const Yuv b = x + 1 < width ? FromRgb565(in[y * width + x + 1]) : a;
      UINT8* p = out + (y * width + x) * 2;
      p[0] = Clamp((a.cb + b.cb + 1) / 2);
      p[1] = Clamp(a.y);
      p[2] = Clamp((a.cr + b.cr + 1) / 2);
      p[3] = Clamp(b.y);
    }
  }
}

INT32 TI_ImageRotate2(UINT32 source, UINT32 target, UINT32 width, UINT32 height, UINT32 aTargetLine,
                      UINT32 angle) {
  if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return -1;
  const bool quarter = angle == 90 || angle == 270;
  const UINT32 out_w = quarter ? height : width, out_h = quarter ? width : height;
  if (out_w % 2 != 0 || aTargetLine < out_w) return -1;
  const UINT8* in = U32_TO_PTR(const UINT8*, source);
  UINT8* out = U32_TO_PTR(UINT8*, target);
  // Every pixel with its pair's chroma, turned, then packed again in pairs.
  std::vector<Yuv> turned(size_t(out_w) * out_h);
  for (UINT32 y = 0; y < height; ++y) {
    for (UINT32 x = 0; x < width; ++x) {
      const UINT8* p = in + (y * width + (x & ~1u)) * 2;
      const Yuv v{p[1 + 2 * (x & 1)], p[0], p[2]};
      UINT32 ox = x, oy = y;
      if (angle == 90) ox = height - 1 - y, oy = x;
      if (angle == 180) ox = width - 1 - x, oy = height - 1 - y;
      if (angle == 270) ox = y, oy = width - 1 - x;
      turned[size_t(oy) * out_w + ox] = v;
    }
  }
  for (UINT32 y = 0; y < out_h; ++y) {
    for (UINT32 x = 0; x < out_w; x += 2) {
      const Yuv& a = turned[size_t(y) * out_w + x];
      const Yuv& b = turned[size_t(y) * out_w + x + 1];
      UINT8* p = out + (y * aTargetLine + x) * 2;
      p[0] = Clamp((a.cb + b.cb + 1) / 2);
      p[1] = Clamp(a.y);
      p[2] = Clamp((a.cr + b.cr + 1) / 2);
      p[3] = Clamp(b.y);
    }
  }
  return 0;
}

void TI_Codec_Exit() { gIG_codecInfo.dspct = 0; }

void IG_Exchange(UINT32) { gIG_codecInfo.dspct = 0; }
