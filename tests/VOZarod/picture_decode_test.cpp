// The video driver's picture functions: the YUV 4:2:2 to RGB565 conversion's goldens, a GIF
// frame laid onto its canvas, the cut-out, the BMP colour key and the encoder's frame sizes.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/picture_decode.h"

namespace {

UINT16 Pixel(const UINT8* rgb, int i) { return static_cast<UINT16>(rgb[2 * i] | rgb[2 * i + 1] << 8); }

TEST(YUV422ToRGB565, FollowsTheFixedPointTransformInTheOsdsByteOrder) {
  struct Case {
    const char* name;
    UINT8 yuv[4];  // Cb Y0 Cr Y1
    UINT16 first, second;
  } const kCases[] = {
      {"black and white", {128, 0, 128, 255}, 0x0000, 0xFFFF},
      {"mid grey", {128, 128, 128, 128}, 0x8410, 0x8410},
      {"blue clamps high", {255, 128, 128, 128}, 0x82BF, 0x82BF},
      {"red from Cr, green clamps low", {128, 76, 255, 76}, 0xF809, 0xF809},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UINT8 rgb[4] = {};
    YUV422ToRGB565(c.yuv, rgb, 2, 1);
    EXPECT_EQ(Pixel(rgb, 0), c.first);
    EXPECT_EQ(Pixel(rgb, 1), c.second);
  }
}

TEST(VideoSizes, EncoderFrameSizesByCode) {
  struct Case {
    USHORT code, w, h;
  } const kCases[] = {{0, 352, 288}, {1, 320, 240}, {4, 160, 120}, {6, 640, 480},
                      {9, 1600, 1200}, {12, 240, 320}, {2, 176, 144}, {99, 176, 144}};
  for (const Case& c : kCases) {
    EXPECT_EQ(VIDEO_get_Hsize(c.code), c.w) << c.code;
    EXPECT_EQ(VIDEO_get_Vsize(c.code), c.h) << c.code;
  }
}

// A 6 x 4 canvas; the frame is 2 x 2 at (3, 1) with index 7 transparent.
struct GifCase {
  TAGIFHeader h{};
  std::vector<UINT16> canvas = std::vector<UINT16>(24, 0x1111);
  std::vector<UINT16> decoded = std::vector<UINT16>(24, 0x2222);
  std::vector<UINT8> indexes = {1, 7, 1, 1};
  GifCase() {
    h.m_nWidth = 6;
    h.m_nHeight = 4;
    h.m_GIFFrame.m_nframeX = 3;
    h.m_GIFFrame.m_nframeY = 1;
    h.m_GIFFrame.m_nframeWidth = 2;
    h.m_GIFFrame.m_nframeHeight = 2;
    h.m_GIFFrame.m_bTransParentFlag = TRUE;
    h.m_GIFFrame.m_nTransParentIndex = 7;
  }
  void Overlay(BOOL first) {
    OverlayGIFImage(reinterpret_cast<UINT8*>(canvas.data()), reinterpret_cast<const UINT8*>(decoded.data()),
                    indexes.data(), first, &h);
  }
};

TEST(OverlayGIFImage, FramesComposeOntoTheCanvas) {
  {
    SCOPED_TRACE("a first frame starts from the background");
    GifCase g;
    g.Overlay(TRUE);
    EXPECT_EQ(g.canvas[0], GIF_BACKGROUND_WORD);
    EXPECT_EQ(g.canvas[1 * 6 + 3], 0x2222);
    EXPECT_EQ(g.canvas[1 * 6 + 4], GIF_BACKGROUND_WORD);  // transparent
    EXPECT_EQ(g.canvas[2 * 6 + 4], 0x2222);
  }
  {
    SCOPED_TRACE("a later frame keeps what the previous one left where it is transparent");
    GifCase g;
    g.Overlay(FALSE);
    EXPECT_EQ(g.canvas[0], 0x1111);
    EXPECT_EQ(g.canvas[1 * 6 + 4], 0x1111);
    EXPECT_EQ(g.canvas[2 * 6 + 3], 0x2222);
  }
  {
    SCOPED_TRACE("disposal 2 restores the previous frame's area first");
    GifCase g;
    g.h.m_PrevGIFFrame.m_nDisposal = 2;
    g.h.m_PrevGIFFrame.m_nframeWidth = 2;
    g.h.m_PrevGIFFrame.m_nframeHeight = 1;
    g.Overlay(FALSE);
    EXPECT_EQ(g.canvas[0], GIF_BACKGROUND_WORD);
    EXPECT_EQ(g.canvas[1], GIF_BACKGROUND_WORD);
    EXPECT_EQ(g.canvas[2], 0x1111);
  }
  {
    SCOPED_TRACE("a frame reaching outside the canvas is ignored");
    GifCase g;
    g.h.m_GIFFrame.m_nframeX = 5;
    g.Overlay(TRUE);
    EXPECT_EQ(g.canvas[0], 0x1111);
  }
}

TEST(PictureParts, TheCutOutIsInPixelsAndTheColourKeyTurnsBlack) {
  // A 6 x 3 picture whose pixel (x, y) holds x + 16 y in both bytes.
  std::vector<UINT16> src(18);
  for (int i = 0; i < 18; ++i) src[i] = static_cast<UINT16>(((i % 6) + 16 * (i / 6)) * 0x0101);
  std::vector<UINT16> dst(18, 0);
  struct Case {
    const char* name;
    UINT16 x, y, w, h;
    int ok;
  } const kCases[] = {
      {"the right edge exactly", 2, 1, 4, 2, 1},
      {"an odd start and width round down to pairs", 3, 0, 3, 1, 1},
      {"one pixel too wide", 2, 0, 6, 1, 0},
      {"one line too many", 0, 2, 2, 2, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(get_partialYUV_from_fullYUV(reinterpret_cast<const UINT8*>(src.data()),
                                          reinterpret_cast<UINT8*>(dst.data()), 6, 3, c.x, c.y, c.w, c.h),
              c.ok);
  }
  get_partialYUV_from_fullYUV(reinterpret_cast<const UINT8*>(src.data()), reinterpret_cast<UINT8*>(dst.data()),
                              6, 3, 2, 1, 4, 2);
  EXPECT_EQ(dst[0], 0x1212);  // (2, 1)
  EXPECT_EQ(dst[4], 0x2222);  // (2, 2): rows of the cut's width

  UINT16 bmp[6] = {0x69D3, 0x69EA, 0x69EA, 0x69D3, 0x69D3, 0x69EA};
  fn_TransportColorProcess(reinterpret_cast<UINT8*>(bmp), 6, 1);
  EXPECT_EQ(bmp[0], 0x0080);
  EXPECT_EQ(bmp[1], 0x0080);
  EXPECT_EQ(bmp[2], 0x69EA);  // not a key pair
  EXPECT_EQ(bmp[4], 0x0080);
}

}  // namespace
