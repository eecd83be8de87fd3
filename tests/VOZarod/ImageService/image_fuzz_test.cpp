// Hostile pictures through the image codec interface: 100,000 mutations each of a JPEG with an
// Exif thumbnail, a PNG, a GIF, a BMP and a WBMP through the readers that run on the ARM in
// guarded buffers (a read past the input faults), and a share of them through the whole decode
// entries with the file at SDRAM's very end. None may crash, hang, stop the phone or report a
// picture larger than asked.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/ImageService/Image_Interface.h"
#include "VOZarod/src/movie_engine.h"
#include "base/semaphore.h"
#include "platform/dm340/resizer.h"
#include "tests/VOZarod/ImageService/image_service_board.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/mutate.h"

namespace dsp_test {
namespace {

constexpr int kRounds = 100000;
constexpr int kDecodeRounds = 1500;  // of each format, through the DSP and the resizer

using testsupport::Mutate;
using testsupport::Rng;

UINT8* At(UINT32 arm) { return U32_TO_PTR(UINT8*, arm); }

class ImageFuzz : public ImageServiceBoard {
 protected:
  struct Seed {
    std::vector<UINT8> bytes;
    UINT16 type;
  };
  std::vector<Seed> Seeds() {
    const std::string src = "-size 40x30 -seed 4 plasma:fractal";
    Magick(src + " -quality 80 " + (tmp / "main.jpg"));
    Magick("-size 16x12 gradient:red-blue " + (tmp / "thumb.jpg"));
    EXPECT_EQ(Tool("exiftool -q -overwrite_original -JFIF:all= '-ThumbnailImage<=" + (tmp / "thumb.jpg") +
                   "' " + (tmp / "main.jpg")),
              0);
    Magick(src + " -alpha set -channel A -evaluate set 60% +channel " + (tmp / "a.png"));
    Magick(src + " -colors 16 " + (tmp / "a.gif"));
    Magick(src + " -colors 16 -type Palette -compress None BMP3:" + (tmp / "a.bmp"));
    Magick(src + " -threshold 50% pbm:" + (tmp / "a.pbm"));
    EXPECT_EQ(Tool("pbmtowbmp " + (tmp / "a.pbm") + " > " + (tmp / "a.wbmp") + " 2>/dev/null"), 0);
    return {{ReadFile(tmp / "main.jpg"), JPG_FILE}, {ReadFile(tmp / "a.png"), PNG_FILE},
            {ReadFile(tmp / "a.gif"), GIF_FILE},     {ReadFile(tmp / "a.bmp"), BMP_FILE},
            {ReadFile(tmp / "a.wbmp"), WBMP_FILE}};
  }
};

TEST_F(ImageFuzz, MutatedPicturesNeverFaultTheReadersOrTheDecodeEntries) {
  const std::vector<Seed> seeds = Seeds();
  ASSERT_EQ(seeds.size(), 5u);
  for (const Seed& s : seeds) ASSERT_GT(s.bytes.size(), 40u);
  RunPictures([&] {
    bSemaInited = FALSE;
    Semaphore_Init();
    testsupport::GuardedBytes input(64 * 1024);
    Rng rng{testsupport::FuzzSeed(0x1A6E5EED)};
    for (const Seed& seed : seeds) {
      SCOPED_TRACE(seed.type);
      int decoded = 0;
      for (int round = 0; round < kRounds; ++round) {
        const std::vector<UINT8> m = Mutate(seed.bytes, rng);
        UINT8* p = input.Place(m.data(), m.size());
        const UINT32 size = static_cast<UINT32>(m.size());
        CI_ImageRealtype(p, size);
        ImageInfo_t info{};
        fn_JPEGInfo(p, size, &info);
        UINT16 w = 0, h = 0;
        UINT8 level = 0;
        fnAnalysisJPEG(p, size, &w, &h, &level);
        UINT8* thumb = nullptr;
        UINT32 thumb_size = 0;
        if (CI_GetThumbnailJPEG(p, size, &thumb, &thumb_size)) {
          ASSERT_GE(thumb, p);
          ASSERT_LE(thumb + thumb_size, p + size);
        }
        if (seed.type == GIF_FILE) {
          TAGIFHeader gif{};
          CI_AGifHeaderAnalysis(p, size, &gif);
        }
        if (round >= kDecodeRounds) continue;
        // The whole entry, with the file ending at SDRAM's last byte.
        const UINT32 at = (kSdramEnd - size) & ~7u;
        std::memcpy(At(at), m.data(), size);
        UINT16 dw = 0, dh = 0, rw = 0, rh = 0;
        const PIC_IMG_ERR rc =
            seed.type == JPG_FILE
                ? CI_DecodeJPEG(At(at), At(IMG_DEC_DST_ADDR), At(IMG_DEC_TMP_ADDR), At(IMG_DEC_RESIZED_YUV_ADDR),
                                At(IMG_DEC_RESIZED_RGB_ADDR), size, &dw, &dh, 38, 32, &rw, &rh, 1, true)
                : CI_DecodeImg(seed.type, At(at), At(IMG_DEC_DST_ADDR), At(IMG_DEC_RESIZED_YUV_ADDR),
                               At(IMG_DEC_RESIZED_RGB_ADDR), size, &dw, &dh, 38, 32, &rw, &rh, 1);
        if (rc == UIIMG_OK) {
          ASSERT_LE(rw, 38);
          ASSERT_LE(rh, 32);
          ++decoded;
        }
      }
      // Some damages leave a picture (few for PNG, whose chunks carry checksums): the mutations
      // reach the decoders, not only the checks.
      EXPECT_GT(decoded, seed.type == PNG_FILE ? 0 : kDecodeRounds / 10);
    }
  }, 3600 * sim::kSecond);
}

}  // namespace
}  // namespace dsp_test
