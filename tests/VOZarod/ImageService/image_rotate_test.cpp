// Turning pictures: the decoded picture's quarter turns judged by ImageMagick (the luma of a
// one-pass turn exactly as `convert -rotate`, the saved JPEG by identify and beside a turned
// and resized reference), the result sizes and their fit, sources out of bounds refused, the
// screen picture's turns, and the ARM's quarter turn exactly as ImageMagick's.

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/ImageService/ImageHandler.h"
#include "VOZarod/ImageService/Image_Interface.h"
#include "base/base/memory_map.h"
#include "base/semaphore.h"
#include "platform/dm340/resizer.h"
#include "tests/VOZarod/ImageService/image_service_board.h"

namespace dsp_test {
namespace {

void Write(const std::string& path, const void* p, size_t n) {
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(p), static_cast<std::streamsize>(n));
}

std::vector<UINT8> RgbOf565(const UINT16* px, size_t n) { return Rgb565ToRgb(px, n); }

class ImageRotate : public ImageServiceBoard {
 protected:
  // The decoded picture: w x h luma from a grey plasma file, neutral chroma.
  static void PutDecoded(CImageHandler& h, const std::vector<UINT8>& luma, UINT16 w, UINT16 hh) {
    for (size_t i = 0; i < size_t{w} * hh; ++i) {
      gDecodedYUVData[2 * i] = 128;
      gDecodedYUVData[2 * i + 1] = luma[i];
    }
    h.mDecodedYUVWidth = w;
    h.mDecodedYUVHeight = hh;
  }
};

TEST_F(ImageRotate, QuarterTurnsMatchImageMagickAndTheJpegHoldsTheTurnedPicture) {
  Magick("-size 320x240 -seed 5 plasma:fractal -blur 0x1 -colorspace gray -depth 8 gray:" + (tmp / "y.raw"));
  for (int angle : {90, 180, 270}) {
    Magick("-size 320x240 -depth 8 gray:" + (tmp / "y.raw") + " -rotate " + std::to_string(angle) + " gray:" +
           (tmp / ("y" + std::to_string(angle) + ".raw")));
  }
  const std::vector<UINT8> luma = ReadFile(tmp / "y.raw");
  struct Case {
    UINT32 angle;
    UINT16 w, h;
  } const kCases[] = {{90, 240, 320}, {180, 320, 240}, {270, 240, 320}, {450, 240, 320}};
  RunService([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.angle);
      CImageHandler handler;
      PutDecoded(handler, luma, 320, 240);
      std::vector<UINT8> preview(sizeof(image) + 320 * 320 * 2);
      auto* out = reinterpret_cast<image*>(preview.data());
      handler.Rotate(out, c.angle, 320, 320);
      EXPECT_EQ(out->imWidth, c.w);
      EXPECT_EQ(out->imHeight, c.h);
      ASSERT_GT(handler.RotatedJpegSize(), 0u);
      // The turned picture in the work area is an exact turn of the luma.
      const std::vector<UINT8> ref = ReadFile(tmp / ("y" + std::to_string(c.angle % 360) + ".raw"));
      size_t wrong = 0;
      for (size_t i = 0; i < ref.size(); ++i) wrong += gRotateTempData[2 * i + 1] != ref[i];
      EXPECT_EQ(wrong, 0u);
      Write(tmp / ("r" + std::to_string(c.angle) + ".jpg"), gRotatedJpegData, handler.RotatedJpegSize());
    }
  });
  for (const Case& c : kCases) {
    const std::string jpg = tmp / ("r" + std::to_string(c.angle) + ".jpg");
    EXPECT_EQ(Tool("test \"$(identify -format '%w %h' " + jpg + ")\" = '" + std::to_string(c.w) + " " +
                   std::to_string(c.h) + "'"),
              0)
        << c.angle;
    Magick(jpg + " -colorspace gray -depth 8 gray:" + (tmp / "j.raw"));
    EXPECT_GE(Psnr(ReadFile(tmp / "j.raw"), ReadFile(tmp / ("y" + std::to_string(c.angle % 360) + ".raw"))), 30.0)
        << c.angle;
  }
}

TEST_F(ImageRotate, ResultSizesFitTheWorkAreasAndSourcesOutOfBoundsAreRefused) {
  struct Case {
    UINT16 w, h, angle, need_w, need_h;
    UINT16 out_w, out_h, rgb_w, rgb_h;
  } const kCases[] = {
      {640, 480, 0, 320, 240, 640, 480, 320, 240},      // a plain copy
      {640, 480, 270, 320, 240, 480, 640, 180, 240},    // one pass
      {100, 30, 0, 320, 240, 100, 30, 100, 30},         // the source's own size
      {800, 600, 90, 320, 240, 600, 800, 180, 240},     // the camera's photo: sides swapped
      {101, 30, 90, 320, 240, 30, 101, 30, 101},        // pixels in pairs: the odd side stays
      {100, 60, 450, 320, 240, 60, 100, 60, 100},       // 450 is 90
      {1600, 1200, 90, 320, 240, 1200, 1600, 180, 240},  // through an 800 x 576 picture
      {1600, 1200, 90, 240, 320, 1200, 1600, 240, 320},
      {1200, 1600, 0, 320, 240, 1200, 1600, 180, 240},   // the largest result
      {1199, 1600, 0, 320, 240, 1198, 1600, 178, 240},   // an odd width loses a column
      {1601, 1200, 90, 320, 240, 0, 0, 0, 0},            // over 1600 x 1200
      {1200, 1601, 0, 320, 240, 0, 0, 0, 0},
      {0, 10, 0, 320, 240, 0, 0, 0, 0},
      {640, 480, 0, 0, 240, 0, 0, 0, 0},
  };
  RunService([&] {
    UINT8* const end = gRotateTempData + CI_ROTATE_WORK1_SIZE + CI_ROTATE_WORK2_SIZE;
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "@" + std::to_string(c.angle));
      for (UINT32 i = 0; i < UINT32{c.w} * c.h * 2; i += 2) gDecodedYUVData[i] = 128, gDecodedYUVData[i + 1] = i % 251;
      std::memset(end, 0x5A, 4096);
      UINT32 size = 77;
      UINT16 rw = 9, rh = 9, jw = 9, jh = 9;
      CI_ImageRotate(gDecodedYUVData, gRotateTempData, gRotatedRGBData, gRotatedJpegData, &size, c.w, c.h,
                     c.need_w, c.need_h, &rw, &rh, &jw, &jh, c.angle);
      EXPECT_EQ(jw, c.out_w);
      EXPECT_EQ(jh, c.out_h);
      EXPECT_EQ(rw, c.rgb_w);
      EXPECT_EQ(rh, c.rgb_h);
      EXPECT_EQ(size > 0, c.out_w > 0);
      EXPECT_EQ(std::vector<UINT8>(end, end + 4096), std::vector<UINT8>(4096, 0x5A)) << "written past the work area";
    }
    // The interface is free again after every call, refusals included.
    UINT16 w = 0, h = 0;
    CI_RGBRotate_320X240(gRotatedRGBData, gRotateTempData, gDecodeTmpData, 0, &w, &h);
    EXPECT_EQ(w, 320);
  });
}

TEST_F(ImageRotate, ScreenPicturesTurnOnTheDspAndTheArmsQuarterTurnIsExact) {
  Magick("-size 320x240 -seed 3 plasma:fractal -blur 0x3 -depth 8 rgb:" + (tmp / "s.rgb"));
  Magick("-size 320x240 -depth 8 rgb:" + (tmp / "s.rgb") + " -resize 240x180! -rotate 90 -depth 8 rgb:" +
         (tmp / "s90.rgb"));
  Magick("-size 320x240 -depth 8 rgb:" + (tmp / "s.rgb") + " -rotate 180 -depth 8 rgb:" + (tmp / "s180.rgb"));
  const std::vector<UINT8> rgb = ReadFile(tmp / "s.rgb");
  std::vector<UINT16> px(320 * 240);
  for (size_t i = 0; i < px.size(); ++i) {
    px[i] = static_cast<UINT16>((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 | rgb[3 * i + 2] >> 3);
  }
  Write(tmp / "p.raw", px.data(), px.size() * 2);
  Magick("-size 320x240 -depth 16 -endian LSB gray:" + (tmp / "p.raw") + " -rotate 90 -depth 16 -endian LSB gray:" +
         (tmp / "p90.raw"));
  const std::vector<UINT8> p90 = ReadFile(tmp / "p90.raw");
  RunService([&] {
    std::vector<UINT8> src(sizeof(image) + 320 * 240 * 2), dst(src.size());
    auto* s = reinterpret_cast<image*>(src.data());
    auto* d = reinterpret_cast<image*>(dst.data());
    s->imWidth = 320, s->imHeight = 240;
    std::memcpy(s + 1, px.data(), 320 * 240 * 2);
    CImageHandler handler;
    UINT16 w = 0, h = 0;
    handler.Rotate(s, d, 0, w, h);
    EXPECT_EQ(std::memcmp(d + 1, px.data(), 320 * 240 * 2), 0);
    handler.Rotate(s, d, 90, w, h);
    EXPECT_EQ(w, 180);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(d->imWidth, 180);
    EXPECT_GE(Psnr(RgbOf565(reinterpret_cast<const UINT16*>(d + 1), 180 * 240), ReadFile(tmp / "s90.rgb")), 30.0);
    handler.Rotate(s, d, 180, w, h);
    EXPECT_EQ(w, 320);
    // The colour conversions there and back cost about 2 dB of their own (the turn itself is exact,
    // see above).
    EXPECT_GE(Psnr(RgbOf565(reinterpret_cast<const UINT16*>(d + 1), 320 * 240), ReadFile(tmp / "s180.rgb")), 28.0);

    std::vector<UINT16> turned(240 * 320);
    fn_RGBRotate90_320X240(px.data(), turned.data());
    EXPECT_EQ(std::memcmp(turned.data(), p90.data(), p90.size()), 0);
  });
}

}  // namespace
}  // namespace dsp_test
