// The OSD register layer against the chip's OSD model: the clock scope around every access,
// the frame-buffer address split, line offsets, zoom codes, the video-call rule, and the
// complete LCD layout as the encoder then scans it.

#include "drivers/video/osd.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/superpage.h"
#include "platform/port/sdram.h"
#include "tests/base/board_fixture.h"

namespace {

using dm340::Osd;

// Model register indexes beyond the ones the model names.
constexpr unsigned kBmpWin1Adl = 15;
constexpr unsigned kVidWin1Adl = 12;

class OsdDriverTest : public boot_test::BoardTest {
 protected:
  // Runs body as a task of a fresh board with the debug port open, then lets the UART send
  // what the body printed.
  void Run(std::function<void()> body) {
    RunBoardTask([] { OpenDebugPort(); }, [body = std::move(body)] {
      body();
      NU_Sleep(50);
    });
  }

  uint16_t Reg(unsigned index) { return Chip().osd.reg(index); }
  bool OsdClockOn() { return REG16(CLKC_MOD1).read() & CLKC_MOD1_OSD; }
  static void SetOsdClock(bool on) {
    if (on) {
      REG16(CLKC_MOD1) |= CLKC_MOD1_OSD;
    } else {
      REG16(CLKC_MOD1) &= static_cast<UINT16>(~CLKC_MOD1_OSD);
    }
  }

  bool Printed(const std::string& text) {
    for (const auto& l : Uart0Lines()) {
      if (l.text == text) return true;
    }
    return false;
  }
};

TEST_F(OsdDriverTest, EveryAccessHoldsTheOsdClockOnAndOnlyTheScopeThatSwitchedItTurnsItOff) {
  for (const bool clock_before : {false, true}) {
    SCOPED_TRACE(clock_before ? "clock on" : "clock off (LCD standby)");
    StartFresh();
    bool after = !clock_before, inner_left_on = false;
    Run([&] {
      SetOsdClock(clock_before);
      H_OSD_SetWinPosition(OSD_BMP_WIN0, 5, 6, 700, 300);
      after = OsdClockOn();
      // Nested scopes: the inner one finds the clock on and leaves it to the outer one.
      SetOsdClock(clock_before);
      {
        OSDHandler outer;
        H_OSD_SetWinBasePos(30, 11);
        inner_left_on = OsdClockOn();
      }
    });
    EXPECT_EQ(after, clock_before);
    EXPECT_TRUE(inner_left_on);
    EXPECT_EQ(OsdClockOn(), clock_before);
    // The writes reached the block: it only takes them while its clock runs.
    EXPECT_EQ(Reg(Osd::kBmpWin0Xp), 5);
    EXPECT_EQ(Reg(Osd::kBmpWin0Xp + 1), 6);
    EXPECT_EQ(Reg(Osd::kBmpWin0Xp + 2), 700);
    EXPECT_EQ(Reg(Osd::kBmpWin0Xp + 3), 300);
    EXPECT_EQ(Reg(Osd::kBaseX), 30);
    EXPECT_EQ(Reg(Osd::kBaseY), 11);
    EXPECT_EQ(Chip().osd.gated_accesses(), 0u);
  }
}

TEST_F(OsdDriverTest, PositionsAreCutToTheirRegisterWidths) {
  Run([] { H_OSD_SetWinPosition(OSD_CURSOR, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF); });
  EXPECT_EQ(Reg(Osd::kCursorXp), 0x3FF);
  EXPECT_EQ(Reg(Osd::kCursorXp + 1), 0x1FF);
  EXPECT_EQ(Reg(Osd::kCursorXp + 2), 0xFFF);
  EXPECT_EQ(Reg(Osd::kCursorXp + 3), 0x7FF);
}

TEST_F(OsdDriverTest, BufferAddressSplitsInto32ByteUnitsAndLeavesThePairsOtherHalf) {
  UINT32 read_back[4] = {};
  UINT32 cursor = 0;
  Run([&] {
    REG16(OSD_REG_BASE + 2 * Osd::kBmpWinAdh) = 0x1234;
    H_OSD_SetWinBuffAddr(OSD_BMP_WIN1, 0x009C8000);  // the panic frame
  });
  EXPECT_EQ(Reg(kBmpWin1Adl), 0x6400);
  EXPECT_EQ(Reg(Osd::kBmpWinAdh), 0x0034);

  // Each window at an address with high bits, the other window of its pair elsewhere.
  StartFresh();
  Run([&] {
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, 0x01000020);
    H_OSD_SetWinBuffAddr(OSD_VID_WIN1, 0x038D0000);
    H_OSD_SetWinBuffAddr(OSD_BMP_WIN0, 0x00900000);
    H_OSD_SetWinBuffAddr(OSD_BMP_WIN1, 0x048FFFE0);
    for (int w = 0; w < 4; ++w) read_back[w] = H_OSD_GetWinBuffAddr(static_cast<OSD_WIN_ID>(w));
    // Below SDRAM nothing changes.
    H_OSD_SetWinBuffAddr(OSD_VID_WIN1, 0x008FFFE0);
    cursor = H_OSD_GetWinBuffAddr(OSD_CURSOR);
  });
  EXPECT_EQ(read_back[0], 0x01000020u);
  EXPECT_EQ(read_back[1], 0x038D0000u);
  EXPECT_EQ(read_back[2], 0x00900000u);
  EXPECT_EQ(read_back[3], 0x048FFFE0u);
  EXPECT_EQ(Chip().osd.buffer_address(Osd::kVideo0), 0x01000020u);
  EXPECT_EQ(Chip().osd.buffer_address(Osd::kVideo1), 0x038D0000u);
  EXPECT_EQ(Chip().osd.buffer_address(Osd::kBitmap0), 0x00900000u);
  EXPECT_EQ(Chip().osd.buffer_address(Osd::kBitmap1), 0x048FFFE0u);
  EXPECT_EQ(Reg(kVidWin1Adl), (0x038D0000u - 0x900000u) / 32 & 0xFFFF);
  EXPECT_EQ(cursor, 0x00900000u);  // the cursor has no buffer (an assertion once armed)
}

TEST_F(OsdDriverTest, LineOffsetIsTheLineIn32ByteUnitsRoundedUp) {
  struct Case { UINT16 pixels; UINT16 stored; };
  const Case kCases[] = {{240, 15}, {241, 16}, {640, 40}, {320, 20}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pixels);
    StartFresh();
    Run([&] { H_OSD_SetWinLineOffset(OSD_BMP_WIN0, c.pixels); });
    EXPECT_EQ(Reg(Osd::kBmpWin0Ofst), c.stored);
  }
}

TEST_F(OsdDriverTest, ZoomFactorsTwoAndFourHaveCodesAnythingElseIsOne) {
  struct Case { UINT16 factor; UINT16 code; };
  const Case kCases[] = {{1, 0}, {2, 1}, {3, 0}, {4, 2}, {8, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.factor);
    StartFresh();
    Run([&] {
      H_OSD_SetWinZoom(OSD_BMP_WIN1, c.factor, 4);
      H_OSD_SetWinZoom(OSD_VID_WIN1, 2, c.factor);
    });
    EXPECT_EQ((Reg(Osd::kBmpWin1Md) >> 10) & 3, c.code);  // horizontal
    EXPECT_EQ((Reg(Osd::kBmpWin1Md) >> 8) & 3, 2);
    EXPECT_EQ((Reg(Osd::kVidWinMd) >> 12) & 3, 1);
    EXPECT_EQ((Reg(Osd::kVidWinMd) >> 10) & 3, c.code);  // vertical
  }
}

// During a video call its picture (video window 0) stays on and nothing may cover it.
TEST_F(OsdDriverTest, AVideoCallRefusesToHideItsPictureOrCoverIt) {
  struct Case { OSD_WIN_ID win; UINT8 on; bool refused; };
  const Case kCases[] = {
      {OSD_VID_WIN0, 1, false}, {OSD_VID_WIN0, 0, true},
      {OSD_VID_WIN1, 1, true},  {OSD_VID_WIN1, 0, false},
      {OSD_BMP_WIN0, 1, true},  {OSD_BMP_WIN0, 0, false},
      {OSD_BMP_WIN1, 1, true},  {OSD_BMP_WIN1, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "window " << int(c.win) << " on " << int(c.on));
    StartFresh();
    UINT8 before = 0, after = 0;
    Run([&] {
      H_OSD_SetWinActiveDeactive(c.win, !c.on);  // from the opposite state
      before = H_OSD_GetWinActiveDeactive(c.win);
      TheSuperPage.Camera.isVTCallOSDState = true;
      H_OSD_SetWinActiveDeactive(c.win, c.on);
      after = H_OSD_GetWinActiveDeactive(c.win);
      TheSuperPage.Camera.isVTCallOSDState = false;
    });
    EXPECT_EQ(before, !c.on);
    EXPECT_EQ(after, c.refused ? !c.on : c.on);
    const std::string refusal = "[OSD] ERROR : H_OSD_SetWinActiveDeactive(" +
                                std::to_string(c.win) + "," + std::to_string(c.on) +
                                ") (current state is VT Call)";
    EXPECT_EQ(Printed(refusal), c.refused);
  }
}

// The whole LCD layout in one call, checked by what the encoder then scans: bitmap window 0
// shows its RGB565 buffer pixel for pixel on the panel's 240 x 320 raster.
TEST_F(OsdDriverTest, OsdSettingLaysOutThePanelRaster) {
  constexpr UINT32 kVideo = 0x01000000;
  constexpr int kW = 240, kH = 320;
  constexpr UINT32 kBitmap0 = kVideo + 4 * kW * kH;
  auto* frame = reinterpret_cast<UINT16*>(dm340::sdram_ptr(kBitmap0, kW * kH * 2));
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) frame[y * kW + x] = static_cast<UINT16>(1 + x * 131 + y * 257);
  }
  UINT32 addresses[4] = {};
  Run([&] {
    OSDSetting(kVideo, kW, kH);
    for (int w = 0; w < 4; ++w) addresses[w] = H_OSD_GetWinBuffAddr(static_cast<OSD_WIN_ID>(w));
    H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 1);
  });
  EXPECT_EQ(addresses[0], kVideo);
  EXPECT_EQ(addresses[1], kVideo + 2 * kW * kH);
  EXPECT_EQ(addresses[2], kBitmap0);
  EXPECT_EQ(addresses[3], kVideo + 5 * kW * kH);
  EXPECT_EQ(Reg(Osd::kBaseX), 24);
  EXPECT_EQ(Reg(Osd::kBaseY), 9);
  EXPECT_EQ(Reg(Osd::kOsdMode), 0);

  const dm340::Picture p = Chip().venc.picture();
  ASSERT_EQ(p.width, kW);
  ASSERT_EQ(p.height, kH);
  int wrong = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) wrong += p.at(x, y) != dm340::rgb_from_565(frame[y * kW + x]);
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
