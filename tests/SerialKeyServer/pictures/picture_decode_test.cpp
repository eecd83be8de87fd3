// The music-player node's picture test: a picture of each format, decoded from memory, fills
// the screen and is shown a quarter turned in bitmap window 0, as ImageMagick stretches and
// turns the same file; a picture the decoder refuses is reported and leaves the window alone.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/src/movie_engine.h"
#include "shell_pictures.h"

namespace shell_pictures {
namespace {

using dsp_test::Psnr;

class PictureDecodeTest : public ShellPictureBoard {};

TEST_F(PictureDecodeTest, EachFormatFillsTheScreenTurnedAsImageMagickTurnsIt) {
  Magick("-size 120x90 -seed 5 plasma:fractal -blur 0x2 " + (tmp / "src.png"));
  struct Case {
    const char* file;
    const char* make;  // convert's output prefix
    UINT8 type;
  };
  const Case kCases[] = {
      {"p.jpg", "-quality 95 ", JPG_FILE}, {"p.bmp", "BMP3:", BMP_FILE}, {"p.gif", "", GIF_FILE},
      {"p.tif", "-compress None ", TIF_FILE}, {"p.png", "", PNG_FILE},
  };
  struct Prepared {
    std::vector<UINT8> file, turned;
  };
  std::vector<Prepared> prepared;
  for (const Case& c : kCases) {
    const std::string file = tmp / c.file;
    const std::string make = c.make;
    Magick(tmp / "src.png" + " " + (make.back() == ':' ? make + file : make + file));
    Magick(file + " -resize 320x240! -rotate 90 -depth 8 rgb:" + (tmp / "ref.rgb"));
    prepared.push_back({ReadFile(file), ReadFile(tmp / "ref.rgb")});
  }
  // A two-level picture from netpbm; the decoder's white and black are luma 235 and 16.
  ASSERT_EQ(Tool("/usr/bin/convert " + tmp / "src.png" + " -threshold 50% pbm:" + (tmp / "n.pbm") +
                 " && pbmtowbmp " + (tmp / "n.pbm") + " > " + (tmp / "n.wbmp")),
            0);
  Magick(tmp / "n.pbm" + " -filter point -resize 320x240! -rotate 90 +level 6.2745%,92.1569% -depth 8 rgb:" +
         (tmp / "ref.rgb"));
  const std::vector<UINT8> wbmp = ReadFile(tmp / "n.wbmp"), wbmp_ref = ReadFile(tmp / "ref.rgb");

  RunShell([&] {
    auto show = [](UINT8 type, const std::vector<UINT8>& file) {
      UINT8* buffer = U32_TO_PTR(UINT8*, kShellImageFileArea);
      std::memcpy(buffer, file.data(), file.size());
      std::memset(U32_TO_PTR(UINT8*, kTurnedArea), 0, 240 * 320 * 2);
      ImgDecodeTestFromBuffer(type, buffer, static_cast<UINT32>(file.size()));
      return Rgb565ToRgb(U32_TO_PTR(UINT8*, kTurnedArea), 240 * 320);
    };
    for (size_t k = 0; k < std::size(kCases); ++k) {
      SCOPED_TRACE(kCases[k].file);
      EXPECT_GE(Psnr(show(kCases[k].type, prepared[k].file), prepared[k].turned), 30.0);
      EXPECT_EQ(ReadWindow0(), (Window0{kTurnedArea, true}));
    }
    SCOPED_TRACE("WBMP");
    // Stretched by nearer pixels than ImageMagick takes: edges differ, the shapes agree.
    EXPECT_GE(Psnr(show(WBMP_FILE, wbmp), wbmp_ref), 15.0);
  });
}

TEST_F(PictureDecodeTest, ARefusedPictureIsReportedAndLeavesTheWindowAlone) {
  Magick("-size 64x48 xc:orange " + (tmp / "o.png"));
  const std::vector<UINT8> png = ReadFile(tmp / "o.png");
  std::vector<UINT8> cut(png.begin(), png.begin() + 40);
  Window0 before{}, after{};
  RunShell([&] {
    before = ReadWindow0();
    UINT8* buffer = U32_TO_PTR(UINT8*, kShellImageFileArea);
    std::memcpy(buffer, cut.data(), cut.size());
    ImgDecodeTestFromBuffer(PNG_FILE, buffer, static_cast<UINT32>(cut.size()));
    ImgDecodeTestFromBuffer(PNG_FILE, buffer, 0);
    after = ReadWindow0();
  });
  EXPECT_EQ(after, before);
  const std::string out = Uart0Text();
  EXPECT_NE(out.find("ImgDecodeTestFromBuffer type 16, addr 0x2200000 +\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Err ImgDecodeTestFromBuffer CI_DecodeImg fail 2\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Err ImgDecodeTestFromBuffer CI_DecodeImg fail 1\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ImgDecodeTestFromBuffer type -\r\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace shell_pictures
