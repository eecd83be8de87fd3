// The zoomed JPEG decode beside ImageMagick's crop and resize: landscape rectangles give the
// 320 x 240 screen, square and upright ones 240 x 320; bytes before the JPEG are skipped, and
// data without one, empty sizes and rectangles outside the picture are refused.

#include <cstring>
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

std::vector<UINT8> Rgb(const UINT8* p, int n) { return Rgb565ToRgb(p, static_cast<size_t>(n)); }

class ZoomDecode : public ImageServiceBoard {
 protected:
};

TEST_F(ZoomDecode, RectanglesMatchImageMagicksCropAndResize) {
  Magick("-size 640x480 -seed 9 plasma:fractal -blur 0x3 -quality 95 '" + (tmp / "p.jpg") + "'");
  struct Case {
    const char* name;
    UINT16 x, y, w, h;
    int ow, oh;
    UINT32 junk;
  } const kCases[] = {
      {"landscape", 100, 50, 320, 240, 320, 240, 0},
      {"enlarged", 300, 200, 200, 100, 320, 240, 0},
      {"square", 0, 0, 480, 480, 240, 320, 0},
      {"whole", 0, 0, 640, 480, 320, 240, 0},
      {"after junk", 40, 40, 120, 160, 240, 320, 100},
  };
  for (const Case& c : kCases) {
    Magick("'" + (tmp / "p.jpg") + "' -crop " + std::to_string(c.w) + "x" + std::to_string(c.h) + "+" +
           std::to_string(c.x) + "+" + std::to_string(c.y) + " +repage -resize " + std::to_string(c.ow) + "x" +
           std::to_string(c.oh) + "! -depth 8 rgb:'" + (tmp / (std::string(c.name) + ".rgb")) + "'");
  }
  const std::vector<UINT8> jpeg = ReadFile(tmp / "p.jpg");
  RunPictures([&] {
    bSemaInited = FALSE;
    Semaphore_Init();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      std::memset(gRawImageData, 0x11, c.junk);
      std::memcpy(gRawImageData + c.junk, jpeg.data(), jpeg.size());
      ASSERT_EQ(CI_DecodeZoomJPEG(gRawImageData, gDecodedYUVData, gDecodeTmpData, gDecodeRisizedRGBData,
                                  static_cast<UINT32>(jpeg.size() + c.junk), c.x, c.y, c.w, c.h),
                UIIMG_OK);
      EXPECT_GE(Psnr(Rgb(gDecodeRisizedRGBData, c.ow * c.oh), ReadFile(tmp / (std::string(c.name) + ".rgb"))), 30.0);
    }
    // Refusals.
    std::memcpy(gRawImageData, jpeg.data(), jpeg.size());
    const auto n = static_cast<UINT32>(jpeg.size());
    EXPECT_EQ(CI_DecodeZoomJPEG(gRawImageData, gDecodedYUVData, gDecodeTmpData, gDecodeRisizedRGBData, 0, 0, 0, 320,
                                240),
              UIIMG_FILE_ERR);
    EXPECT_EQ(CI_DecodeZoomJPEG(gRawImageData, gDecodedYUVData, gDecodeTmpData, gDecodeRisizedRGBData, n, 0, 0, 0,
                                240),
              UIIMG_FILE_ERR);
    EXPECT_EQ(CI_DecodeZoomJPEG(gRawImageData, gDecodedYUVData, gDecodeTmpData, gDecodeRisizedRGBData, n, 400, 0, 320,
                                240),
              UIIMG_DECODE_ERR)
        << "past the right edge";
    std::memset(gRawImageData, 0x22, 4096);
    EXPECT_EQ(CI_DecodeZoomJPEG(gRawImageData, gDecodedYUVData, gDecodeTmpData, gDecodeRisizedRGBData, 4096, 0, 0, 320,
                                240),
              UIIMG_DECODE_ERR)
        << "no JPEG start";
  });
}

}  // namespace
}  // namespace dsp_test
