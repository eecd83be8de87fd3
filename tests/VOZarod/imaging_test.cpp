// The imaging library: loading, progressive JPEG through the header analysis and its limits,
// conversions, turns, the frame overlay with its tables, the effect status, the resizer's zoom
// steps, and the bounded waits of a DSP that never starts.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/ti_effects.h"
#include "tests/VOZarod/picture_board.h"

namespace dsp_test {
namespace {

constexpr UINT32 kFile = 0x02000000;  // ARM addresses
constexpr UINT32 kOut = 0x02400000;
constexpr UINT32 kTmp = 0x02800000;
constexpr UINT32 kMore = 0x02C00000;

class ImagingTest : public PictureBoard {};

TEST(YuvTable, Rgb565ToYuv422FollowsTheJpegTransform) {
  struct Case {
    const char* name;
    UINT16 rgb;
    UINT16 even, odd;
  } const kCases[] = {
      {"mid grey", 0x8410, 0x8080, 0x8080},
      {"black", 0x0000, 0x0080, 0x0080},
      {"white", 0xFFFF, 0xFA7E, 0xFA7E},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const UINT16 in[2] = {c.rgb, c.rgb};
    UINT16 out[2] = {};
    RGB565toYUV422(out, in, 2, 1);
    EXPECT_EQ(out[0], c.even);
    EXPECT_EQ(out[1], c.odd);
  }
}

// The mosaic frames' areas are found in YUV by these pairs: each RGB565 key converted, as a
// 32-bit word Y1 Cr Y0 Cb. The last is the toolkit's transparent colour, which the frames use
// around their areas (0xF11F, the frame service's own "any other" value, converts elsewhere).
TEST(YuvTable, EveryMosaicKeyConvertsToItsPair) {
  const struct {
    UINT16 rgb;
    UINT32 yuv;
  } kKeys[] = {{0xDFDF, 0xEE70EE85}, {0xB75F, 0xD962D991}, {0x7E1E, 0xAF58AFA4}, {0x451D, 0x8B4A8BB4},
               {0x0BDB, 0x614061C2}, {0x2298, 0x4E5E4EC0}, {0x11D3, 0x376437B6}, {0x110D, 0x237223A6},
               {0x0001, 0x007F0084}, {0xF81F, 0x66E766D2}};
  // The floating-point transform, computed independently, agrees within one step.
  for (const auto& k : kKeys) {
    SCOPED_TRACE(k.rgb);
    const UINT16 in[2] = {k.rgb, k.rgb};
    UINT16 out[2] = {};
    RGB565toYUV422(out, in, 2, 1);
    EXPECT_EQ(static_cast<UINT32>(out[1]) << 16 | out[0], k.yuv);
    const double r = (k.rgb >> 11 & 0x1F) << 3, g = (k.rgb >> 5 & 0x3F) << 2, b = (k.rgb & 0x1F) << 3;
    EXPECT_NEAR(0.299 * r + 0.587 * g + 0.114 * b, k.yuv >> 24, 1.0);
    EXPECT_NEAR(-0.168736 * r - 0.331264 * g + 0.5 * b + 128, k.yuv & 0xFF, 1.0);
    EXPECT_NEAR(0.5 * r - 0.418688 * g - 0.081312 * b + 128, k.yuv >> 16 & 0xFF, 1.0);
  }
}

TEST_F(ImagingTest, ProgressiveJpegsDecodeUpToLayerSixAndOversizedOnesAreRefusedUnsent) {
  Magick("-size 320x240 -seed 5 plasma:fractal -blur 0x2 -quality 90 -interlace Plane " + (tmp / "p.jpg"));
  Magick(tmp / "p.jpg" + " -depth 8 rgb:" + (tmp / "p.rgb"));
  Magick("-size 1601x16 xc:gray -quality 80 " + (tmp / "wide.jpg"));
  const std::vector<UINT8> prog = ReadFile(tmp / "p.jpg"), wide = ReadFile(tmp / "wide.jpg");
  const std::vector<UINT8> ref = ReadFile(tmp / "p.rgb");
  std::vector<UINT8> cut = prog;
  cut.resize(cut.size() * 2 / 3);
  RunPictures([&] {
    Put(kFile, prog);
    UINT16 w = 0, h = 0;
    EXPECT_EQ(TI_ImgDecode2(Sdram(kFile, 1), Sdram(kOut, 1), Sdram(kTmp, 1), &w, &h, 9), 0);
    EXPECT_EQ(jpegDecCmd.DecodingLayer, 6);
    EXPECT_EQ(dsp->word(0x82 + 18), 6);  // as it went to the DSP
    EXPECT_EQ(jpegDecReply.Progressive, 1);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_GE(Psnr(YuvToRgb(Sdram(kOut, 1), 320, 240, 320), ref), 30.0);

    // A file whose data ends early decodes with 0xFFF3, which at the full size reads 0x7777.
    std::memset(Sdram(kFile, static_cast<UINT32>(prog.size())), 0, prog.size());
    Put(kFile, cut);
    EXPECT_EQ(TI_ImgDecode2(Sdram(kFile, 1), Sdram(kOut, 1), Sdram(kTmp, 1), &w, &h, 6), 0x7777);

    // 1601 pixels wide: refused after the header analysis; the decode is never sent.
    Put(kFile, wide);
    EXPECT_EQ(TI_ImgDecode2(Sdram(kFile, 1), Sdram(kOut, 1), Sdram(kTmp, 1), &w, &h, 6), 0xFFFF);
    EXPECT_EQ(dsp->word(0x80), TI_CMD_JPEG_HEADER);
    EXPECT_EQ(TI_Codec_Exit(), TRUE);
  });
}

TEST_F(ImagingTest, LoadingTheLoadedImageTouchesNothingAndAnotherImageReplacesIt) {
  RunPictures([&] {
    IG_Exchange(FALSE);
    ASSERT_EQ(TI_Codec_Load(CODE_TI_API), 1);
    const dsp::Program* loaded = dsp->program();
    const uint64_t answered = dsp->commands_answered();
    EXPECT_EQ(TI_Codec_Load(CODE_TI_API), 1);
    EXPECT_EQ(dsp->program(), loaded);
    EXPECT_EQ(dsp->commands_answered(), answered);
    EXPECT_EQ(dsplock_get_type(), TIDSPAPI);
    EXPECT_EQ(TI_Codec_Load(static_cast<CODE_TYPE>(99)), 0);
    // The media codecs take the DSP back: the library is unloaded and the DSP lock free.
    IG_Exchange(TRUE);
    EXPECT_EQ(g_codecStatus.bLoadCode, FALSE);
    EXPECT_EQ(dsplock_get_type(), NOCODE);
  });
}

TEST_F(ImagingTest, ADspThatNeverStartsIsGivenUpAfterTheBound) {
  RunPictures([&] {
    dsp->hang(true);
    IG_Exchange(FALSE);
    const UNSIGNED start = NU_Retrieve_Clock();
    EXPECT_EQ(TI_Codec_Load(CODE_TI_API), 0);
    EXPECT_GE(NU_Retrieve_Clock() - start, TI_START_TIMEOUT);
    EXPECT_EQ(g_codecStatus.bLoadCode, FALSE);
    EXPECT_EQ(dsplock_get_type(), NOCODE);
    // The conversions say so with 0xFFFF.
    EXPECT_EQ(TI_YUV422toRGB565(kFile, kOut, 16, 16), 0xFFFF);
    dsp->hang(false);
    EXPECT_EQ(TI_YUV422toRGB565(kFile, kOut, 16, 16), 1);
    TI_Codec_Exit();
  });
}

TEST_F(ImagingTest, ConversionsAndTurnsOnTheDsp) {
  Magick("-size 32x16 -seed 9 plasma:fractal -blur 0x3 " + (tmp / "c.png"));
  Magick(tmp / "c.png" + " -depth 8 rgb:" + (tmp / "c.rgb"));
  Magick(tmp / "c.png" + " -rotate 90 -depth 8 rgb:" + (tmp / "c90.rgb"));
  const std::vector<UINT8> rgb = ReadFile(tmp / "c.rgb"), turned = ReadFile(tmp / "c90.rgb");
  RunPictures([&] {
    // RGB565 of the picture, into YUV on the DSP and back.
    UINT16* px = reinterpret_cast<UINT16*>(Sdram(kFile, 32 * 16 * 2));
    for (int i = 0; i < 32 * 16; ++i) {
      px[i] = static_cast<UINT16>((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 | rgb[3 * i + 2] >> 3);
    }
    EXPECT_EQ(TI_RGB565toYUV422(kFile, kOut, 32, 16), 1);
    EXPECT_GE(Psnr(YuvToRgb(Sdram(kOut, 1), 32, 16, 32), rgb), 30.0);
    EXPECT_EQ(TI_YUV422toRGB565(kOut, kTmp, 32, 16), 1);
    const UINT16* back = reinterpret_cast<const UINT16*>(Sdram(kTmp, 32 * 16 * 2));
    int worst = 0;
    for (int i = 0; i < 32 * 16; ++i) worst = std::max(worst, std::abs((back[i] >> 11) - (px[i] >> 11)));
    EXPECT_LE(worst, 3);  // 4:2:2 chroma shared by a pair, and 5-bit red

    // Both turns of the library against convert -rotate 90.
    TI_ImageRotate2(kOut, kTmp, 32, 16, 16, 90);
    EXPECT_GE(Psnr(YuvToRgb(Sdram(kTmp, 1), 16, 32, 16), turned), 30.0);
    EXPECT_EQ(dsp->word(0x82 + 14), 3);  // geometric type of 90 degrees
    std::memset(Sdram(kMore, 1024), 0, 1024);
    TI_ImageRotate3(kOut, kMore, 32, 16, 16, 90);
    EXPECT_GE(Psnr(YuvToRgb(Sdram(kMore, 1), 16, 32, 16), turned), 30.0);
    TI_ImageRotate2(kOut, kTmp, 32, 16, 32, 0);
    EXPECT_EQ(dsp->word(0x82 + 14), 1);  // any other angle
    TI_Codec_Exit();
  });
}

TEST_F(ImagingTest, FrameOverlayTablesFollowTheKeyAndTheFirstSlice) {
  RunPictures([&] {
    constexpr UINT32 kFrame = kFile, kMask = kOut, kValue = kTmp, kFirst = kMore;
    constexpr UINT32 kKey = 0x69EA69D4;  // even 0x69D4, odd 0x69EA
    UINT16* frame = reinterpret_cast<UINT16*>(Sdram(kFrame, 8));
    const UINT16 pixels[4] = {0x69D4, 0x69EA, 0x1234, 0x69EA};
    std::memcpy(frame, pixels, 8);
    Frame_Overlay_Init(kFrame, kMask, kValue, 4, 1, kKey, TRUE, 0);
    const UINT16* mask = reinterpret_cast<const UINT16*>(Sdram(kMask, 8));
    const UINT16* value = reinterpret_cast<const UINT16*>(Sdram(kValue, 8));
    EXPECT_EQ(mask[0], 0x0101);
    EXPECT_EQ(value[0], 0);
    EXPECT_EQ(mask[2], 0);
    EXPECT_EQ(value[2], 0x1234);
    EXPECT_EQ(mask[3], 0x0101);
    // A later slice: where the first slice's frame was opaque, a key pixel becomes opaque.
    const UINT16 first[4] = {0x69D4, 0x5555, 0, 0x69EA};
    std::memcpy(Sdram(kFirst, 8), first, 8);
    std::memcpy(frame, pixels, 8);
    Frame_Overlay_Init(kFrame, kMask, kValue, 4, 1, kKey, FALSE, kFirst);
    EXPECT_EQ(mask[0], 0x0101);
    EXPECT_EQ(mask[1], 0);
    EXPECT_EQ(value[1], 0x69EB);
    EXPECT_EQ(mask[3], 0x0101);

    // The overlay on the DSP: the camera picture shows through the key-coloured pixels only.
    constexpr UINT32 kCamera = 0x03000000, kResult = 0x03100000;
    std::memset(Sdram(kCamera, 8), 0x11, 8);
    std::memcpy(frame, pixels, 8);
    Frame_Overlay_Init(kFrame, kMask, kValue, 4, 1, kKey, TRUE, 0);
    Frame_Overlay_Start(kCamera, kResult, kMask, kValue, 4, 1, 4, 4);
    EXPECT_EQ(Frame_Overlay_Run(), 1);
    const UINT16* out = reinterpret_cast<const UINT16*>(Sdram(kResult, 8));
    EXPECT_EQ(out[0], 0x1111);
    EXPECT_EQ(out[1], 0x1111);
    EXPECT_EQ(out[2], 0x1234);
    EXPECT_EQ(out[3], 0x1111);
    TI_Codec_Exit();
  });
}

TEST_F(ImagingTest, TheEffectStatusIsOneOnlyWhenTheDspCarriedItOut) {
  RunPictures([&] {
    std::memset(Sdram(kFile, 64 * 32 * 2), 0x80, 64 * 32 * 2);
    // Without the JPEG decoder image the runner sends nothing.
    EXPECT_EQ(Image_Effect_Run(), 0);
    EXPECT_EQ(TI_Effect_Pixel(kFile, 64, 32, 64, 3, 2, kOut), 1);
    EXPECT_EQ(TI_Effect_Geometric(kFile, 64, 32, 64, 2, kTmp), 1);
    // A record the program refuses (an output line shorter than the picture).
    std::memset(&IEIn, 0, sizeof IEIn);
    IEIn.InputAddrHigh = kFile >> 16;
    IEIn.ImageWidth = 64;
    IEIn.ImageHeight = 32;
    IEIn.InputScreenSize = 64;
    IEIn.OutputAddrHigh = kOut >> 16;
    IEIn.OutputScreenSize = 8;
    EXPECT_EQ(Image_Effect_Run(), 0);
    TI_Codec_Exit();
  });
}

TEST_F(ImagingTest, ZoomAndResizeSteps) {
  EXPECT_EQ(zoom_in_ratios[20].resample_u, 25);
  EXPECT_EQ(zoom_in_ratios[20].resample_d, 5);
  EXPECT_EQ(zoom_in_ratios[0].resample_d, 25);
  RunPictures([&] {
    const uint64_t answered = dsp->commands_answered();
    EXPECT_EQ(TI_Resize_Image(kFile, kTmp, kOut, 64, 48, 4), 0);
    EXPECT_EQ(dsp->commands_answered(), answered);
    // Half size on the JPEG decoder image: a 2-D copy, then the resizer.
    std::memset(Sdram(kFile, 64 * 48 * 2), 0x80, 64 * 48 * 2);
    IG_Exchange(FALSE);
    ASSERT_EQ(TI_Codec_Load(CODE_JPEG_DECODE), 1);
    EXPECT_EQ(TI_Resize_Image(kFile, kTmp, kOut, 64, 48, 3), 1);
    EXPECT_EQ(ResizeReply.ZoomedWidth, 48);  // (64 + 32) & 0xFFF0 = 96 wide, halved
    // Zoom step 5 of a 320 x 240 picture: a 272 x 208 crop scaled by 25/20.
    std::memset(Sdram(kFile, 352 * 300 * 2), 0x80, 352 * 300 * 2);
    EXPECT_EQ(TI_Zoom_Image(kFile, kOut, 320, 240, 5), 1);
    EXPECT_EQ(ResizeReply.ZoomedWidth, 340);
    EXPECT_EQ(ResizeReply.ZoomedHeight, 260);
    TI_Codec_Exit();
  });
}

}  // namespace
}  // namespace dsp_test
