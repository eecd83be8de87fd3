// The animated-GIF parser and the WBMP decoder, against giflib's giftext, ImageMagick and
// netpbm's wbmptopbm.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/agif.h"
#include "base/DBGUTL/debug.h"
#include "tests/VOZarod/picture_board.h"
#include "tests/support/history.h"

namespace dsp_test {
namespace {

bool Logged(const std::string& text) {
  for (const std::string& t : testsupport::HistoryTexts()) {
    if (t.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The frame's colour indexes through its palette, as RGB.
std::vector<UINT8> Colours(const TAGIFHeader& h, const std::vector<UINT8>& idx) {
  const TGIFFrame& f = h.m_GIFFrame;
  const UINT8* pal = f.m_localPalletteSize ? f.m_localPallette : h.m_globalPallette;
  std::vector<UINT8> rgb;
  for (UINT8 i : idx) rgb.insert(rgb.end(), pal + 3 * i, pal + 3 * i + 3);
  return rgb;
}

struct Frame {
  UINT32 size = 0;
  std::vector<UINT8> gif, indexes;
};

Frame Extract(UINT16 n, std::vector<UINT8>& file, TAGIFHeader* h) {
  Frame f;
  f.gif.assign(AGIF_WorkAreaSize(1600, 1200) + file.size() + 16, 0);
  f.indexes.assign(1600 * 1200, 0);
  f.size = GetGifFrameinAGif(n, file.data(), f.gif.data(), f.indexes.data(),
                             static_cast<UINT32>(file.size()), h);
  f.gif.resize(f.size);
  f.indexes.resize(size_t(h->m_GIFFrame.m_nframeWidth) * h->m_GIFFrame.m_nframeHeight);
  return f;
}

class AgifTest : public PictureBoard {
 protected:
  // Three frames of different sizes and places, the second interlaced, each with its own
  // colours and disposal.
  std::string MakeAnimation() {
    const std::string a = tmp / "anim.gif";
    Magick("-delay 20 -dispose background -size 40x30 -seed 2 plasma:fractal "
           "\\( -size 17x10 gradient:red-blue -repage +5+7 -interlace GIF \\) "
           "\\( -dispose none -size 12x12 xc:green -repage +20+15 \\) -loop 0 " + a);
    return a;
  }
};

TEST_F(AgifTest, FrameCountsAndCutOutFramesMatchGiftextAndImageMagick) {
  const std::string anim = MakeAnimation();
  std::vector<UINT8> file = ReadFile(anim);
  const std::string giftext = Output("giftext " + anim);
  size_t images = 0;
  for (size_t at = 0; (at = giftext.find("Image #", at)) != std::string::npos; ++at) ++images;
  std::vector<std::vector<UINT8>> refs;
  for (size_t n = 0; n < images; ++n) {
    Magick("'" + anim + "[" + std::to_string(n) + "]' -depth 8 rgb:" + (tmp / "f.rgb"));
    refs.push_back(ReadFile(tmp / "f.rgb"));
  }
  ASSERT_EQ(images, 3u);
  RunPictures([&] {
    TAGIFHeader h{};
    EXPECT_EQ(AGIF_Parsing(file.data(), static_cast<UINT32>(file.size()), &h), images);
    EXPECT_EQ(h.m_nWidth, 40);
    EXPECT_EQ(h.m_nHeight, 30);
    for (UINT16 n = 1; n <= images; ++n) {
      SCOPED_TRACE(n);
      Frame f = Extract(n, file, &h);
      ASSERT_GT(f.size, 0u);
      EXPECT_EQ(Colours(h, f.indexes), refs[n - 1]);
      // The one-frame GIF is a GIF of that frame alone.
      const std::string one = tmp / "one.gif";
      FILE* out = std::fopen(one.c_str(), "wb");
      std::fwrite(f.gif.data(), 1, f.gif.size(), out);
      std::fclose(out);
      Magick("'" + one + "[0]' -depth 8 rgb:" + (tmp / "one.rgb"));
      EXPECT_EQ(ReadFile(tmp / "one.rgb"), refs[n - 1]);
    }
    // Frame 2 right after frame 1: frame 1's place, size and disposal become the previous one.
    Frame first = Extract(1, file, &h);
    const TGIFFrame was = h.m_GIFFrame;
    Frame second = Extract(2, file, &h);
    EXPECT_EQ(h.m_PrevGIFFrame.m_nframeWidth, was.m_nframeWidth);
    EXPECT_EQ(h.m_PrevGIFFrame.m_nframeHeight, was.m_nframeHeight);
    EXPECT_EQ(h.m_PrevGIFFrame.m_nDisposal, 2);
    EXPECT_EQ(h.m_GIFFrame.m_nframeX, 5);
    EXPECT_EQ(h.m_GIFFrame.m_nframeY, 7);
    EXPECT_EQ(h.m_GIFFrame.m_nDelay, 20);
    EXPECT_TRUE(h.m_GIFFrame.m_bInterlaceFlag);
  });
}

TEST_F(AgifTest, AnInterlacedTenLineFrameLandsInItsRows) {
  // Ten rows of ten different greys, stored interlaced: rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
  std::string rows;
  for (int r = 0; r < 10; ++r) rows += " -fill gray" + std::to_string(r * 10) + " -draw 'line 0," + std::to_string(r) + " 3," + std::to_string(r) + "'";
  Magick("-size 4x10 xc:white" + rows + " -interlace GIF " + (tmp / "i.gif"));
  Magick(tmp / "i.gif" + " -depth 8 rgb:" + (tmp / "i.rgb"));
  std::vector<UINT8> file = ReadFile(tmp / "i.gif");
  const std::vector<UINT8> ref = ReadFile(tmp / "i.rgb");
  RunPictures([&] {
    TAGIFHeader h{};
    Frame f = Extract(1, file, &h);
    ASSERT_TRUE(h.m_GIFFrame.m_bInterlaceFlag);
    EXPECT_EQ(Colours(h, f.indexes), ref);
  });
}

TEST_F(AgifTest, SizeLimitsSignatureAndAnImageWithoutControlExtension) {
  Magick("-size 6x4 xc:red GIF87:" + (tmp / "plain.gif"));
  std::vector<UINT8> plain = ReadFile(tmp / "plain.gif");
  RunPictures([&] {
    gDebugMask |= KCOMMON;
    TAGIFHeader h{};
    EXPECT_EQ(AGIF_Parsing(plain.data(), static_cast<UINT32>(plain.size()), &h), 1);
    Frame f = Extract(1, plain, &h);
    EXPECT_GT(f.size, 0u);
    EXPECT_EQ(h.m_GIFFrame.m_nDelay, 0);

    // 2 MB is taken (the file's trailer ends the walk); one byte more is refused.
    std::vector<UINT8> big(0x200001, 0);
    std::copy(plain.begin(), plain.end(), big.begin());
    EXPECT_EQ(AGIF_Parsing(big.data(), 0x200000, &h), 1);
    EXPECT_EQ(AGIF_Parsing(big.data(), 0x200001, &h), 0);
    EXPECT_TRUE(Logged("[AGIF] Image filesize is big !! [filesize=2097153]"));

    std::vector<UINT8> bad = plain;
    bad[4] = '8';  // "GIF88a"
    EXPECT_EQ(AGIF_Parsing(bad.data(), static_cast<UINT32>(bad.size()), &h), 0);
    EXPECT_TRUE(Logged("[AGIF] It's neither GIF87a nor GIF89a"));
    Frame none = Extract(1, bad, &h);
    EXPECT_EQ(none.size, 0u);
    gDebugMask = DEFAULT_DEBUG_MASK;
  });
}

TEST_F(AgifTest, ACodePastTheNextFreeSlotEndsTheFrame) {
  // A 2 x 2 frame, minimum code size 2 (clear 4, end 5, first free 6): clear, 1, 1 (the first
  // line), clear, 1, then 7, which no decoder could have defined yet, then the end. Taken as
  // "the previous string and its first character" it would fill the second line with 1s; it
  // ends the frame instead. Bits least significant first: 4C 98 17.
  std::vector<UINT8> gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0,
                            0, 0, 0, 0xFF, 0xFF, 0xFF,  // two colours
                            0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0,
                            2, 3, 0x4C, 0x98, 0x17, 0, 0x3B};
  RunPictures([&] {
    TAGIFHeader h{};
    Frame f = Extract(1, gif, &h);
    ASSERT_GT(f.size, 0u);
    EXPECT_EQ(f.indexes, (std::vector<UINT8>{1, 1, 0, 0}));
  });
}

TEST_F(AgifTest, WbmpDecodesAsWbmptopbmReadsIt) {
  Magick("-size 13x5 pattern:checkerboard -monochrome " + (tmp / "w.pbm"));
  ASSERT_EQ(Tool("pbmtowbmp " + (tmp / "w.pbm") + " > " + (tmp / "w.wbmp") + " 2>/dev/null"), 0);
  ASSERT_EQ(Tool("wbmptopbm " + (tmp / "w.wbmp") + " 2>/dev/null | /usr/bin/convert pbm:- -depth 8 gray:" + (tmp / "w.gray")), 0);
  std::vector<UINT8> wbmp = ReadFile(tmp / "w.wbmp");
  const std::vector<UINT8> gray = ReadFile(tmp / "w.gray");
  ASSERT_EQ(gray.size(), 13u * 5);
  RunPictures([&] {
    gDebugMask |= KCOMMON;
    UINT16 w = 0, h = 0;
    WBMP_GetImageSize(wbmp.data(), &w, &h);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 5);
    std::vector<UINT16> px(13 * 5, 0);
    ASSERT_EQ(WBMP_Decode(wbmp.data(), px.data(), static_cast<UINT32>(wbmp.size()), &w, &h), 0);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 5);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(px[size_t(y) * 12 + x], gray[size_t(y) * 13 + x] ? 0xEB7F : 0x107F) << x << "," << y;
      }
    }
    // 1601 x 1 is refused; so is a file cut inside its pixels.
    const UINT8 wide[] = {0, 0, 0x8C, 0x41, 0x01, 0xFF, 0xFF};
    EXPECT_EQ(WBMP_Decode(const_cast<UINT8*>(wide), px.data(), sizeof wide, &w, &h), 1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(WBMP_Decode(wbmp.data(), px.data(), static_cast<UINT32>(wbmp.size() - 1), &w, &h), 1);
    EXPECT_TRUE(Logged("[WBMP] WBMP Decoding Fail. (Broken File)"));
    gDebugMask = DEFAULT_DEBUG_MASK;
  });
}

}  // namespace
}  // namespace dsp_test
