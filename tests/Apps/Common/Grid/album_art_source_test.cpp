// The album-art source: pictures made by ImageMagick in each format the album shows come back
// as RGB565 records that fit the cell and keep their aspect and colours; damaged or foreign
// bytes give no picture.

#include "pending/album_art_source.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

// `output` may carry ImageMagick's format prefix ("PNG8:name.png"); the file is `name`.
std::vector<UINT8> Make(const testsupport::TempDir& dir, const std::string& recipe,
                        const std::string& prefix, const std::string& name) {
  const std::string path = dir / name;
  const std::string command = "convert " + recipe + " " + prefix + "'" + path + "' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

UINT16 Pixel(const image* p, int x, int y) {
  const auto* rows = reinterpret_cast<const UINT8*>(p) + sizeof(image);
  return reinterpret_cast<const UINT16*>(rows + y * p->imBytes)[x];
}
int Red(UINT16 c) { return c >> 11; }
int Green(UINT16 c) { return c >> 5 & 63; }
int Blue(UINT16 c) { return c & 31; }

// Red on the left half, blue on the right: 120 x 40 scaled into a 70 x 50 cell is 70 x 23.
const char* kSplit = "-size 60x40 xc:red -size 60x40 xc:blue +append";

TEST(ThumbnailSource, EveryFormatScalesIntoTheCellKeepingAspectAndColours) {
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    const char* options;
    const char* prefix;
    const char* file;
  };
  const Case cases[] = {
      {"baseline JPEG", "-quality 95", "", "split.jpg"},
      {"progressive JPEG", "-interlace JPEG", "", "split-p.jpg"},
      {"PNG, 8-bit RGB", "", "", "split.png"},
      {"PNG with a palette", "", "PNG8:", "split8.png"},
      {"GIF", "", "", "split.gif"},
      {"BMP of 24 bits", "-type TrueColor", "BMP3:", "split.bmp"},
      {"BMP with a palette", "-type Palette -colors 4", "BMP3:", "split8.bmp"},
      {"BMP of 32 bits with masks", "-type TrueColorAlpha", "BMP:", "split32.bmp"},
      {"BMP of 16 bits", "-define bmp:subtype=RGB565", "BMP:", "split16.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<UINT8> bytes =
        Make(dir, std::string(kSplit) + " " + c.options, c.prefix, c.file);
    ASSERT_FALSE(bytes.empty());
    UINT32 full_w = 0, full_h = 0;
    image* p = TS_DecodeThumbnail(bytes.data(), static_cast<UINT32>(bytes.size()), 70, 50,
                                  &full_w, &full_h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(full_w, 120u);
    EXPECT_EQ(full_h, 40u);
    EXPECT_EQ(p->imWidth, 70);
    EXPECT_EQ(p->imHeight, 23);
    EXPECT_EQ(p->imBytes, 140);
    EXPECT_EQ(p->imBits, 16);
    const UINT16 left = Pixel(p, 10, 11), right = Pixel(p, 60, 11);
    EXPECT_GE(Red(left), 29);
    EXPECT_LE(Blue(left), 2);
    EXPECT_GE(Blue(right), 29);
    EXPECT_LE(Red(right), 2);
    EXPECT_LE(Green(left), 4);
    TS_FreeThumbnail(p);
  }
}

TEST(ThumbnailSource, SmallPicturesKeepTheirSizeTallOnesFitTheHeightClearPartsTurnWhite) {
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    const char* recipe;
    const char* file;
    INT32 width, height;
    UINT16 corner;  // the pixel at (0, 0)
  };
  const Case cases[] = {
      {"smaller than the cell", "-size 60x40 xc:gray50", "small.png", 60, 40, 0x8410},
      {"tall", "-size 30x200 xc:lime", "tall.jpg", 8, 50, 0x07E0},
      {"clear PNG", "-size 20x20 xc:none", "clear.png", 20, 20, 0xFFFF},
      {"clear GIF", "-size 20x20 xc:none", "clear.gif", 20, 20, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<UINT8> bytes = Make(dir, c.recipe, "", c.file);
    image* p = TS_DecodeThumbnail(bytes.data(), static_cast<UINT32>(bytes.size()), 70, 50);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->imWidth, c.width);
    EXPECT_EQ(p->imHeight, c.height);
    const UINT16 corner = Pixel(p, 0, 0);
    EXPECT_NEAR(Red(corner), Red(c.corner), 1);
    EXPECT_NEAR(Green(corner), Green(c.corner), 2);
    EXPECT_NEAR(Blue(corner), Blue(c.corner), 1);
    TS_FreeThumbnail(p);
  }
}

TEST(ThumbnailSource, DamagedOrForeignBytesGiveNoPicture) {
  testsupport::TempDir dir;
  const std::vector<UINT8> jpeg = Make(dir, kSplit, "", "a.jpg");
  const std::vector<UINT8> png = Make(dir, kSplit, "", "a.png");
  const std::vector<UINT8> gif = Make(dir, kSplit, "", "a.gif");
  std::vector<UINT8> bmp = Make(dir, kSplit, "BMP3:", "a.bmp");
  std::vector<UINT8> huge_bmp = bmp;
  huge_bmp[18] = 0x00, huge_bmp[19] = 0x00, huge_bmp[20] = 0x01;  // 65,536 pixels wide
  std::vector<UINT8> rle_bmp = bmp;
  rle_bmp[30] = 1;
  const std::string text = "just some text, not a picture";
  struct Case {
    const char* name;
    std::vector<UINT8> bytes;
  };
  const Case cases[] = {
      {"JPEG cut in its tables", {jpeg.begin(), jpeg.begin() + 100}},
      {"PNG cut in its data", {png.begin(), png.begin() + png.size() / 2}},
      {"GIF cut in its data", {gif.begin(), gif.begin() + 30}},
      {"BMP cut in its rows", {bmp.begin(), bmp.begin() + bmp.size() - 100}},
      {"BMP wider than a thumbnail may be", huge_bmp},
      {"run-length BMP", rle_bmp},
      {"text", {text.begin(), text.end()}},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TS_DecodeThumbnail(c.bytes.data(), static_cast<UINT32>(c.bytes.size()), 70, 50),
              nullptr);
  }
}

}  // namespace
