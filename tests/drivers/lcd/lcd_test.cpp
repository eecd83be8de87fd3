// The LCD module's driver against the panel controller and charge-pump models: the command
// sequences of power-on, standby and wake-up as the controller decodes them, with their
// delays; the encoder's registers over standby; the seven backlight levels as pulse groups;
// the frame wait; and the panic wake-up, which must not depend on the LCD lock.

#include "drivers/lcd/lcd.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/superpage.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "drivers/video/osd.h"
#include "platform/port/sdram.h"
#include "tests/drivers/lcd/panel_fixture.h"

namespace {

using Trace = std::vector<std::string>;
using board::LcdController;

Trace operator+(Trace a, const Trace& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The controller's command groups as the panel receives them.
const Trace kReset = {"reset"};
const Trace kPowerSetting = {"000B=0620", "000C=0112", "0011=3404", "0014=1A26",
                             "0010=3960", "0013=0040", "0013=0060", "0013=0070"};
const Trace kDisplayOn = {"0007=0011", "0007=0017"};
const Trace kDisplayOff = {"0007=0016", "0007=0000"};
const Trace kInitializing = {
    "0001=1027", "0002=0700", "0003=1020", "0008=0002", "0090=0006",              // driving
    "0030=0020", "0031=06A6", "0032=0304", "0033=0000", "0034=0020", "0035=00A0",  // gamma
    "0036=0707", "0037=0000", "0038=0000", "0039=0000",
    "0040=0000", "0041=0000", "0042=013F", "0043=0000", "0044=0000", "0045=0000",  // window
    "0046=EF00", "0047=013F", "0048=0000"};
// The RAM data register selected, then an all-zero frame: no start byte, so not a command.
const Trace kRamStart = {"0020=00EF", "0021=0000", "index 0022", "frame 000000"};

const Trace kPowerOn = kReset + Trace{"0000=0001", "0007=0000", "0013=0000"} + kPowerSetting +
                       kInitializing + kDisplayOn + kRamStart;
// Waking turns the display on before the initialising block, unlike power-on.
const Trace kWakeup = kReset + Trace{"0000=0001", "0013=0000", "0010=0000"} + kPowerSetting +
                      kDisplayOn + kInitializing + kRamStart;
const Trace kStandby = kDisplayOff + Trace{"0010=0001"};

// The supplies and the display must settle between these commands; a tick is a millisecond,
// and a sleep of n ticks lasts at least n - 1 of them.
struct Settle { const char* from; const char* to; int ms; };
const Settle kWakeupSettling[] = {
    {"reset", "0000=0001", 19},     {"0000=0001", "0013=0000", 9},
    {"0013=0040", "0013=0060", 9},  {"0013=0060", "0013=0070", 49},
    {"0013=0070", "0007=0011", 39}, {"0007=0011", "0007=0017", 39},
};
const Settle kStandbySettling[] = {
    {"0007=0016", "0007=0000", 39}, {"0007=0000", "0010=0001", 39},
};

class LcdTest : public display_test::PanelTest {
 protected:
  Trace Commands() { return Lcd().trace_text(); }

  // Milliseconds from the first `from` to the `to` that follows it.
  double Gap(const char* from, const char* to) {
    const auto& t = Lcd().trace();
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i].text() != from) continue;
      for (size_t j = i + 1; j < t.size(); ++j) {
        if (t[j].text() == to) return double(t[j].at - t[i].at) / sim::kMilli;
      }
    }
    return -1;
  }

  std::vector<std::pair<unsigned, unsigned>> PumpWrites() {
    std::vector<std::pair<unsigned, unsigned>> w;
    for (const auto& p : Pump().trace()) w.push_back({p.address, p.data});
    return w;
  }

  static UINT16 Reg(UINT32 addr) { return REG16(addr); }
};

TEST_F(LcdTest, StandbyAndWakeUpSendThePanelItsSequencesAndKeepTheEncoderRegisters) {
  UINT16 before[3] = {}, asleep_vmod = 0, asleep_clocks = 0, after[3] = {}, awake_clocks = 0;
  Trace standby, wakeup;
  LcdController::State asleep = LcdController::State::kOn;
  dm340::Venc::Output asleep_output = dm340::Venc::Output::kLcd;
  RunPanelTask("T_LCDC", [&] {
    before[0] = Reg(VENC_SYNCCTL), before[1] = Reg(VENC_VMOD), before[2] = Reg(VENC_VIOCTL);
    CLCD::Q7L0352_Standby();
    standby = Commands();
    asleep = Lcd().state();
    asleep_vmod = Reg(VENC_VMOD);
    asleep_clocks = Reg(CLKC_MOD1);
    asleep_output = Chip().venc.output();
    Lcd().clear_trace();
    CLCD::Q7L0352_WakeupFromStandby();
    wakeup = Commands();
    after[0] = Reg(VENC_SYNCCTL), after[1] = Reg(VENC_VMOD), after[2] = Reg(VENC_VIOCTL);
    awake_clocks = Reg(CLKC_MOD1);
  });
  EXPECT_EQ(standby, kStandby);
  EXPECT_EQ(asleep, LcdController::State::kStandby);
  EXPECT_EQ(asleep_vmod & 0x3001, 0) << "encoder off, LCD outputs off";
  EXPECT_EQ(asleep_clocks & (CLKC_MOD1_OSD | CLKC_MOD1_VENC), 0);
  EXPECT_EQ(asleep_output, dm340::Venc::Output::kOff);

  EXPECT_EQ(wakeup, kWakeup);
  EXPECT_EQ(Lcd().state(), LcdController::State::kOn);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[2], before[2]);
  EXPECT_EQ(awake_clocks & (CLKC_MOD1_OSD | CLKC_MOD1_VENC), CLKC_MOD1_OSD | CLKC_MOD1_VENC);
  EXPECT_EQ(Chip().venc.output(), dm340::Venc::Output::kLcd);
  EXPECT_TRUE(CLCD::LcdModuleOn);
  for (const Settle& s : kWakeupSettling) {
    SCOPED_TRACE(std::string(s.from) + " -> " + s.to);
    EXPECT_GE(Gap(s.from, s.to), s.ms);
  }
}

TEST_F(LcdTest, StandbySettlesTheDisplayBeforeTheSuppliesGoDown) {
  RunPanelTask("T_LCDC", [] { CLCD::Q7L0352_Standby(); });
  for (const Settle& s : kStandbySettling) {
    SCOPED_TRACE(std::string(s.from) + " -> " + s.to);
    EXPECT_GE(Gap(s.from, s.to), s.ms);
  }
}

TEST_F(LcdTest, PowerOnRunsTheFullSequenceFromReset) {
  RunPanelTask("T_LCDC", [] { CLCD::Q7L0352_LCD_init(); });
  EXPECT_EQ(Commands(), kPowerOn);
  EXPECT_EQ(Lcd().state(), LcdController::State::kOn);
}

TEST_F(LcdTest, TvOutputHoldsThePanelInStandbyAndGivesItBack) {
  UINT16 sel1_during = 0xFFFF;
  Trace to_tv, back;
  RunPanelTask("T_CAMERA", [&] {  // TV output is driven from other tasks than "T_LCDC"
    REG16(CLKC_SEL1) = static_cast<UINT16>((REG16(CLKC_SEL1) & ~7) | 5);
    CLCD::Q7L0352_Standby_TVOut();
    to_tv = Commands();
    sel1_during = Reg(CLKC_SEL1) & 7;
    CLCD::Q7L0352_Standby_TVOut();  // the cable is already in: nothing
    Lcd().clear_trace();
    CLCD::Q7L0352_WakeupFromStandby_TVOut();
    back = Commands();
  });
  EXPECT_EQ(to_tv, kStandby);
  EXPECT_EQ(sel1_during, 0);
  EXPECT_TRUE(Printed("TVOut cable  is already in."));
  EXPECT_EQ(back, kWakeup);
  EXPECT_EQ(Reg(CLKC_SEL1) & 7, 5);
  EXPECT_EQ(Lcd().state(), LcdController::State::kOn);
  EXPECT_FALSE(CLCD::IsTVOut);
}

TEST_F(LcdTest, StandbyAndWakeUpOfAPanelAlreadyThereChangeNothing) {
  struct Case {
    const char* name;
    BOOL module_on;
    BOOL tv_out;
    void (*call)();
    const char* refusal;
  };
  const Case kCases[] = {
      {"standby in standby", FALSE, FALSE, &CLCD::Q7L0352_Standby,
       "[LCD] LCD is already on standby state. 0, 0"},
      {"standby during TV output", FALSE, TRUE, &CLCD::Q7L0352_Standby,
       "[LCD] LCD is already on standby state. 1, 0"},
      {"wake-up when awake", TRUE, FALSE, &CLCD::Q7L0352_WakeupFromStandby,
       "[LCD] LCD is already waken up. 0, 1"},
      {"wake-up during TV output", FALSE, TRUE, &CLCD::Q7L0352_WakeupFromStandby,
       "[LCD] LCD is already waken up. 1, 0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Fresh();
    RunPanelTask("T_LCDC", [&] {
      CLCD::LcdModuleOn = c.module_on;
      CLCD::IsTVOut = c.tv_out;
      c.call();
    });
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(Printed(c.refusal));
    EXPECT_EQ(CLCD::LcdModuleOn, c.module_on);
  }
}

// Each level is two pump writes; the seven levels go from dark to the brightest in order.
TEST_F(LcdTest, TheSevenBacklightLevelsArePulseGroupsFromDarkToBrightest) {
  using Writes = std::vector<std::pair<unsigned, unsigned>>;
  const Writes kLevels[7] = {
      {{17, 16}, {20, 2}}, {{21, 16}, {20, 4}}, {{17, 15}, {20, 2}}, {{17, 12}, {20, 2}},
      {{17, 9}, {20, 2}},  {{17, 7}, {20, 2}},  {{17, 5}, {20, 2}},
  };
  unsigned current[7] = {};
  Writes got[7];
  UINT32 bri_after_dim = 0;
  RunPanelTask("TEST", [&] {
    for (int level : {1, 2, 3, 4, 5, 6, 0}) {  // off last: the backlight starts off
      Pump().clear_trace();
      CLCD::SetBrightness(level, false);
      NU_Sleep(10);  // the last group latches after the line rests high
      got[level] = PumpWrites();
      current[level] = Pump().current_ua();
      if (level == 1) bri_after_dim = CLCD::bri;
    }
  });
  for (int level = 0; level < 7; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(got[level], kLevels[level]);
    if (level > 0) {
      EXPECT_GT(current[level], current[level - 1]);
    }
  }
  EXPECT_EQ(current[0], 0u);
  EXPECT_EQ(bri_after_dim, 6u) << "the dim level is not a normal level";
  EXPECT_EQ(CLCD::bri, 6u);
  EXPECT_TRUE(CLCD::Is_bri_off);
}

// A pump whose line rested low has shut down; its first rising edge only wakes it. The next
// level still arrives whole and lights the backlight.
TEST_F(LcdTest, APumpThatRestedLowGetsItsWholeCount) {
  std::vector<std::pair<unsigned, unsigned>> got;
  unsigned current = 0;
  RunPanelTask("TEST", [&] {
    DM320_GIO_BitClear(DM340_GIO_DMLCD_BL_EN);
    NU_Sleep(5);
    Pump().clear_trace();
    CLCD::SetBrightness(6, false);
    NU_Sleep(10);
    got = PumpWrites();
    current = Pump().current_ua();
  });
  EXPECT_EQ(got, (std::vector<std::pair<unsigned, unsigned>>{{17, 5}, {20, 2}}));
  EXPECT_GT(current, 0u);
}

// A task of higher priority that holds the processor for 6 ms whenever it wakes (a long debug
// line, say) cannot come between an address and its data: a pause of 5 ms there would make the
// pump take the data for an address and shift every pair after it.
TEST_F(LcdTest, ABusyTaskCannotSplitAPumpAddressFromItsData) {
  std::vector<std::pair<unsigned, unsigned>> got;
  unsigned current = 0;
  bool busy = true;
  RunPanelTask("TEST", [&] {
    Spawn("BUSY", 5, [&busy] {
      while (busy) {
        NU_Sleep(1);
        const UNSIGNED until = NU_Retrieve_Clock() + 6;
        while (NU_Retrieve_Clock() < until) (void)REG16(DM320_GIO_BITSET2).read();
      }
    });
    Pump().clear_trace();
    CLCD::SetBrightness(6, false);
    NU_Sleep(10);
    busy = false;
    got = PumpWrites();
    current = Pump().current_ua();
  });
  EXPECT_EQ(got, (std::vector<std::pair<unsigned, unsigned>>{{17, 5}, {20, 2}}));
  EXPECT_GT(current, 0u);
}

TEST_F(LcdTest, LevelsThatOnlyRecordSendNoPulses) {
  struct Case {
    const char* name;
    int level;
    bool only_value;
    INT32 tv_out;
    UINT32 bri;
    const char* printed;
  };
  const Case kCases[] = {
      {"off while already off", 0, false, 0, 6, "Backlight is already off !!"},
      {"level 4, value only", 4, true, 0, 4, nullptr},
      {"level 4 during TV output", 4, false, 1, 4, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Fresh();
    RunPanelTask("TEST", [&] {
      TheSuperPage.TVout = c.tv_out;
      CLCD::SetBrightness(c.level, c.only_value);
      NU_Sleep(10);
      TheSuperPage.TVout = 0;
    });
    EXPECT_TRUE(Pump().trace().empty());
    EXPECT_EQ(CLCD::bri, c.bri);
    EXPECT_EQ(CLCD::Is_bri_off, c.level == 0);
    if (c.printed) {
      EXPECT_TRUE(Printed(c.printed));
    }
  }
}

// One pulse is a group of one; the pump counts up to the 17 of its widest field.
TEST_F(LcdTest, PulseGroupsOfOneAndOfSeventeen) {
  RunPanelTask("TEST", [] {
    SetBrightness_20mA(1);
    SetBrightness_30mA(17);
    SetBrightness_LowCurrent(3);
    NU_Sleep(10);
  });
  const std::vector<std::pair<unsigned, unsigned>> expected = {
      {20, 1}, {17, 1}, {20, 2}, {17, 17}, {20, 4}, {21, 3}};
  EXPECT_EQ(PumpWrites(), expected);
  EXPECT_TRUE(Printed("20mA : 1"));
  EXPECT_TRUE(Printed("Low current mode : 3"));
}

// The frame wait returns only once the encoder has started a new frame, within a tick of it;
// during TV output too, where the encoder scans the TV picture with the panel asleep and a
// PAL field (20 ms) is longer than a panel frame.
TEST_F(LcdTest, TheFrameWaitReturnsAfterTheNextFrame) {
  std::vector<sim::Nanos> frames;
  Chip().venc.on_frame([&] { frames.push_back(sim::events().now()); });
  constexpr int kWaits = 8, kFirstOnTv = 3;
  sim::Nanos called[kWaits] = {}, returned[kWaits] = {};
  RunPanelTask("TEST", [&] {
    for (int i = 0; i < kWaits; ++i) {
      if (i == kFirstOnTv) {
        CLCD::Q7L0352_Standby_TVOut();
        // The interlaced PAL raster, as TV output sets it.
        REG16(VENC_VMOD) = static_cast<UINT16>((REG16(VENC_VMOD) & ~0xD0) | 0x40);
      }
      NU_Sleep(static_cast<UNSIGNED>(3 + 4 * i));  // anywhere within a frame or field
      called[i] = sim::events().now();
      CLCD::waitVENCInterrupt();
      returned[i] = sim::events().now();
    }
  });
  for (int i = 0; i < kWaits; ++i) {
    SCOPED_TRACE(i);
    sim::Nanos next = 0;
    for (sim::Nanos f : frames) {
      if (f > called[i]) {
        next = f;
        break;
      }
    }
    ASSERT_NE(next, 0);
    EXPECT_GE(returned[i], next) << "returned before the frame came";
    EXPECT_LE(returned[i], next + 2 * sim::kMilli) << "missed the frame";
  }
  EXPECT_FALSE(Printed("[ERROR] waitVENCInterrupt is timeover!"));
}

TEST_F(LcdTest, TheFrameWaitGivesUpAfterSixteenTicksAndSkipsAPanelInStandby) {
  sim::Nanos stopped = 0, standby = 0;
  RunPanelTask("TEST", [&] {
    REG16(VENC_VMOD) &= static_cast<UINT16>(~1);  // no frames come
    sim::Nanos t = sim::events().now();
    CLCD::waitVENCInterrupt();
    stopped = sim::events().now() - t;
    CLCD::LcdModuleOn = FALSE;
    t = sim::events().now();
    CLCD::waitVENCInterrupt();
    standby = sim::events().now() - t;
  });
  EXPECT_GE(stopped, 15 * sim::kMilli);
  EXPECT_LE(stopped, 17 * sim::kMilli);
  EXPECT_TRUE(Printed("[ERROR] waitVENCInterrupt is timeover!"));
  EXPECT_LT(standby, sim::kMilli);
}

// A panic may come while a task holds the LCD lock (or while the panicking task does): the
// panic screen's wake-up and backlight take no lock.
TEST_F(LcdTest, ThePanicScreenComesUpWhileAnotherTaskHoldsTheLcdLock) {
  constexpr UINT32 kPanicFrame = 0x009C8000;
  auto* frame = reinterpret_cast<UINT16*>(dm340::sdram_ptr(kPanicFrame, 240 * 320 * 2));
  for (int i = 0; i < 240 * 320; ++i) frame[i] = 0xF800;  // red
  bool done = false;
  RunPanelTask(
      "T_PANIC",
      [&] {
        NU_Sleep(500);  // the holder has put the panel to sleep and kept the lock
        InitLCD_Panic();
        done = true;
      },
      [this] {
        Spawn("HOLDER", 20, [] {
          CLCD::Q7L0352_Standby();  // not the LCD task: an inert assertion, then standby
          CLCD::getSemaCLCD();
          NU_Suspend_Task(NU_Current_Task_Pointer());
        });
      });
  ASSERT_TRUE(done);
  EXPECT_EQ(Lcd().state(), LcdController::State::kOn);
  EXPECT_GT(Pump().current_ua(), 0u);
  EXPECT_EQ(CLCD::bri, 6u);
  EXPECT_FALSE(CLCD::Is_bri_off);
  const dm340::Picture p = PanelPicture();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.at(0, 0), dm340::rgb(255, 0, 0));
  EXPECT_EQ(p.at(319, 239), dm340::rgb(255, 0, 0));
  EXPECT_EQ(Chip().osd.reg(dm340::Osd::kBmpWin1Md), 0x38C5);  // its mode, and active
  EXPECT_FALSE(Chip().osd.active(dm340::Osd::kBitmap0));
  EXPECT_FALSE(Chip().osd.active(dm340::Osd::kVideo0));
}

}  // namespace
