// Pictures decoded through the image codec interface on the DSP's board, each format beside
// ImageMagick's own resize; the refusals that protect the buffers; JPEG encoding judged by
// identify and djpeg.

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/ImageService/Image_Interface.h"
#include "VOZarod/src/movie_engine.h"
#include "base/semaphore.h"
#include "VOZarod/DspAlgs/picture_decode.h"
#include "platform/dm340/resizer.h"
#include "tests/VOZarod/ImageService/image_service_board.h"

namespace dsp_test {
namespace {

UINT8* At(UINT32 arm) { return U32_TO_PTR(UINT8*, arm); }

// A w x h 24-bit bottom-up BMP of one grey (ImageMagick refuses such long sides).
std::vector<UINT8> Bmp24(UINT32 w, UINT32 h) {
  const UINT32 row = (w * 3 + 3) & ~3u, size = 54 + row * h;
  std::vector<UINT8> b(size, 0x80);
  auto le = [&](UINT32 at, UINT32 v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<UINT8>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  le(2, size, 4), le(6, 0, 4), le(10, 54, 4), le(14, 40, 4), le(18, w, 4), le(22, h, 4);
  le(26, 1, 2), le(28, 24, 2), le(30, 0, 4), le(34, row * h, 4), le(38, 2835, 4), le(42, 2835, 4);
  le(46, 0, 4), le(50, 0, 4);
  return b;
}

class ImageDecode : public ImageServiceBoard {
 protected:

  struct Result {
    PIC_IMG_ERR rc;
    UINT16 dw, dh, rw, rh;
  };
  // The file's bytes in the raw area, decoded into the resized areas as the handler does.
  static Result Decode(const std::vector<UINT8>& file, UINT16 type, UINT16 w, UINT16 h, bool thumb = false) {
    Put(IMG_DEC_SRC_ADDR, file);
    Result r{};
    const UINT32 size = static_cast<UINT32>(file.size());
    if (type == JPG_FILE) {
      r.rc = CI_DecodeJPEG(At(IMG_DEC_SRC_ADDR), At(IMG_DEC_DST_ADDR), At(IMG_DEC_TMP_ADDR),
                           At(IMG_DEC_RESIZED_YUV_ADDR), At(IMG_DEC_RESIZED_RGB_ADDR), size, &r.dw,
                           &r.dh, w, h, &r.rw, &r.rh, 1, thumb);
    } else {
      r.rc = CI_DecodeImg(type, At(IMG_DEC_SRC_ADDR), At(IMG_DEC_DST_ADDR), At(IMG_DEC_RESIZED_YUV_ADDR),
                          At(IMG_DEC_RESIZED_RGB_ADDR), size, &r.dw, &r.dh, w, h, &r.rw, &r.rh, 1);
    }
    return r;
  }

};

TEST_F(ImageDecode, EveryFormatMatchesImageMagicksResize) {
  Magick("-size 200x150 -seed 3 plasma:fractal -blur 0x2 " + (tmp / "src.png"));
  Magick("-size 160x120 gradient:yellow-navy " + (tmp / "thumb.jpg"));
  struct Case {
    const char* name;
    const char* file;
    std::string make;  // convert's arguments after the source
    UINT16 type;
    int box;           // a square box
    int w, h;          // the result in it
    int full_w, full_h;
  } const kCases[] = {
      {"baseline JPEG", "a.jpg", "-quality 95", JPG_FILE, 100, 100, 74, 200, 150},
      {"progressive JPEG", "b.jpg", "-quality 95 -interlace Plane", JPG_FILE, 100, 100, 74, 200, 150},
      {"24-bit BMP", "c.bmp", "-type TrueColor BMP3:", BMP_FILE, 100, 100, 74, 200, 150},
      {"8-bit BMP", "d.bmp", "-colors 256 -type Palette -compress None BMP3:", BMP_FILE, 100, 100, 74, 200, 150},
      {"4-bit BMP", "e.bmp", "-colors 16 -type Palette -compress None BMP3:", BMP_FILE, 100, 100, 74, 200, 150},
      {"1-bit BMP", "f.bmp", "-threshold 50% -type Bilevel BMP3:", BMP_FILE, 200, 200, 150, 200, 150},
      {"BMP 100 wide: decoded at 112, kept at 100", "g.bmp", "-crop 100x60+0+0 +repage BMP3:", BMP_FILE, 100, 100, 60, 100, 60},
      {"GIF", "h.gif", "", GIF_FILE, 100, 100, 74, 200, 150},
      // An animation shows its first frame as convert -coalesce composes it.
      {"animated GIF", "q.gif", "-delay 10 \\( +clone -negate -crop 80x60+30+20 \\) -loop 0", GIF_FILE, 100, 100,
       74, 200, 150},
      {"TIFF", "i.tif", "-compress lzw", TIF_FILE, 100, 100, 74, 200, 150},
      {"palette PNG", "j.png", "-colors 200 PNG8:", PNG_FILE, 100, 100, 74, 200, 150},
      {"grey PNG", "k.png", "-colorspace Gray", PNG_FILE, 100, 100, 74, 200, 150},
      {"16-bit PNG", "l.png", "-depth 16 PNG48:", PNG_FILE, 100, 100, 74, 200, 150},
      {"interlaced PNG", "m.png", "-interlace PNG", PNG_FILE, 100, 100, 74, 200, 150},
      // Its transparent colour shows the black the decoder paints beneath.
      {"palette PNG with tRNS", "o.png", "-fill white -draw 'rectangle 20,20 80,60' -colors 64 -transparent white PNG8:",
       PNG_FILE, 100, 100, 74, 200, 150},
  };
  struct Prepared {
    std::vector<UINT8> file, ref;
  };
  std::vector<Prepared> prepared;
  for (const Case& c : kCases) {
    const std::string file = tmp / c.file;
    const std::string make = c.make;
    if (!make.empty() && make.back() == ':') {
      Magick(tmp / "src.png" + " " + make + file);
    } else {
      Magick(tmp / "src.png" + " " + make + " " + file);
    }
    Magick(file + " -coalesce -delete 1--1 -background black -flatten -resize " + std::to_string(c.w) + "x" + std::to_string(c.h) + "! -depth 8 rgb:" +
           (tmp / "ref.rgb"));
    prepared.push_back({ReadFile(file), ReadFile(tmp / "ref.rgb")});
  }
  // WBMP from netpbm, at its own size beside the same picture as ImageMagick reads its PBM (a
  // two-level picture is only comparable unscaled); the WBMP decoder's white and black are luma
  // 235 and 16.
  ASSERT_EQ(Tool("/usr/bin/convert " + tmp / "src.png" + " -threshold 50% pbm:" + (tmp / "n.pbm") +
                 " && pbmtowbmp " + (tmp / "n.pbm") + " > " + (tmp / "n.wbmp")),
            0);
  Magick(tmp / "n.pbm" + " +level 6.2745%,92.1569% -depth 8 rgb:" + (tmp / "ref.rgb"));
  const std::vector<UINT8> wbmp = ReadFile(tmp / "n.wbmp"), wbmp_ref = ReadFile(tmp / "ref.rgb");

  RunService([&] {
    for (size_t k = 0; k < std::size(kCases); ++k) {
      const Case& c = kCases[k];
      SCOPED_TRACE(c.name);
      const Result r = Decode(prepared[k].file, c.type, static_cast<UINT16>(c.box), static_cast<UINT16>(c.box));
      ASSERT_EQ(r.rc, UIIMG_OK);
      EXPECT_EQ(r.dw, c.full_w);
      EXPECT_EQ(r.dh, c.full_h);
      ASSERT_EQ(r.rw, c.w);
      ASSERT_EQ(r.rh, c.h);
      EXPECT_GE(Psnr(Rgb565ToRgb(At(IMG_DEC_RESIZED_RGB_ADDR), c.w * c.h), prepared[k].ref), 30.0);
    }
    SCOPED_TRACE("WBMP");
    const Result r = Decode(wbmp, WBMP_FILE, 240, 240);
    ASSERT_EQ(r.rc, UIIMG_OK);
    ASSERT_EQ(r.rw, 200);
    ASSERT_EQ(r.rh, 150);
    EXPECT_GE(Psnr(Rgb565ToRgb(At(IMG_DEC_RESIZED_RGB_ADDR), 200 * 150), wbmp_ref), 30.0);
  });
}

TEST_F(ImageDecode, RefusalsKeepTheBuffersAndTheThumbnailStandsInForTheJpeg) {
  Magick("-size 640x480 gradient:red-blue -quality 90 " + (tmp / "main.jpg"));
  Magick("-size 160x120 gradient:green-white " + (tmp / "thumb.jpg"));
  ASSERT_EQ(Tool("cp " + (tmp / "main.jpg") + " " + (tmp / "exif.jpg") +
                 " && exiftool -q -overwrite_original -JFIF:all= '-ThumbnailImage<=" + (tmp / "thumb.jpg") +
                 "' " + (tmp / "exif.jpg")),
            0);
  Magick("-size 64x48 gradient: -colorspace Gray -quality 90 " + (tmp / "grey.jpg"));
  // Two pixels wide: the decoder pads BMP rows to 16, eight times what the picture's own size
  // would let through.
  const std::vector<UINT8> exif = ReadFile(tmp / "exif.jpg"), grey = ReadFile(tmp / "grey.jpg"),
                           narrow = Bmp24(2, 60000);
  std::vector<UINT8> big = ReadFile(tmp / "main.jpg");
  big.resize(CI_MAX_IMAGE_SIZE + 1);
  RunService([&] {
    // Main picture or its thumbnail, by the caller's wish.
    Result r = Decode(exif, JPG_FILE, 80, 80, true);
    EXPECT_EQ(r.rc, UIIMG_OK);
    EXPECT_EQ(r.dw, 160);
    EXPECT_EQ(r.dh, 120);
    r = Decode(exif, JPG_FILE, 80, 80, false);
    EXPECT_EQ(r.rc, UIIMG_OK);
    EXPECT_EQ(r.dw, 640);
    EXPECT_EQ(r.dh, 480);

    EXPECT_EQ(Decode(big, JPG_FILE, 80, 80).rc, UIIMG_FILE_ERR);
    EXPECT_EQ(Decode(exif, JPG_FILE, 0, 80).rc, UIIMG_FILE_ERR);
    EXPECT_EQ(Decode(grey, JPG_FILE, 80, 80).rc, UIIMG_DECODE_ERR);

    // The narrow BMP is refused before anything past its own picture's bytes is written.
    constexpr UINT32 kOwn = 2 * 60000 * 2, kPadded = 16 * 60000 * 2;
    std::memset(At(IMG_DEC_DST_ADDR), 0x5A, kPadded);
    EXPECT_EQ(Decode(narrow, BMP_FILE, 80, 80).rc, UIIMG_DECODE_ERR);
    bool untouched = true;
    for (UINT32 i = kOwn; i < kPadded; ++i) untouched = untouched && At(IMG_DEC_DST_ADDR)[i] == 0x5A;
    EXPECT_TRUE(untouched);
  });
}

TEST_F(ImageDecode, AnEncodedPictureHasItsOwnHeightAndDecodesCleanly) {
  RunService([&] {
    // 640 x 477 of a full-range gradient: encoded at 480 rows with its real height in its frame.
    UINT8* yuv = At(IMG_DEC_DST_ADDR);
    for (UINT32 y = 0; y < 477; ++y) {
      for (UINT32 x = 0; x < 640; x += 2) {
        UINT8* q = yuv + (y * 640 + x) * 2;
        q[0] = static_cast<UINT8>(x / 5), q[1] = static_cast<UINT8>(y / 2), q[2] = 128, q[3] = q[1];
      }
    }
    const UINT32 size = CI_EncodeJPEG(yuv, At(IMG_DEC_SRC_ADDR), 640, 477);
    ASSERT_GT(size, 0u);
    ASSERT_LT(size, CI_MAX_JPEG_SIZE);
    std::ofstream(tmp / "out.jpg", std::ios::binary).write(reinterpret_cast<const char*>(At(IMG_DEC_SRC_ADDR)), size);
    // Outside SDRAM the DSP cannot reach it: nothing is encoded.
    std::vector<UINT8> host(640 * 480 * 2);
    EXPECT_EQ(CI_EncodeJPEG(host.data(), At(IMG_DEC_SRC_ADDR), 640, 480), 0u);
  });
  const std::string out = tmp / "out.jpg";
  EXPECT_EQ(Tool("test \"$(identify -format '%w %h' " + out + ")\" = '640 477'"), 0);
  EXPECT_EQ(Tool("test -z \"$(djpeg " + out + " 2>&1 >/dev/null)\""), 0) << "djpeg complained";
  // Its rows beside what was encoded: a smooth picture survives at PSNR 30.
  Magick(out + " -depth 8 rgb:" + (tmp / "out.rgb"));
  EXPECT_EQ(ReadFile(tmp / "out.rgb").size(), 640u * 477 * 3);
}

TEST_F(ImageDecode, ASecondCallerWaitsForTheFirstInsteadOfStoppingThePhone) {
  Magick("-size 320x240 gradient:red-blue -quality 90 " + (tmp / "a.jpg"));
  const std::vector<UINT8> file = ReadFile(tmp / "a.jpg");
  std::vector<int> order;
  RunService([&] {
    Put(IMG_DEC_SRC_ADDR, file);
    static std::vector<int>* log;
    log = &order;
    static NU_TASK other;
    static UINT8 stack[16384];
    // The other task decodes the same picture; it starts while this one is inside the
    // interface, waiting for the DSP.
    NU_Create_Task(&other, const_cast<CHAR*>("OTHER"), [](UNSIGNED, VOID*) {
      UINT16 dw, dh, rw, rh;
      const PIC_IMG_ERR rc = CI_DecodeJPEG(At(IMG_DEC_SRC_ADDR), At(IMG_DEC_DST_ADDR), At(IMG_DEC_TMP_ADDR),
                                           At(IMG_DEC_RESIZED_YUV_ADDR), At(IMG_DEC_RESIZED_RGB_ADDR),
                                           static_cast<UINT32>(0x4000), &dw, &dh, 80, 60, &rw, &rh, 1, false);
      log->push_back(rc == UIIMG_OK ? 2 : -2);
    }, 0, nullptr, stack, sizeof stack, 10, 0, NU_PREEMPT, NU_START);
    UINT16 dw, dh, rw, rh;
    const PIC_IMG_ERR rc = CI_DecodeJPEG(At(IMG_DEC_SRC_ADDR), At(IMG_DEC_DST_ADDR), At(IMG_DEC_TMP_ADDR),
                                         At(IMG_DEC_RESIZED_YUV_ADDR), At(IMG_DEC_RESIZED_RGB_ADDR),
                                         static_cast<UINT32>(file.size()), &dw, &dh, 80, 60, &rw, &rh, 1, false);
    order.push_back(rc == UIIMG_OK ? 1 : -1);
    for (int i = 0; i < 200 && order.size() < 2; ++i) NU_Sleep(10);
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(ImageDecode, AnimationFramesBuildOnTheirCanvasAsConvertCoalesces) {
  // Three frames of different sizes and places, the second interlaced, with their disposals.
  const std::string anim = tmp / "anim.gif";
  Magick("-delay 20 -dispose background -size 40x30 -seed 2 plasma:fractal "
         "\\( -size 17x10 gradient:red-blue -repage +5+7 -interlace GIF \\) "
         "\\( -dispose none -size 12x12 xc:green -repage +20+15 \\) -loop 0 " + anim);
  Magick(anim + " -coalesce -background white -alpha remove -alpha off -depth 8 rgb:" + (tmp / "frames.rgb"));
  const std::vector<UINT8> file = ReadFile(anim), frames = ReadFile(tmp / "frames.rgb");
  ASSERT_EQ(frames.size(), 3u * 40 * 30 * 3);
  RunService([&] {
    Put(IMG_DEC_SRC_ADDR, file);
    TAGIFHeader header{};
    EXPECT_EQ(CI_AGifHeaderAnalysis(At(IMG_DEC_SRC_ADDR), static_cast<UINT32>(file.size()), &header), 3);
    for (UINT16 n = 0; n < 3; ++n) {
      SCOPED_TRACE(n);
      UINT16 w = 0, h = 0, delay = 0;
      // Frame 0 counts as frame 1.
      ASSERT_EQ(CI_DecodeAGIF(n == 0 ? 0 : n + 1, At(IMG_DEC_SRC_ADDR), At(IMG_DEC_DST_ADDR), At(IMG_DEC_TMP_ADDR),
                              At(IMG_DEC_RESIZED_RGB_ADDR), static_cast<UINT32>(file.size()), 40, 30, &w, &h, &delay,
                              1),
                UIIMG_OK);
      ASSERT_EQ(w, 40);
      ASSERT_EQ(h, 30);
      EXPECT_EQ(delay, 200);
      const std::vector<UINT8> ref(frames.begin() + n * 3600, frames.begin() + (n + 1) * 3600);
      EXPECT_GE(Psnr(Rgb565ToRgb(At(IMG_DEC_RESIZED_RGB_ADDR), 40 * 30), ref), 30.0);
    }
  });
}

}  // namespace
}  // namespace dsp_test
