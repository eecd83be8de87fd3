// The video driver's picture functions: the YUV 4:2:2 to RGB565 conversion's goldens and the
// encoder's frame sizes.

#include <gtest/gtest.h>

#include "drivers/video/picture_decode.h"

namespace {

UINT16 Pixel(const UINT8* rgb, int i) { return static_cast<UINT16>(rgb[2 * i] | rgb[2 * i + 1] << 8); }

TEST(YUV422ToRGB565, FollowsTheFixedPointTransformInTheOsdsByteOrder) {
  struct Case {
    const char* name;
    UINT8 yuv[4];  // Cb Y0 Cr Y1
    UINT16 first, second;
  } const kCases[] = {
      {"black and white", {128, 0, 128, 255}, 0x0000, 0xFFFF},
      {"mid grey", {128, 128, 128, 128}, 0x8410, 0x8410},
      {"blue clamps high", {255, 128, 128, 128}, 0x82BF, 0x82BF},
      {"red from Cr, green clamps low", {128, 76, 255, 76}, 0xF809, 0xF809},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UINT8 rgb[4] = {};
    YUV422ToRGB565(c.yuv, rgb, 2, 1);
    EXPECT_EQ(Pixel(rgb, 0), c.first);
    EXPECT_EQ(Pixel(rgb, 1), c.second);
  }
}

TEST(VideoSizes, EncoderFrameSizesByCode) {
  struct Case {
    USHORT code, w, h;
  } const kCases[] = {{0, 352, 288}, {1, 320, 240}, {4, 160, 120}, {6, 640, 480},
                      {9, 1600, 1200}, {12, 240, 320}, {2, 176, 144}, {99, 176, 144}};
  for (const Case& c : kCases) {
    EXPECT_EQ(VIDEO_get_Hsize(c.code), c.w) << c.code;
    EXPECT_EQ(VIDEO_get_Vsize(c.code), c.h) << c.code;
  }
}

}  // namespace
