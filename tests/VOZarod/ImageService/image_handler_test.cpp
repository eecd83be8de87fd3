// The picture service's work on pictures already in memory: format names, the record resize
// beside ImageMagick, the copy, and the encoder's widening to 16 judged by identify.

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/ImageService/ImageHandler.h"
#include "VOZarod/ImageService/Image_Interface.h"
#include "base/semaphore.h"
#include "platform/dm340/resizer.h"
#include "tests/VOZarod/ImageService/image_service_board.h"

namespace dsp_test {
namespace {

// A picture record on the heap of w x h pixels from 8-bit RGB.
std::vector<UINT8> Record(const std::vector<UINT8>& rgb, int w, int h) {
  std::vector<UINT8> block(sizeof(image) + size_t(w) * h * 2);
  auto* r = reinterpret_cast<image*>(block.data());
  r->imWidth = w, r->imHeight = h, r->imBytes = w * 2, r->imBits = 16, r->imPlanes = 1, r->imAlign = 1;
  auto* px = reinterpret_cast<UINT16*>(r + 1);
  for (int i = 0; i < w * h; ++i) {
    px[i] = static_cast<UINT16>((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 | rgb[3 * i + 2] >> 3);
  }
  return block;
}

std::vector<UINT8> RecordRgb(const std::vector<UINT8>& block) {
  const auto* r = reinterpret_cast<const image*>(block.data());
  return Rgb565ToRgb(r + 1, static_cast<size_t>(r->imWidth) * static_cast<size_t>(r->imHeight));
}

TEST(ImageHandlerNames, EveryFormatHasItsDisplayName) {
  const struct {
    UINT16 format;
    std::u16string text;
  } kCases[] = {{JPG_FILE, u"JPG"}, {BMP_FILE, u"BMP"}, {GIF_FILE, u"GIF"}, {TIF_FILE, u"TIF"},
                {PNG_FILE, u"PNG"}, {WBMP_FILE, u"WBMP"}, {UNRECOGNIZED_FILE, u"UNRECOGNIZED"}, {3, u"UNRECOGNIZED"}};
  for (const auto& c : kCases) {
    t_char text[13];
    CImageHandler::GetFileFormatTxt(c.format, text);
    EXPECT_EQ(std::u16string(text), c.text) << c.format;
  }
}

class ImageHandlerWork : public ImageServiceBoard {
 protected:
};

TEST_F(ImageHandlerWork, RecordsResizeAsImageMagickDoesCopyWhenEqualAndStayWhenEmpty) {
  Magick("-size 100x75 -seed 2 plasma:fractal -blur 0x2 -depth 8 rgb:" + (tmp / "src.rgb"));
  Magick("-size 100x75 -depth 8 rgb:" + (tmp / "src.rgb") + " -resize 50x38! -depth 8 rgb:" + (tmp / "ref.rgb"));
  const std::vector<UINT8> src = Record(ReadFile(tmp / "src.rgb"), 100, 75);
  const std::vector<UINT8> ref = ReadFile(tmp / "ref.rgb");
  RunService([&] {
    CImageHandler handler;
    std::vector<UINT8> dst(sizeof(image) + 100 * 75 * 2, 0xEE);
    auto* out = reinterpret_cast<image*>(dst.data());
    const auto* in = reinterpret_cast<const image*>(src.data());
    handler.Resize(in, out, 0, 38);
    EXPECT_EQ(dst, std::vector<UINT8>(dst.size(), 0xEE)) << "a zero size leaves the record";
    EXPECT_EQ(handler.CurrentState(), EIdle);
    handler.Resize(in, out, 100, 75);
    EXPECT_EQ(dst, src) << "its own size is a copy";
    handler.Resize(in, out, 50, 38);
    EXPECT_EQ(out->imWidth, 50);
    EXPECT_EQ(out->imHeight, 38);
    EXPECT_EQ(out->imBytes, 100);
    EXPECT_EQ(out->imAlign, 1);
    dst.resize(sizeof(image) + 50 * 38 * 2);
    EXPECT_GE(Psnr(RecordRgb(dst), ref), 30.0);
    EXPECT_EQ(handler.CurrentState(), EIdle);
    // A copy only at the asked size.
    std::vector<UINT8> copy(src.size(), 0);
    handler.ImageCopy(in, reinterpret_cast<image*>(copy.data()), 100, 74);
    EXPECT_EQ(copy, std::vector<UINT8>(src.size(), 0));
    handler.ImageCopy(in, reinterpret_cast<image*>(copy.data()), 100, 75);
    EXPECT_EQ(copy, src);
  });
}

TEST_F(ImageHandlerWork, EncodingWidensToSixteenKeepingTheProportion) {
  struct Case {
    UINT16 w, h;
    const char* size;
  } const kCases[] = {{100, 75, "112 84"}, {160, 120, "160 120"}};
  RunService([&] {
    for (const Case& c : kCases) {
      CImageHandler handler;
      for (UINT32 i = 0; i < UINT32{c.w} * c.h * 2; i += 4) {
        UINT8* q = gDecodeResizedYUVData + i;
        q[0] = 90, q[1] = static_cast<UINT8>(i / 200), q[2] = 170, q[3] = q[1];
      }
      handler.mResizedWidth = c.w;
      handler.mResizedHeight = c.h;
      const UINT32 size = handler.Encode(gRawImageData);
      ASSERT_GT(size, 0u);
      std::ofstream(tmp / (std::to_string(c.w) + ".jpg"), std::ios::binary)
          .write(reinterpret_cast<const char*>(gRawImageData), size);
    }
  });
  for (const Case& c : kCases) {
    EXPECT_EQ(Tool("test \"$(identify -format '%w %h' " + (tmp / (std::to_string(c.w) + ".jpg")) + ")\" = '" +
                   c.size + "'"),
              0)
        << c.w << "x" << c.h;
  }
}

TEST_F(ImageHandlerWork, TheZoomWindowStaysInsideThePictureOnFourPixelSteps) {
  struct Case {
    const char* name;
    INT32 x, y, w, h;
    int want_x, want_y, want_w, want_h;
  } const kCases[] = {
      {"inside", 100, 50, 200, 150, 100, 50, 200, 150},
      {"before the corner, a little too wide", -5, -5, 322, 240, 0, 0, 320, 240},
      {"past the right edge: moved back, then down to 4", 500, 10, 198, 100, 440, 10, 196, 100},
      {"past the bottom", 8, 400, 100, 120, 8, 360, 100, 120},
      {"an odd start", 13, 7, 64, 64, 12, 7, 64, 64},
  };
  RunService([&] {
    CImageHandler handler;
    // A grey ramp: luma is the column / 3, so a pixel tells its column.
    for (UINT32 y = 0; y < 480; ++y) {
      for (UINT32 x = 0; x < 640; ++x) {
        UINT8* q = gDecodedYUVData + (y * 640 + x) * 2;
        q[0] = 128;
        q[1] = static_cast<UINT8>(x / 3 + (y & 1));
      }
    }
    handler.mDecodedYUVWidth = 640;
    handler.mDecodedYUVHeight = 480;
    std::vector<UINT8> block(sizeof(image) + 320 * 240 * 2);
    auto* out = reinterpret_cast<image*>(block.data());
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      handler.ResizeForZoom(out, 640, 480, c.x, c.y, c.w, c.h);
      ASSERT_EQ(out->imWidth, c.want_w);
      ASSERT_EQ(out->imHeight, c.want_h);
      const auto* px = reinterpret_cast<const UINT16*>(out + 1);
      const int luma = c.want_x / 3 + (c.want_y & 1);
      EXPECT_NEAR((px[0] >> 5) & 63, luma >> 2, 1);
      EXPECT_EQ(handler.CurrentState(), EIdle);
    }
  });
}

// The raw-file area is the service's one source: a task that filled it and holds the service
// decodes its own picture, however long it sleeps in between, and a second task's picture lands
// only after the hold ends.
TEST_F(ImageHandlerWork, AHeldServiceKeepsTheFilledPictureUntilTheHolderIsDone) {
  Magick("-size 64x48 xc:red -quality 95 " + (tmp / "red.jpg"));
  Magick("-size 64x48 xc:blue -quality 95 " + (tmp / "blue.jpg"));
  const std::vector<UINT8> red = ReadFile(tmp / "red.jpg");
  static std::vector<UINT8> blue;
  blue = ReadFile(tmp / "blue.jpg");
  static std::vector<UINT8> other_record;
  other_record.assign(sizeof(image) + 32 * 24 * 2, 0);
  static bool other_done;
  other_done = false;
  RunService([&] {
    static NU_TASK other;
    static UINT8 stack[16384];
    UINT16 first_pixel = 0;
    {
      ImageServiceHold hold;
      std::memcpy(gRawImageData, red.data(), red.size());
      NU_Create_Task(&other, const_cast<CHAR*>("OTHER"), [](UNSIGNED, VOID*) {
        CImageHandler handler;
        handler.DecodeMemory(blue.data(), static_cast<UINT32>(blue.size()), false,
                             reinterpret_cast<image*>(other_record.data()), 32, 24, 0, false);
        other_done = true;
      }, 0, nullptr, stack, sizeof stack, 10, 0, NU_PREEMPT, NU_START);
      NU_Sleep(50);
      EXPECT_FALSE(other_done) << "the other task waits for the hold";
      UINT16 dw, dh, rw, rh;
      ASSERT_EQ(CI_DecodeJPEG(gRawImageData, gDecodedYUVData, gDecodeTmpData, gDecodeResizedYUVData,
                              gDecodeRisizedRGBData, static_cast<UINT32>(red.size()), &dw, &dh, 32, 24, &rw, &rh, 0,
                              false),
                UIIMG_OK);
      first_pixel = *reinterpret_cast<const UINT16*>(gDecodeRisizedRGBData);
    }
    for (int i = 0; i < 200 && !other_done; ++i) NU_Sleep(10);
    EXPECT_GE(first_pixel >> 11, 28) << "the holder decoded its own red picture";
    EXPECT_LE(first_pixel & 31, 3);
  });
  ASSERT_TRUE(other_done);
  const UINT16 other_pixel = *reinterpret_cast<const UINT16*>(other_record.data() + sizeof(image));
  EXPECT_GE(other_pixel & 31, 28) << "and the other task then its blue one";
  EXPECT_LE(other_pixel >> 11, 3);
}

}  // namespace
}  // namespace dsp_test
