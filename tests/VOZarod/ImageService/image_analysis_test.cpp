// What the image codec interface decides from a picture's bytes alone, before any decoder
// runs: the real format, the JPEG limits that keep the DSP decoder in its budget, the Exif
// thumbnail it may decode instead, and the size a picture takes in a box.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/ImageService/Image_Interface.h"
#include "VOZarod/DspAlgs/picture_decode.h"
#include "tests/VOZarod/picture_board.h"

namespace {

using dsp_test::ReadFile;
using dsp_test::Tool;

std::vector<UINT8> Bytes(std::initializer_list<int> b) { return std::vector<UINT8>(b.begin(), b.end()); }

TEST(ImageRealtype, TheFirstBytesDecideAndShortDataIsNothing) {
  struct Case {
    const char* name;
    std::vector<UINT8> bytes;
    PIC_DATA_FORMAT want;
  } const kCases[] = {
      {"FF D8 and one more byte", Bytes({0xFF, 0xD8, 0x00}), JPG_DATA},
      {"FF D8 alone", Bytes({0xFF, 0xD8}), UNRECOGNIZED_DATA},
      {"GIF87a and one more", {'G', 'I', 'F', '8', '7', 'a', 0}, GIF_DATA},
      {"GIF87a alone", {'G', 'I', 'F', '8', '7', 'a'}, UNRECOGNIZED_DATA},
      {"GIF88a is no GIF", {'G', 'I', 'F', '8', '8', 'a', 0}, UNRECOGNIZED_DATA},
      {"PNG signature", {0x89, 'P', 'N', 'G', 0x0D}, PNG_DATA},
      {"BM", {'B', 'M', 0}, BMP_DATA},
      {"little-endian TIFF", {'I', 'I', 42, 0}, TIF_DATA},
      {"big-endian TIFF", {'M', 'M', 0, 42}, UNRECOGNIZED_DATA},
      {"a JPEG inside PNG's name test order", Bytes({0xFF, 0xD8, 'P', 'N', 'G'}), JPG_DATA},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CI_ImageRealtype(c.bytes.data(), static_cast<UINT32>(c.bytes.size())), c.want);
  }
  EXPECT_EQ(CI_ImageRealtype(nullptr, 10), UNRECOGNIZED_DATA);
}

class JpegFiles : public ::testing::Test {
 protected:
  // A w x h gradient through cjpeg with its options.
  std::vector<UINT8> Jpeg(int w, int h, const std::string& cjpeg) {
    const std::string out = tmp / "p.jpg";
    EXPECT_EQ(Tool("/usr/bin/convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                   " gradient:red-blue ppm:- | cjpeg " + cjpeg + " > " + out),
              0);
    return ReadFile(out);
  }
  testsupport::TempDir tmp;
};

// Replaces the first frame marker C0 by `marker`.
void SetFrameMarker(std::vector<UINT8>* j, UINT8 marker) {
  for (size_t i = 2; i + 1 < j->size(); ++i) {
    if ((*j)[i] == 0xFF && (*j)[i + 1] == 0xC0) {
      (*j)[i + 1] = marker;
      return;
    }
  }
  ADD_FAILURE() << "no frame header";
}

TEST_F(JpegFiles, TheAnalysisKeepsTheDecoderWithinItsLimits) {
  struct Case {
    const char* name;
    int w, h;
    const char* cjpeg;
    bool ok;
  } const kCases[] = {
      {"baseline 1600 x 1200", 1600, 1200, "", true},
      {"baseline 1601 x 1200", 1601, 1200, "", false},
      {"baseline 1600 x 1201", 1600, 1201, "", false},
      {"progressive 4:4:4 800 x 600", 800, 600, "-progressive -sample 1x1", true},
      {"progressive 4:4:4 801 x 600", 801, 600, "-progressive -sample 1x1", false},
      {"progressive 4:2:0 1024 x 768", 1024, 768, "-progressive -sample 2x2", true},
      {"progressive 4:2:0 1025 x 768", 1025, 768, "-progressive -sample 2x2", false},
      {"restart every 40 MCUs counts as progressive", 1280, 960, "-sample 2x2 -restart 40B", false},
      {"restart every 64 MCUs is baseline", 1280, 960, "-sample 2x2 -restart 64B", true},
      {"grey", 64, 48, "-grayscale", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<UINT8> j = Jpeg(c.w, c.h, c.cjpeg);
    UINT16 w = 0, h = 0;
    UINT8 level = 0;
    EXPECT_EQ(fnAnalysisJPEG(j.data(), static_cast<UINT32>(j.size()), &w, &h, &level), c.ok ? 1 : 0);
    if (c.ok) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    }
  }
}

TEST_F(JpegFiles, FramesAndLengthsTheHeaderWalkRefuses) {
  const std::vector<UINT8> base = Jpeg(64, 48, "");
  UINT16 w = 0, h = 0;
  UINT8 level = 0;
  auto analyse = [&](const std::vector<UINT8>& j, size_t n) {
    w = h = 0;
    return fnAnalysisJPEG(j.data(), static_cast<UINT32>(n), &w, &h, &level);
  };
  EXPECT_EQ(analyse(base, base.size()), 1);
  EXPECT_EQ(analyse(base, 240), 0) << "240 bytes are too few for a picture";
  // Extended sequential frames decode as baseline, with their size.
  std::vector<UINT8> sof1 = base;
  SetFrameMarker(&sof1, 0xC1);
  EXPECT_EQ(analyse(sof1, sof1.size()), 1);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  // Lossless and arithmetic frames are not passed on as 0 x 0 pictures.
  for (UINT8 marker : {0xC3, 0xC5, 0xC9, 0xCB, 0xCF}) {
    std::vector<UINT8> j = base;
    SetFrameMarker(&j, marker);
    EXPECT_EQ(analyse(j, j.size()), 0) << std::hex << int(marker);
  }
  // Every prefix of the header ends the walk inside the data.
  for (size_t n = 0; n < 700 && n < base.size(); ++n) {
    ImageInfo_t info{};
    fn_JPEGInfo(base.data(), static_cast<UINT32>(n), &info);
  }
  EXPECT_EQ(CI_MAX_IMAGE_SIZE + 1, 2097153u);
}

TEST_F(JpegFiles, AnExifThumbnailIsFoundAndAJfifFileHasNone) {
  ASSERT_EQ(Tool("/usr/bin/convert -size 640x480 gradient:red-blue " + (tmp / "jfif.jpg")), 0);
  ASSERT_EQ(Tool("/usr/bin/convert -size 160x120 gradient:green-white " + (tmp / "thumb.jpg")), 0);
  ASSERT_EQ(Tool("cp " + (tmp / "jfif.jpg") + " " + (tmp / "exif.jpg") +
                 " && exiftool -q -overwrite_original -JFIF:all= '-ThumbnailImage<=" + (tmp / "thumb.jpg") +
                 "' " + (tmp / "exif.jpg")),
            0);
  ASSERT_EQ(Tool("exiftool -q -overwrite_original '-ThumbnailImage<=" + (tmp / "thumb.jpg") + "' " +
                 (tmp / "jfif.jpg")),
            0);
  std::vector<UINT8> exif = ReadFile(tmp / "exif.jpg");
  std::vector<UINT8> jfif = ReadFile(tmp / "jfif.jpg");
  const std::vector<UINT8> thumb = ReadFile(tmp / "thumb.jpg");
  UINT8* at = nullptr;
  UINT32 size = 0;
  ASSERT_EQ(CI_GetThumbnailJPEG(exif.data(), static_cast<UINT32>(exif.size()), &at, &size), 1);
  ASSERT_EQ(size, thumb.size());
  EXPECT_EQ(std::vector<UINT8>(at, at + size), thumb);
  // JFIF puts its own segment first: the thumbnail there is not looked for.
  EXPECT_EQ(CI_GetThumbnailJPEG(jfif.data(), static_cast<UINT32>(jfif.size()), &at, &size), 0);
  EXPECT_EQ(at, nullptr);

  // Data cut inside the thumbnail: its length no longer fits, though the block's length says
  // it does.
  UINT8* found = nullptr;
  ASSERT_EQ(CI_GetThumbnailJPEG(exif.data(), static_cast<UINT32>(exif.size()), &found, &size), 1);
  const UINT32 cut = static_cast<UINT32>(found - exif.data()) + 10;
  EXPECT_EQ(CI_GetThumbnailJPEG(exif.data(), cut, &at, &size), 0);
  // The thumbnail directory at the block's end (its offset equal to the block's length) means
  // none.
  std::vector<UINT8> hostile = exif;
  const UINT8* t = hostile.data() + 12;  // the TIFF header
  const bool le = t[0] == 'I';
  auto rd = [&](UINT32 at, int bytes) {
    UINT32 v = 0;
    for (int i = 0; i < bytes; ++i) v |= UINT32{t[at + (le ? i : bytes - 1 - i)]} << (8 * i);
    return v;
  };
  const UINT32 ifd0 = rd(4, 4);
  const UINT32 link = 12 + ifd0 + 2 + rd(ifd0, 2) * 12;
  const UINT32 app1 = UINT32{hostile[4]} << 8 | hostile[5];
  for (int i = 0; i < 4; ++i) hostile[link + (le ? i : 3 - i)] = static_cast<UINT8>(app1 >> (8 * i));
  EXPECT_EQ(CI_GetThumbnailJPEG(hostile.data(), static_cast<UINT32>(hostile.size()), &at, &size), 0);
}

TEST(PictureFit, PicturesKeepTheirAspectAndNeverGrow) {
  struct Case {
    const char* name;
    UINT16 W, H, NW, NH;
    BOOL keep, height_first;
    UINT16 w, h;
  } const kCases[] = {
      {"1600 x 1200 into 320 x 240", 1600, 1200, 320, 240, TRUE, FALSE, 320, 240},
      {"1200 x 1600 into 320 x 240, height first", 1200, 1600, 320, 240, TRUE, TRUE, 180, 240},
      {"a picture that fits keeps its size, rounded to even", 101, 75, 320, 240, TRUE, FALSE, 100, 74},
      {"a wide strip keeps 6 rows", 640, 4, 320, 240, TRUE, FALSE, 320, 6},
      {"one pixel wide still 2 wide", 1, 400, 320, 240, TRUE, TRUE, 2, 240},
      {"stretched to the even width", 640, 480, 101, 77, FALSE, FALSE, 100, 77},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UINT16 w = 0, h = 0;
    PictureFitSize(c.W, c.H, c.NW, c.NH, c.keep, c.height_first, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

}  // namespace
