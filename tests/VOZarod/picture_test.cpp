// Pictures on the media-codec DSP programs: every format into boxes against ImageMagick, black
// paint, header sizes, the DSP lock's answers (a movie image, the imaging library, a refusal),
// a silent DSP, JPEG encoding judged by identify, exiftool and djpeg, and turns against
// convert -rotate.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/ig_picture.h"
#include "VOZarod/src/movie_engine.h"
#include "tests/VOZarod/picture_board.h"

namespace dsp_test {
namespace {

constexpr UINT32 kFile = 0x02000000;  // ARM addresses
constexpr UINT32 kBox = 0x02400000;
constexpr UINT32 kOut = 0x02800000;

class PictureTest : public PictureBoard {
 protected:
  // A smooth 320 x 240 picture in every format the programs read.
  void MakeFiles() {
    Magick("-size 320x240 -seed 7 plasma:fractal -blur 0x3 " + (tmp / "src.png"));
    Magick(tmp / "src.png" + " -quality 92 " + (tmp / "base.jpg"));
    Magick(tmp / "src.png" + " -quality 92 -interlace Plane " + (tmp / "prog.jpg"));
    Magick(tmp / "src.png" + " BMP3:" + (tmp / "src.bmp"));
    Magick(tmp / "src.png" + " " + (tmp / "src.gif"));
    Magick(tmp / "src.png" + " -compress lzw " + (tmp / "src.tif"));
  }

  std::vector<UINT8> Reference(const std::string& file, int w, int h) {
    const std::string out = tmp / "ref.rgb";
    Magick(file + " -resize " + std::to_string(w) + "x" + std::to_string(h) + "\\> -depth 8 rgb:" + out);
    return ReadFile(out);
  }
};

TEST_F(PictureTest, EveryFormatDecodesIntoItsBoxAsImageMagickScalesIt) {
  MakeFiles();
  struct Case {
    const char* name;
    const char* file;
    UINT16 type;
    int box_w, box_h, w, h;
  } const kCases[] = {
      {"baseline JPEG, half", "base.jpg", JPG_FILE, 160, 120, 160, 120},
      {"progressive JPEG, a square box", "prog.jpg", JPG_FILE, 100, 100, 100, 75},
      {"BMP, its own size", "src.bmp", BMP_FILE, 320, 240, 320, 240},
      {"GIF, a tall box", "src.gif", GIF_FILE, 90, 200, 90, 68},
      {"TIFF, half", "src.tif", TIF_FILE, 160, 120, 160, 120},
      {"PNG, larger box", "src.png", PNG_FILE, 400, 300, 320, 240},
  };
  struct Prepared {
    std::vector<UINT8> file, ref;
  };
  std::vector<Prepared> prepared;
  for (const Case& c : kCases) {
    prepared.push_back({ReadFile(tmp / c.file), Reference(tmp / c.file, c.box_w, c.box_h)});
    ASSERT_EQ(prepared.back().ref.size(), size_t(c.w) * c.h * 3) << c.name;
  }
  RunPictures([&] {
    for (size_t k = 0; k < std::size(kCases); ++k) {
      const Case& c = kCases[k];
      SCOPED_TRACE(c.name);
      Put(kFile, prepared[k].file);
      ImageDecode_rsp = MAF_ImgDecodeOutput{};
      const int rc = IG_ImgDecode(c.type, Sdram(kFile, 1), Sdram(kBox, 1), c.box_w, c.box_h, 1);
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(ImageDecode_rsp.decodedWidth, c.w);
      EXPECT_EQ(ImageDecode_rsp.decodedHeight, c.h);
      const std::vector<UINT8> rgb =
          YuvToRgb(Sdram(kBox, c.box_w * c.box_h * 2), c.w, c.h, c.box_w);
      EXPECT_GE(Psnr(rgb, prepared[k].ref), 30.0);
      // The size from the header alone.
      UINT16 w = 0, h = 0;
      IG_GetImgSize(c.type, Sdram(kFile, 1), &w, &h);
      EXPECT_EQ(w, 320);
      EXPECT_EQ(h, 240);
    }
    // JPEG's own path, on the JPEG image.
    Put(kFile, prepared[0].file);
    IG_JPEGDecode(Sdram(kFile, 1), Sdram(kBox, 1), 160, 120, 1);
    EXPECT_EQ(ImageDecode_rsp.returnCode, 0);
    EXPECT_EQ(gIG_codecInfo.dspct, JPEG_DEC);
    EXPECT_GE(Psnr(YuvToRgb(Sdram(kBox, 1), 160, 120, 160), prepared[0].ref), 30.0);
    UINT16 w = 0, h = 0;
    IG_GetJPEGSize(Sdram(kFile, 1), &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
  });
}

TEST_F(PictureTest, TheBoxOutsideThePictureIsBlackOnlyWhenAsked) {
  MakeFiles();
  const std::vector<UINT8> png = ReadFile(tmp / "src.png");
  RunPictures([&] {
    Put(kFile, png);
    for (UINT16 paint : {0, 1}) {
      SCOPED_TRACE(paint);
      std::memset(Sdram(kBox, 400 * 240 * 2), 0x55, 400 * 240 * 2);
      ASSERT_EQ(IG_ImgDecode(PNG_FILE, Sdram(kFile, 1), Sdram(kBox, 1), 400, 240, paint), 0);
      const UINT8* right = Sdram(kBox, 400 * 240 * 2) + (10 * 400 + 320) * 2;  // line 10, x 320
      for (int i = 0; i < 80 * 2; i += 4) {
        if (paint) {
          EXPECT_EQ(right[i], 0x80);
          EXPECT_EQ(right[i + 1], 0x00);
        } else {
          EXPECT_EQ(right[i], 0x55);
        }
      }
    }
  });
}

TEST_F(PictureTest, DamagedAndForeignDataGiveErrorCodesNeverAHostFault) {
  MakeFiles();
  std::vector<UINT8> cut = ReadFile(tmp / "src.png");
  cut.resize(cut.size() / 3);
  RunPictures([&] {
    struct Case {
      const char* name;
      std::vector<UINT8> bytes;
      UINT16 type;
      int code;
    } const kCases[] = {
        {"not a picture", std::vector<UINT8>(64, 0x5A), JPG_FILE, 1},
        {"a PNG cut short", cut, PNG_FILE, 1},
        {"a JPEG without data", {0xFF, 0xD8, 0xFF, 0xD9}, JPG_FILE, 1},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Put(kFile, c.bytes);
      EXPECT_EQ(IG_ImgDecode(c.type, Sdram(kFile, 1), Sdram(kBox, 1), 160, 120, 1), c.code);
    }
    // A JPEG at SDRAM's very end: the program stops there, never past it.
    const std::vector<UINT8> jpeg = ReadFile(tmp / "base.jpg");
    const UINT32 at = dm340::kSdramEnd - static_cast<UINT32>(jpeg.size() / 2);
    std::memcpy(Sdram(at, static_cast<UINT32>(jpeg.size() / 2)), jpeg.data(), jpeg.size() / 2);
    const int rc = IG_ImgDecode(JPG_FILE, Sdram(at, 1), Sdram(kBox, 1), 160, 120, 1);
    EXPECT_NE(rc, 0xFFFF);
    UINT16 w = 1, h = 1;
    std::memset(Sdram(kFile, 64), 0, 64);
    IG_GetImgSize(BMP_FILE, Sdram(kFile, 1), &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
  });
}

TEST_F(PictureTest, AJpegDecodesOnTheMovieImageAlreadyInTheDsp) {
  MakeFiles();
  const std::vector<UINT8> jpeg = ReadFile(tmp / "base.jpg");
  RunPictures([&] {
    Load(g_pDSPCode_MPEG4GSMAMRDEC);
    const dsp::Program* movie = dsp->program();
    ASSERT_EQ(dsplock_obtain_real(NU_SUSPEND, MP4DECAMR, __FILE__, __LINE__), 0);
    Put(kFile, jpeg);
    IG_JPEGDecode(Sdram(kFile, 1), Sdram(kBox, 1), 160, 120, 1);
    EXPECT_EQ(ImageDecode_rsp.returnCode, 0);
    EXPECT_EQ(ImageDecode_rsp.decodedWidth, 160);
    EXPECT_EQ(dsp->program(), movie);
    EXPECT_EQ(dsp->program()->id().program, "MPEG4GSMAMRDEC");

    // The general decoder will not share the DSP: the caller decodes on the ARM.
    EXPECT_EQ(IG_ImgDecode(JPG_FILE, Sdram(kFile, 1), Sdram(kBox, 1), 160, 120, 1), 1);
    UINT16 w = 7, h = 9;
    IG_GetImgSize(JPG_FILE, Sdram(kFile, 1), &w, &h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(dsp->program(), movie);
    dsplock_release_real(__FILE__, __LINE__);
  });
}

TEST_F(PictureTest, AJpegGoesThroughTheImagingLibraryThatHoldsTheDsp) {
  MakeFiles();
  const std::vector<UINT8> jpeg = ReadFile(tmp / "base.jpg");
  const std::vector<UINT8> ref = Reference(tmp / "base.jpg", 160, 120);
  RunPictures([&] {
    IG_Exchange(FALSE);
    ASSERT_EQ(TI_Codec_Load(CODE_JPEG_DECODE), 1);
    ASSERT_EQ(dsplock_get_type(), TIJPGDEC);
    Put(kFile, jpeg);
    ImageDecode_rsp = MAF_ImgDecodeOutput{};
    ImageDecode_rsp.returnCode = 0x1234;
    IG_JPEGDecode(Sdram(kFile, 1), Sdram(kBox, 1), 160, 120, 1);
    EXPECT_EQ(ImageDecode_rsp.returnCode, 0x1234);
    EXPECT_EQ(dsp->program()->id().program, "TIJPEG");
    EXPECT_GE(Psnr(YuvToRgb(Sdram(kBox, 1), 160, 120, 160), ref), 30.0);
    // A size query gives up rather than disturb the library.
    UINT16 w = 7, h = 9;
    IG_GetJPEGSize(Sdram(kFile, 1), &w, &h);
    EXPECT_EQ(w, 7);
    TI_Codec_Exit();
    IG_Exchange(TRUE);
    EXPECT_EQ(dsplock_get_type(), NOCODE);
  });
}

// The album asks for its thumbnails under the UI lock; a DSP kept by another program (the
// viewfinder's imaging program, whose holder may wait for that lock) is waited for a bounded
// time, then the caller hears that it was not had: the holder keeps its DSP and gives it back
// once, and the next decode runs on the DSP again.
TEST_F(PictureTest, ADspKeptByAnotherProgramIsWaitedForABoundedTime) {
  MakeFiles();
  const std::vector<UINT8> jpeg = ReadFile(tmp / "base.jpg");
  RunPictures([&] {
    Put(kFile, jpeg);
    ASSERT_EQ(dsplock_obtain_real(NU_SUSPEND, TIDSPAPI, __FILE__, __LINE__), 0);
    UNSIGNED start = NU_Retrieve_Clock();
    EXPECT_EQ(IG_ImgDecode(JPG_FILE, Sdram(kFile, 1), Sdram(kBox, 1), 160, 120, 1), 1);
    EXPECT_GE(NU_Retrieve_Clock() - start, IG_DSP_LOCK_WAIT);
    EXPECT_LT(NU_Retrieve_Clock() - start, IG_DSP_LOCK_WAIT + 100);
    UINT16 w = 7, h = 9;
    start = NU_Retrieve_Clock();
    IG_GetImgSize(JPG_FILE, Sdram(kFile, 1), &w, &h);
    EXPECT_LT(NU_Retrieve_Clock() - start, IG_DSP_LOCK_WAIT + 100);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(dsplock_get_type(), TIDSPAPI) << "the holder keeps the DSP";
    EXPECT_EQ(dsplock_release_real(__FILE__, __LINE__), 0);
    EXPECT_EQ(dsplock_get_type(), NOCODE);
    EXPECT_EQ(IG_ImgDecode(JPG_FILE, Sdram(kFile, 1), Sdram(kBox, 1), 160, 120, 1), 0);
    EXPECT_EQ(ImageDecode_rsp.decodedWidth, 160);
    EXPECT_EQ(dsplock_get_type(), NOCODE);
  });
}

TEST_F(PictureTest, ASilentDspCostsFiveThousandTicksAndTheNextDecodeDownloadsAgain) {
  MakeFiles();
  const std::vector<UINT8> jpeg = ReadFile(tmp / "base.jpg");
  RunPictures([&] {
    Put(kFile, jpeg);
    ASSERT_EQ(IG_ImgDecode(JPG_FILE, Sdram(kFile, 1), Sdram(kBox, 1), 160, 120, 1), 0);
    ASSERT_EQ(gIG_codecInfo.dspct, IMG_DEC);
    dsp->hang(true);
    const UNSIGNED start = NU_Retrieve_Clock();
    EXPECT_EQ(IG_ImgDecode(JPG_FILE, Sdram(kFile, 1), Sdram(kBox, 1), 160, 120, 1), 0xFFFF);
    const UNSIGNED waited = NU_Retrieve_Clock() - start;
    EXPECT_GE(waited, 5000u);
    EXPECT_LT(waited, 5100u);
    EXPECT_EQ(gIG_codecInfo.dspct, CODECTYPE_NONE);
    EXPECT_EQ(dsplock_get_type(), NOCODE);
    dsp->hang(false);
    EXPECT_EQ(IG_ImgDecode(JPG_FILE, Sdram(kFile, 1), Sdram(kBox, 1), 160, 120, 1), 0);
    EXPECT_EQ(gIG_codecInfo.dspct, IMG_DEC);
  });
}

TEST_F(PictureTest, JpegEncodingClampsTheQualityAndKeepsTheCapture) {
  MakeFiles();
  const std::vector<UINT8> png = ReadFile(tmp / "src.png");
  std::vector<std::vector<UINT8>> files;
  RunPictures([&] {
    Put(kFile, png);
    ASSERT_EQ(IG_ImgDecode(PNG_FILE, Sdram(kFile, 1), Sdram(kBox, 1), 320, 240, 1), 0);
    for (UINT16 q : {0, 1, 16, 40}) {
      const UINT32 size = IG_JPEGEncode(Sdram(kBox, 1), 320, 240, Sdram(kOut, 1), 0x100000, q, 0);
      ASSERT_GT(size, 0u);
      const UINT8* p = Sdram(kOut, size);
      files.emplace_back(p, p + size);
    }
    // An output area too small: nothing, and no write past it.
    std::memset(Sdram(kOut, 1024), 0x77, 1024);
    EXPECT_EQ(IG_JPEGEncode(Sdram(kBox, 1), 320, 240, Sdram(kOut, 1), 512, 1, 0), 0u);
    EXPECT_EQ(*Sdram(kOut + 512, 1), 0x77);
  });
  EXPECT_EQ(files[0], files[1]);  // 0 encodes as 1
  EXPECT_EQ(files[2], files[3]);  // 40 as 16
  EXPECT_LT(files[2].size(), files[1].size());
  const std::string fine = tmp / "fine.jpg";
  std::ofstream(fine, std::ios::binary).write(reinterpret_cast<const char*>(files[1].data()),
                                              static_cast<std::streamsize>(files[1].size()));
  const std::string out = tmp / "tool.txt";
  ASSERT_EQ(Tool("/usr/bin/identify -format '%w %h' " + fine + " > " + out), 0);
  EXPECT_EQ(ReadFile(out), (std::vector<UINT8>{'3', '2', '0', ' ', '2', '4', '0'}));
  ASSERT_EQ(Tool("exiftool -s3 -YCbCrSubSampling " + fine + " > " + out + " 2>/dev/null"), 0);
  const std::vector<UINT8> sub = ReadFile(out);
  EXPECT_NE(std::string(sub.begin(), sub.end()).find("4:2:2"), std::string::npos);
  ASSERT_EQ(Tool("djpeg -pnm " + fine + " > " + (tmp / "fine.ppm") + " 2> " + out), 0);
  EXPECT_TRUE(ReadFile(out).empty());  // djpeg has nothing to say about it
  Magick(tmp / "fine.ppm" + " -depth 8 rgb:" + (tmp / "fine.rgb"));
  Magick(tmp / "src.png" + " -depth 8 rgb:" + (tmp / "src.rgb"));
  EXPECT_GE(Psnr(ReadFile(tmp / "fine.rgb"), ReadFile(tmp / "src.rgb")), 30.0);
}

TEST_F(PictureTest, TurnsMatchConvertRotate) {
  Magick("-size 64x48 -seed 3 plasma:fractal -blur 0x2 " + (tmp / "turn.png"));
  const std::vector<UINT8> png = ReadFile(tmp / "turn.png");
  std::vector<std::vector<UINT8>> refs;
  for (int angle : {90, 180, 270}) {
    Magick(tmp / "turn.png" + " -rotate " + std::to_string(angle) + " -depth 8 rgb:" + (tmp / "r.rgb"));
    refs.push_back(ReadFile(tmp / "r.rgb"));
  }
  RunPictures([&] {
    Put(kFile, png);
    ASSERT_EQ(IG_ImgDecode(PNG_FILE, Sdram(kFile, 1), Sdram(kBox, 1), 64, 48, 1), 0);
    int k = 0;
    for (UINT16 angle : {90, 180, 270}) {
      SCOPED_TRACE(angle);
      const bool quarter = angle != 180;
      const int ow = quarter ? 48 : 64, oh = quarter ? 64 : 48;
      IG_ImageRotate(kBox, kOut, 64, 48, angle);
      EXPECT_GE(Psnr(YuvToRgb(Sdram(kOut, ow * oh * 2), ow, oh, ow), refs[k++]), 30.0);
    }
    // The camera preview's turn centres a 176 x 144 picture in a 240-wide buffer.
    std::memset(Sdram(kOut, 240 * 200 * 2), 0, 240 * 200 * 2);
    std::memset(Sdram(kBox, 176 * 144 * 2), 0x40, 176 * 144 * 2);
    IG_ImgRoateInMPEG2(kBox, kOut, 176, 144, 240, 90);
    EXPECT_EQ(*Sdram(kOut + 34656 - 2, 1), 0);
    EXPECT_NE(*Sdram(kOut + 34656 + 1, 1), 0);
  });
}

TEST(YuvToRgbRot90, TurnsClockwiseIntoLinesOfTheOldHeight) {
  // Two pairs on two lines: white, black over mid grey, red-ish.
  const UINT8 yuv[] = {128, 255, 128, 0, 128, 128, 128, 128,   // line 0
                       90, 76, 240, 76, 128, 255, 128, 255};  // line 1
  UINT16 rgb[8] = {};
  YUV422toRGB565Rot90(yuv, rgb, 4, 2);
  // Pixel (x, y) lands at index h (x + 1) - y - 1, with h = 2.
  EXPECT_EQ(rgb[1], 0xFFFF);  // (0, 0)
  EXPECT_EQ(rgb[3], 0x0000);  // (1, 0)
  EXPECT_EQ(rgb[5], 0x8410);  // (2, 0)
  EXPECT_EQ(rgb[6], 0xFFFF);  // (2, 1)
  EXPECT_EQ(rgb[0] >> 11, 29);  // (0, 1): 76 + (11485 * 240 - 1470080) >> 13 = 233
}

}  // namespace
}  // namespace dsp_test
