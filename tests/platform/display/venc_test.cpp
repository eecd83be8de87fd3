// The video encoder model: its frame clock and interrupt, and which raster it scans.

#include <gtest/gtest.h>

#include "platform/dm340/bus.h"
#include "platform/dm340/osd.h"
#include "platform/port/sdram.h"
#include "platform/dm340/venc.h"
#include "tests/support/manual_clock.h"

namespace {

using dm340::Venc;

class VencTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm340::sdram_clear();
    osd.attach();
    venc.attach();
  }
  void TearDown() override {
    venc.detach();
    osd.detach();
  }

  testsupport::ManualClock clock;
  dm340::Osd osd;
  int irqs = 0;
  Venc venc{clock, osd, [this] { ++irqs; }};
};

TEST_F(VencTest, LcdFramesComeEvery15MsAndRaiseTheInterrupt) {
  clock.advance(15 * sim::kMilli - 1);
  EXPECT_EQ(irqs, 0);
  clock.advance(1);
  EXPECT_EQ(irqs, 1);
  clock.advance(150 * sim::kMilli);
  EXPECT_EQ(irqs, 11);
  EXPECT_EQ(venc.frames(), 11u);
}

TEST_F(VencTest, DisabledEncoderScansNothingUntilEnabledAgain) {
  REG16(Venc::kVmod) = 0x3012;
  clock.advance(100 * sim::kMilli);
  EXPECT_EQ(irqs, 0);
  EXPECT_EQ(venc.output(), Venc::Output::kOff);
  EXPECT_TRUE(venc.picture().empty());
  REG16(Venc::kVmod) = 0x3013;
  clock.advance(15 * sim::kMilli);
  EXPECT_EQ(irqs, 1);
}

TEST_F(VencTest, EncoderClockOffStopsTheInterrupt) {
  bool running = false;
  venc.set_clock([&] { return running; });
  clock.advance(45 * sim::kMilli);
  EXPECT_EQ(irqs, 0);
  running = true;
  clock.advance(15 * sim::kMilli);
  EXPECT_EQ(irqs, 1);
}

TEST_F(VencTest, OutputFollowsTheModeRegister) {
  struct Case { const char* name; uint16_t vmod; Venc::Output out; int w, h; sim::Nanos period; };
  const Case kCases[] = {
      {"LCD", 0x3013, Venc::Output::kLcd, 240, 320, 15 * sim::kMilli},
      {"LCD outputs off (standby)", 0x0013, Venc::Output::kOff, 0, 0, 15 * sim::kMilli},
      {"NTSC", 0x3003, Venc::Output::kTv, 720, 480, Venc::kNtscField},
      {"PAL", 0x3043, Venc::Output::kTv, 720, 576, 20 * sim::kMilli},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    REG16(Venc::kVmod) = c.vmod;
    clock.advance(100 * sim::kMilli);  // let a frame of the old period pass
    EXPECT_EQ(venc.output(), c.out);
    const dm340::Picture p = venc.picture();
    EXPECT_EQ(p.width, c.w);
    EXPECT_EQ(p.height, c.h);
    const int before = irqs;
    clock.advance(10 * c.period);
    EXPECT_EQ(irqs - before, 10);
  }
}

// The firmware's NTSC layout (base 166, 18; windows of 640 clocks at x2) lands centred in the
// 720-pixel TV line.
TEST_F(VencTest, TvLayoutCentresTheFirmwaresWindows) {
  REG16(Venc::kVmod) = 0x3003;
  REG16(dm340::Osd::kBase + 2 * dm340::Osd::kBaseX) = 166;
  REG16(dm340::Osd::kBase + 2 * dm340::Osd::kBaseY) = 18;
  const dm340::Osd::Raster r = venc.raster();
  EXPECT_EQ(r.x0 + 44 * r.clocks_per_pixel, 0) << "OSD clock 0 at TV pixel 44";
  EXPECT_EQ(r.y0, 0);
}

}  // namespace
