// The screen capture over the raw window, as a host fetches it: the start reply, 150 blocks of
// the composed image, "  OK" after the last one, and no other text on the port meanwhile.

#include <cstring>

#include "drivers/video/osd.h"
#include "VOZarod/DspAlgs/picture_decode.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;
using shelltest::Type;

constexpr UINT32 kImage = 153600;
constexpr UINT32 kBitmap = 0x00A90000;
constexpr UINT32 kVideo = 0x00B00000;

UINT8* At(UINT32 address) { return U32_TO_PTR(UINT8*, address); }

void PlaceWindows(bool bitmap, bool video) {
  OSDHandler clock;
  DM340_OSD_REGS_T& regs = *const_cast<DM340_OSD_REGS_T*>(g_osd_regs);
  regs.bmpwinadh = 0;
  regs.bmpwin0adl = static_cast<UINT16>((kBitmap - 0x900000) / 32);
  regs.vidwinadh = static_cast<UINT16>((((kVideo - 0x900000) / 32) >> 16) | 0x7F00);  // window 1's byte set
  regs.vidwin0adl = static_cast<UINT16>(((kVideo - 0x900000) / 32) & 0xFFFF);
  regs.bmpwin0md = bitmap ? (regs.bmpwin0md | 1) : (regs.bmpwin0md & ~1);
  regs.vidwinmd = video ? (regs.vidwinmd | 1) : (regs.vidwinmd & ~1);
}

class CaptureTest : public ShellTest {
 protected:
  // Fetches a whole capture as a host does, each request as 0x06 0xD1; other tasks' text
  // printed meanwhile must not reach the port.
  // `fill` writes the windows' memory on the fresh board.
  std::string Fetch(bool bitmap, bool video, std::function<void()> fill = nullptr) {
    StartFresh();
    Awake([=] {
      if (fill) fill();
      PlaceWindows(bitmap, video);
      CSerialLineInput input({[](const char*) {}, &OnScrcapStart, &OnScrcapNext});
      Type(input, "\x06\xD0");
      for (int i = 1; i < 150; ++i) {
        uprint("text of another task");
        Type(input, "\x06\xD1");
      }
      EXPECT_FALSE(ScrcapUnderWay());
      EXPECT_EQ(gEnableUl, 0);
      EXPECT_EQ(gDebugMask, DEFAULT_DEBUG_MASK);
    }, 20000);
    return Uart0Text();
  }
};

TEST_F(CaptureTest, TheBitmapComesWholeWithoutVideo) {
  std::string bitmap(kImage, '\0');
  for (UINT32 i = 0; i < kImage; ++i) bitmap[i] = static_cast<char>((i * 7919) >> 3);
  const std::string sent = Fetch(true, false, [&] { std::memcpy(At(kBitmap), bitmap.data(), kImage); });
  ASSERT_EQ(sent.size(), 2 + kImage + 7);
  EXPECT_EQ(sent.substr(0, 2), "\x06\xD0");
  EXPECT_TRUE(sent.substr(2, kImage) == bitmap);
  // The last request is echoed as a character once the shell's mask is back.
  EXPECT_EQ(sent.substr(2 + kImage), "  OK\r\n\xD1");
}

TEST_F(CaptureTest, BothWindowsOffGiveABlackImage) {
  const std::string sent = Fetch(false, false);
  ASSERT_EQ(sent.size(), 2 + kImage + 7);
  EXPECT_TRUE(sent.substr(2, kImage) == std::string(kImage, '\0'));
}

TEST_F(CaptureTest, ABitmapPixelOfZeroShowsTheVideo) {
  std::string video(kImage, '\0');
  const std::string sent = Fetch(true, true, [&] {
    std::memset(At(kBitmap), 0, kImage / 2);  // the upper half lets the video through
    std::memset(At(kBitmap) + kImage / 2, 0x5A, kImage / 2);
    for (UINT32 i = 0; i < kImage; i += 4) {
      const UINT8 quad[4] = {0x60, 0xA0, 0xB0, 0x50};  // Cb Y0 Cr Y1
      std::memcpy(At(kVideo) + i, quad, 4);
    }
    YUV422ToRGB565(At(kVideo), reinterpret_cast<UINT8*>(video.data()), 240, 320);
  });
  ASSERT_EQ(sent.size(), 2 + kImage + 7);
  EXPECT_TRUE(sent.substr(2, kImage / 2) == video.substr(0, kImage / 2));
  EXPECT_TRUE(sent.substr(2 + kImage / 2, kImage / 2) == std::string(kImage / 2, '\x5A'));
}

TEST_F(CaptureTest, ARequestWithoutACaptureIsIgnored) {
  Awake([] {
    CSerialLineInput input({[](const char*) {}, &OnScrcapStart, &OnScrcapNext});
    Type(input, "\x06\xD1");
  });
  EXPECT_EQ(Uart0Text(), "\xD1");  // the character's echo, and no image
}

}  // namespace
