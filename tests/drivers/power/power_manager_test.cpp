// Power modes: the clock controller gets the registers that the combination of the running
// modes calls for, whichever order the modes go on and off in; the modem side hears the codes
// of the modes that have them; mistakes with modes fail assertions and change nothing.

#include "drivers/power/power_manager.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/power/clkc_regs.h"
#include "MsgRouter/inc/msgrouter.h"
#include "support/modem_link.h"
#include "tests/base/board_fixture.h"

namespace {

using boot_test::BoardTest;

class PowerTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Forget();
  }

  // Each machine gets a manager of its own, as each power-on does.
  static void Forget() {
    delete CPowerManager::_instance;
    CPowerManager::_instance = nullptr;
    clockForChanging = CPowerModeClock();
  }

  // The manager as start-up leaves it, then `body` in a task.
  void RunPower(std::function<void()> body) {
    RunBoardTask([] { OpenDebugPort(); },
                 [body] {
                   ThePlatform.Create();
                   testsupport::TheModemLink().Start();
                   InitPowerMode();
                   body();
                 });
  }

  static std::vector<int> SentCodes() {
    std::vector<int> codes;
    for (const auto& m : testsupport::TheModemLink().Sent()) {
      EXPECT_EQ(m.main, 1u);
      EXPECT_EQ(m.sub, 7u);
      EXPECT_EQ(m.payload.size(), 1u);
      if (!m.payload.empty()) codes.push_back(m.payload[0]);
    }
    return codes;
  }
};

// What the clock controller holds, as the firmware reads it (PLL lock flags left out).
struct Clocks {
  UINT16 plla, pllb, sel2, div0, div1, div2, mod0, mod1, mod2, byp;
  bool operator==(const Clocks&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Clocks& c) {
  char text[160];
  std::snprintf(text, sizeof text,
                "PLLA %04X PLLB %04X SEL2 %04X DIV0 %04X DIV1 %04X DIV2 %04X "
                "MOD %04X %04X %04X BYP %04X",
                c.plla, c.pllb, c.sel2, c.div0, c.div1, c.div2, c.mod0, c.mod1, c.mod2, c.byp);
  return os << text;
}

Clocks ReadClocks() {
  return {static_cast<UINT16>(REG16(CLKC_PLLA) & 0x7FFF),
          static_cast<UINT16>(REG16(CLKC_PLLB) & 0x7FFF),
          REG16(CLKC_SEL2), REG16(CLKC_DIV0), REG16(CLKC_DIV1), REG16(CLKC_DIV2),
          REG16(CLKC_MOD0), REG16(CLKC_MOD1), REG16(CLKC_MOD2), REG16(CLKC_BYP)};
}

// The idle set as the registers hold it: PLL A 27 x 8, PLL B 27 x 12, AXL, ARM and DSP from
// PLL B divided by 8, 5 and 15, the SDRAM from PLL A undivided.
constexpr Clocks kIdle = {0x0070, 0x00B0, 0x1011, 0x0004, 0x0700, 0x0E00,
                          0x0677, 0x0038, 0x4AA2, 0};
// The boot loader leaves the same clocks, with the SD controller's clocks on besides.
constexpr Clocks kBoot = {0x0070, 0x00B0, 0x1011, 0x0004, 0x0700, 0x0E00,
                          0x0677, 0x0038, 0x5AA2, 0};

TEST_F(PowerTest, TheClocksFollowEveryCombinationOfRunningModes) {
  struct Step {
    APP_MODE mode;
    bool on;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Clocks clocks;
    std::vector<int> codes;
  };
  const Case kCases[] = {
      {"MP3 from idle: everything from PLL A (216 MHz), PLL B off, ARM / 4",
       {{POWER_MP3Dec, true}},
       {0x0070, 0x1000, 0x0000, 0x0003, 0x0200, 0x0200, 0x1E67, 0x0938, 0x48A2, 0},
       {3}},
      {"MP3 on and off again: back to the idle set",
       {{POWER_MP3Dec, true}, {POWER_MP3Dec, false}},
       kIdle,
       {3, 4}},
      {"the router's idle mode alone is idle, and says nothing",
       {{POWER_Idle, true}},
       kIdle,
       {}},
      {"a later mode (MP3, 54 MHz) keeps an earlier, faster one's clocks (images, 162 MHz)",
       {{POWER_Img_Dec, true}, {POWER_MP3Dec, true}},
       {0x0070, 0x00B0, 0x1011, 0x0001, 0x0100, 0x0200, 0x1E77, 0x39FD, 0x48A2, 0},
       {3}},
      {"an earlier, faster mode (USB, 216 MHz) keeps its clocks when encoding starts; the DSP "
       "gets the smaller divider, the modules of both run",
       {{POWER_USB, true}, {POWER_MPEG4Enc, true}},
       {0x0070, 0x0070, 0x1011, 0x0100, 0x0100, 0x0300, 0x1E77, 0x39FD, 0x4AA2, 0},
       {9}},
      {"a mode going off gives back its clocks and modules",
       {{POWER_USB, true}, {POWER_MPEG4Enc, true}, {POWER_MPEG4Enc, false}},
       {0x0070, 0x0070, 0x1011, 0x0100, 0x0100, 0x0700, 0x0677, 0x0038, 0x4AA2, 0},
       {9, 16}},
      {"a tie at 54 MHz (MP3 from PLL A, MPEG-4 from PLL B): the earlier mode's clocks, the "
       "smaller DSP divider",
       {{POWER_MPEG4Dec, true}, {POWER_MP3Dec, true}},
       {0x0070, 0x1000, 0x0000, 0x0003, 0x0200, 0x0200, 0x1E67, 0x09FD, 0x48A2, 0},
       {5, 3}},
      {"the last of several modes going off leaves the idle set",
       {{POWER_Idle, true}, {POWER_Prev, true}, {POWER_STREAM, true}, {POWER_Prev, false},
        {POWER_STREAM, false}},
       kIdle,
       {7, 8}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    Forget();
    Clocks clocks{};
    RunPower([&] {
      ASSERT_EQ(ReadClocks(), kBoot);
      for (const Step& s : c.steps) PowersetPowerModeState(s.mode, s.on ? 1 : 0);
      clocks = ReadClocks();  // the call returns once "CLKHISR" has run
    });
    EXPECT_EQ(clocks, c.clocks);
    EXPECT_EQ(SentCodes(), c.codes);
  }
}

TEST_F(PowerTest, SwitchingAModeToTheStateItIsInDoesNothing) {
  RunPower([] {
    CPowerManager* pm = CPowerManager::getInstance();
    pm->setPowerModeState(POWER_MPEG4Dec, true);
    const UNSIGNED runs = pm->gCLKCHISR.hHandle.tc_scheduled;
    REG16(CLKC_MOD0) = 0x0001;  // a marker the next clock change would overwrite
    pm->setPowerModeState(POWER_MPEG4Dec, true);
    PowersetPowerModeState(POWER_MPEG4Dec, 7);  // any non-zero value is on
    EXPECT_EQ(pm->gCLKCHISR.hHandle.tc_scheduled, runs);
    EXPECT_EQ(REG16(CLKC_MOD0), 0x0001) << "no clock written";
    EXPECT_TRUE(pm->getCurrentModeState(POWER_MPEG4Dec));
    EXPECT_FALSE(pm->isIdle());
    pm->setPowerModeState(POWER_MPEG4Dec, false);
    pm->setPowerModeState(POWER_MPEG4Dec, false);
    EXPECT_TRUE(pm->isIdle());
  });
  EXPECT_EQ(SentCodes(), (std::vector<int>{5, 6}));
}

TEST_F(PowerTest, MistakesWithModesFailAssertionsAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void()> mistake;
    const char* line;
  };
  const Case kCases[] = {
      {"switching the menu engine's mode, which has no clock set",
       [] { PowersetPowerModeState(POWER_TAT, 1); }, "Unregistered name.: 1"},
      {"registering a mode twice",
       [] { CPowerManager::getInstance()->registerPowerMode(POWER_USB, CPowerModeClock()); },
       "The appMode(3) is registered already."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    Forget();
    gDebugMask |= KCOMMON;
    RunPower([&] {
      ThePanic.Create();  // armed: the assertion stops the phone
      Spawn("MISTAKE", 20, c.mistake);
      NU_Sleep(50);  // not reached: the panic halts the board
    });
    // The halted board, looked at from outside.
    EXPECT_TRUE(boot_test::Halted());
    CPowerManager* pm = CPowerManager::_instance;
    ASSERT_NE(pm, nullptr);
    EXPECT_FALSE(pm->getCurrentModeState(POWER_TAT));
    EXPECT_EQ(pm->pm.count(POWER_TAT), 0u) << "asking about a mode does not register it";
    EXPECT_EQ(pm->pm.at(POWER_USB).appModeName, "USB");
    EXPECT_EQ(ReadClocks(), kBoot);
    EXPECT_NE(Uart0Text().find(std::string(c.line) + "\r\n"), std::string::npos);
    EXPECT_NE(Uart0Text().find("ASSERT Error( File:"), std::string::npos);
    EXPECT_NE(Uart0Text().find("power_manager.cpp"), std::string::npos);
    // Nothing but the panic's own reset request went to the modem side.
    ASSERT_EQ(testsupport::TheModemLink().Sent().size(), 1u);
    EXPECT_EQ(testsupport::TheModemLink().Sent()[0].main, 1u);
    EXPECT_EQ(testsupport::TheModemLink().Sent()[0].sub, 11);
  }
}

TEST_F(PowerTest, ThePanicRecordShowsTheClocksInForceAndTheModesOn) {
  std::vector<std::string> history;
  RunPower([&] {
    PowersetPowerModeState(POWER_MP3Dec, 1);
    ThePanic.m_pPanicMessage->Reset();
    DBG_SavePMInformation();
    history = testsupport::HistoryTexts();
  });
  const std::vector<std::string> expected = {
      "\r\n ARM CLK   =   54.0      MHz",  // PLL A 216 MHz / 4
      "\r\n DSP CLK   =   72.0      MHz",
      "\r\n SDRAM CLK =  216.0      MHz",
      "\r\n AXL CLK   =   72.0      MHz",
      "PLLA : 0x8070 \r\n",  // locked
      "PLLB : 0x1000 \r\n",  // off: nothing takes it
      "MOD0 : 0x1e67 \r\n",
      "MOD1 : 0x938 \r\n",
      "MOD2 : 0x48a2 \r\n",
      "=>SEL0 : 0x20 \r\n",  // the tick timer's clock
      "=>SEL1 : 0x8 \r\n",  // the ISP's clock, as the boot loader leaves it
      "=>SEL2 : 0x0 \r\n",
      "=>OSEL : 0x0 \r\n",
      "PowerMode name : MP3 Decoding, on :  1\r\n",
  };
  EXPECT_EQ(history, expected);
}

TEST_F(PowerTest, TheShellsClockTreeShowsTheClocksTheDisplayAndTheModesOn) {
  gDebugMask |= KCOMMON;
  RunPower([] {
    PowersetPowerModeState(POWER_MP3Dec, 1);
    ShowClockHz();
    NU_Sleep(100);  // the report on the wire
  });
  std::vector<std::string> lines;
  for (const auto& l : Uart0Lines()) lines.push_back(l.text);
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  const char* const kExpected[] = {
      "PLLA CLK   =  216.0      MHz",
      "PLLB CLK   =   27.0      MHz ",  // off, its fields at 0
      "ARM CLK    =   54.0      MHz",
      "DSP CLK    =   72.0      MHz",
      "SDRAM CLK  =  216.0      MHz",
      "AXL CLK    =   72.0      MHz",
      "SD CLK     =   54.0      MHz",   // PLL A / 1 / 4
      "VENC CLK   =   27.0      MHz",   // PLL A / 8
      "PLLB : 0x1000",
      "MOD0 : 0x1e67",
      "DIV0 : 0x3",
      "SEL2 : 0x0",
      "[PM] LCD_state = SYSTEM_LCD_OFF",
      "[PM] MUSIC_state = SYSTEM_MUSIC_OFF",
      "[PM] TVOUT_state = SYSTEM_TVOUT_OFF",
      "PowerMode name : MP3 Decoding, on :  1",
      "RGBMAT bit in VDPRO register is 0  ",
  };
  for (const char* line : kExpected) EXPECT_TRUE(has(line)) << line;
}

}  // namespace
