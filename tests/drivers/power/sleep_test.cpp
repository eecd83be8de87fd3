// The sleep handshake: when nothing kept the phone busy for a check period and no sleep
// exception is held, the sleep task asks the modem side; with its consent the chip powers down
// with the SDRAM in self-refresh, a key wakes it, and the pins, the interrupt enables and the
// clocks come back as they were. Without consent, or with a consent that came too late, the
// phone stays awake.

#include "drivers/power/sleep_task.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Settings/sys_time.h"
#include "base/SysUtil/us_timer.h"
#include "base/gc_engine.h"
#include "base/platform.h"
#include "base/state.h"
#include "base/system_label.h"
#include "drivers/power/sleep_manager.h"
#include "Apps/Camera/inc/CameraGlobals.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "VOZarod/PcmPlayer/pcm_player.h"
#include "VOZarod/src/movie_engine.h"
#include "MsgRouter/inc/msgrouter.h"
#include "support/modem_link.h"
#include "tests/base/board_fixture.h"
#include "tests/base/modem_router.h"
#include "Startup/startup.h"

namespace {

using boot_test::BoardTest;

constexpr UINT32 GIO_DIR0 = 0x30580;
constexpr UINT32 GIO_BITSET0 = 0x3058C;
constexpr UINT32 GIO_BITCLR0 = 0x30592;
constexpr UINT32 GIO_IRQPORT = 0x30598;
constexpr UINT32 GIO_FSEL0 = 0x305A4;
constexpr UINT32 CLKC_MOD0 = 0x30898;
constexpr UINT32 CLKC_BYP = 0x30894;
constexpr UINT32 CLKC_LPCTL1 = 0x308A0;
constexpr UINT32 UART_LCR0 = 0x3030A;
constexpr UINT32 UART_LCR1 = 0x3038A;

// The modem link's interrupt, as these tests wire it.
constexpr INT kLinkSource = 10;
constexpr INT kOkKeySource = 22;  // GIO 2

constexpr sim::Nanos kMs = sim::kMilli;

// The modem side at the far end of the link. It notices each sleep request {2, 1} among the
// messages sent (it looks every millisecond, as a device would, so no task of the phone runs
// for it) and answers the n-th after answer_after[n] through the link's interrupt, or never.
class FakeModem {
 public:
  std::vector<sim::Nanos> answer_after;
  std::vector<UNSIGNED> request_ticks;  // the phone's tick when each request was seen

  void Start(dm340::Chip* chip) {
    chip_ = chip;
    Poll();
  }

 private:
  void Poll() {
    size_t requests = 0;
    for (const auto& m : testsupport::TheModemLink().Sent()) {
      if (m.main == 2 && m.sub == 1 && m.payload.empty()) ++requests;
    }
    while (request_ticks.size() < requests) {
      const size_t n = request_ticks.size();
      request_ticks.push_back(static_cast<UNSIGNED>(TMD_System_Clock));
      if (n < answer_after.size()) {
        sim::events().schedule_at(sim::events().now() + answer_after[n],
                                  [this] { chip_->intc.pulse(kLinkSource); });
      }
    }
    sim::events().schedule_at(sim::events().now() + kMs, [this] { Poll(); });
  }

  dm340::Chip* chip_ = nullptr;
};

FakeModem* g_modem = nullptr;

// The link's interrupt hands the modem side's message to the test router.
VOID LinkLisr(INT) { modem_test::Deliver(modem_test::SleepResponse()); }

// What the chip looked like when it stopped.
struct AtSleep {
  bool seen = false;
  UINT16 eint[3];
  UINT16 dir[3];
  UINT16 fsel[5];
  bool gio5, gio6, gio33, gio37;
  bool sdram_self_refresh, sdram_powered_down;
  UINT16 mod0, mod1, byp, lpctl1;
};

class SleepTest : public BoardTest {
 public:
  using BoardTest::Spawn;  // for the cases' set-up

 protected:
  void SetUp() override {
    BoardTest::SetUp();
    InstallHooks();  // the sleep asks the camera and the short sounds through them
    Forget();
  }
  void TearDown() override {
    BoardTest::TearDown();
    g_modem = nullptr;
  }

  static void Forget() {
    delete CSleepManager::_instance;
    CSleepManager::_instance = nullptr;
    gPowerStatus = 0;
    gCameraSleepStatus = 0;
    gCnt = 0;  // as if a short sound were being sent
  }

  // The board as start-up leaves it for the sleep task: the tables, the lines of the board
  // (keys, the modem side's wake-up line and the cable detect as interrupt inputs, the
  // two-wire bus idle high, the modem side's emergency line and the backlight line high, the
  // audio pins on their alternate function), the tick, the debug UART, the link's and the OK
  // key's interrupts enabled. Then the sleep task, and `body`.
  void RunSleep(FakeModem& modem, std::function<void()> body, sim::Nanos limit = 60 * sim::kSecond) {
    g_modem = &modem;
    RunBoardTask([] { OpenDebugPort(); },
                 [this, &modem, body] {
                   TheGCEngine.Create();
                   testsupport::PagedMemoryUp();  // the task's stack and control block
                   TheSystemLabel.m_mSLC.clear();
                   TheSystemLabel.Init();
                   ThePlatform.Create();
                   testsupport::TheModemLink().Start();
                   TheState.GetHistory().clear();
                   TheState.GetTick().clear();
                   TheState.m_lPolicy.clear();
                   TheState.Init();
                   REG16(GIO_DIR0) = 0xC395;
                   REG16(GIO_DIR0 + 2) = 0;
                   REG16(GIO_DIR0 + 4) = 0;
                   REG16(GIO_IRQPORT) = 0x0185;
                   REG16(GIO_BITSET0) = 0x0060;
                   REG16(GIO_BITSET0 + 2) = 0x0400;  // GIO 26, the SD bus control
                   REG16(GIO_BITSET0 + 4) = 0x0022;  // GIO 37 and GIO 33
                   REG16(GIO_FSEL0) = 0x1500;
                   VOID (*old)(INT);
                   NU_Register_LISR(kLinkSource, LinkLisr, &old);
                   NU_Register_LISR(kOkKeySource, [](INT) {}, &old);
                   REG16(INTC_EINT0) |= 1 << kLinkSource;
                   REG16(INTC_EINT0 + 2) |= 1 << (kOkKeySource - 16);
                   modem.Start(&Chip());
                   sleep_created_ = NU_Retrieve_Clock();
                   ThePlatform.CreateTask(T_SLEEP, 1);
                   NU_Sleep(1);  // the sleep task registers its exceptions
                   body();
                 },
                 10, limit);
  }

  // Snapshots the chip when it stops and presses the OK key `press_after` later.
  void WatchTheStop(AtSleep* at, sim::Nanos press_after) {
    dm340::Chip& chip = Chip();
    chip.clkc.on_low_power([&chip, at, press_after] {
      at->seen = true;
      for (int i = 0; i < 3; ++i) {
        at->eint[i] = chip.intc.read16(INTC_EINT0 + 2 * i);
        at->dir[i] = chip.gpio.read16(GIO_DIR0 + 2 * i);
      }
      for (int i = 0; i < 5; ++i) at->fsel[i] = chip.gpio.read16(GIO_FSEL0 + 2 * i);
      at->gio5 = chip.gpio.level(5);
      at->gio6 = chip.gpio.level(6);
      at->gio33 = chip.gpio.latch(33);
      at->gio37 = chip.gpio.latch(37);
      at->sdram_self_refresh = chip.sdrc.in_self_refresh();
      at->sdram_powered_down = chip.sdrc.powered_down();
      at->mod0 = chip.clkc.read16(CLKC_MOD0);
      at->mod1 = chip.clkc.read16(CLKC_MOD0 + 2);
      at->byp = chip.clkc.read16(CLKC_BYP);
      at->lpctl1 = chip.clkc.read16(CLKC_LPCTL1);
      const sim::Nanos now = sim::events().now();
      sim::events().schedule_at(now + press_after, [&chip] { chip.gpio.drive_input(2, false); });
      sim::events().schedule_at(now + press_after + 20 * kMs,
                                [&chip] { chip.gpio.drive_input(2, true); });
    });
  }

  // The UI states reported since start-up, in order (start-up's own first state left out).
  static std::vector<UI_STATE> ReportedStates() {
    const auto& h = TheState.GetHistory();
    return h.empty() ? std::vector<UI_STATE>{} : std::vector<UI_STATE>(h.begin() + 1, h.end());
  }

  // When the sleep task was created: its check timer counts from there.
  UNSIGNED sleep_created_ = 0;

  size_t LineIndex(const std::string& start) const {
    const auto& lines = Uart0Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].text.rfind(start, 0) == 0) return i;
    }
    return lines.size();
  }
  size_t LineCount(const std::string& start) const {
    size_t n = 0;
    for (const auto& l : Uart0Lines()) n += l.text.rfind(start, 0) == 0;
    return n;
  }
};

TEST_F(SleepTest, WithTheModemSidesConsentTheChipSleepsUntilAKey) {
  gDebugMask |= KCOMMON;
  FakeModem modem;
  modem.answer_after = {30 * kMs};
  gPowerStatus = 1;
  AtSleep at;
  WatchTheStop(&at, 500 * kMs);
  sim::Nanos woke_at = 0;
  Chip().clkc.on_wake_up([&] { woke_at = sim::events().now(); });

  struct Registers {
    UINT16 eint[3], dir[3], fsel[5], mod[3], bitset[3], byp, lcr0, lcr1;
  };
  auto read = [] {
    Registers r{};
    for (int i = 0; i < 3; ++i) {
      r.eint[i] = REG16(INTC_EINT0 + 2 * i);
      r.dir[i] = REG16(GIO_DIR0 + 2 * i);
      r.mod[i] = REG16(CLKC_MOD0 + 2 * i);
      r.bitset[i] = REG16(GIO_BITSET0 + 2 * i);
    }
    for (int i = 0; i < 5; ++i) r.fsel[i] = REG16(GIO_FSEL0 + 2 * i);
    r.byp = REG16(CLKC_BYP);
    r.lcr0 = REG16(UART_LCR0);
    r.lcr1 = REG16(UART_LCR1);
    return r;
  };
  Registers before{}, after{};
  UNSIGNED started = 0;
  OPTION priority_after = 0;
  UNSIGNED slice_after = 0;

  RunSleep(modem, [&] {
    started = sleep_created_;
    before = read();
    // The first check finds the tasks of start-up at work; the second asks at 10000, the
    // modem side agrees 30 ms later, the key comes 500 ms into the sleep.
    NU_Sleep(12000);
    after = read();
    NU_TASK* sleeper = GetSysInfoPtr(T_SLEEP)->pTask;
    priority_after = sleeper->tc_priority;
    slice_after = sleeper->tc_time_slice;
  });

  // The request, after the check period, once.
  ASSERT_EQ(modem.request_ticks.size(), 1u);
  EXPECT_GE(modem.request_ticks[0], started + 10000);
  EXPECT_LE(modem.request_ticks[0], started + 10001);
  const auto& sent = testsupport::TheModemLink().Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].main, 2u);
  EXPECT_EQ(sent[0].sub, 1u);

  // Asleep: nothing enabled, the sleep pin state, the SDRAM in self-refresh, clocks from the
  // reference, the keys and the modem side's lines as wake-up sources.
  ASSERT_TRUE(at.seen);
  EXPECT_EQ(Chip().clkc.low_power_entries(), 1u);
  EXPECT_EQ(at.eint[0] | at.eint[1] | at.eint[2], 0);
  EXPECT_EQ(at.dir[0], 0x0195);
  EXPECT_EQ(at.dir[1], 0);
  EXPECT_EQ(at.dir[2], 0);
  for (UINT16 f : at.fsel) EXPECT_EQ(f, 0);
  EXPECT_TRUE(at.gio5 && at.gio6) << "the two-wire bus rests high";
  EXPECT_FALSE(at.gio33);
  EXPECT_FALSE(at.gio37) << "the modem side sees this processor down";
  EXPECT_TRUE(at.sdram_self_refresh);
  EXPECT_TRUE(at.sdram_powered_down);
  EXPECT_EQ(at.mod0 & 0x0300, 0) << "SDRAM controller and EMIF2 clocks off";
  EXPECT_EQ(at.mod1 & 0x0018, 0) << "OSD and video encoder clocks off";
  EXPECT_EQ(at.byp, 0x1011);
  EXPECT_EQ(at.lpctl1, 0x11);

  // Woken by the key, with everything as it was.
  EXPECT_GT(woke_at, 0u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after.eint[i], before.eint[i]);
    EXPECT_EQ(after.dir[i], before.dir[i]);
    EXPECT_EQ(after.mod[i], before.mod[i]);
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(after.fsel[i], before.fsel[i]);
  EXPECT_EQ(after.bitset[1] & 0x0400, 0x0400) << "GIO 26 driven again";
  EXPECT_EQ(after.bitset[2] & 0x0020, 0x0020) << "GIO 37: up again";
  EXPECT_EQ(after.bitset[2] & 0x0002, 0) << "GIO 33: the backlight stays off";
  EXPECT_EQ(after.byp, 0);
  EXPECT_EQ(after.lcr0 & 0x100, 0);
  EXPECT_EQ(after.lcr1, 0);
  EXPECT_TRUE(Chip().sdrc.serving());
  EXPECT_EQ(Chip().sdrc.refused_commands(), 0u);

  // Around it: the UI state, the camera, the short sounds, the OK key and the task's standing.
  EXPECT_EQ(ReportedStates(),
            (std::vector<UI_STATE>{SYSTEM_SLEEP_START, ENGINE_IDLE, SYSTEM_SLEEP_END}))
      << "the camera is powered off in between";
  EXPECT_EQ(gCameraSleepStatus, 1);
  EXPECT_TRUE(TheSuperPage.Camera.bCamStopOpp);
  EXPECT_EQ(gCnt, -1) << "the short sound is stopped after the wake-up";
  EXPECT_TRUE(isActivatedOKkey);
  EXPECT_EQ(priority_after, 100);
  EXPECT_EQ(slice_after, 10u);

  const size_t request = LineIndex("==> Send Sleep_Request_IPC to CP");
  const size_t going = LineIndex("====> AP Going to Sleep!!  : ");
  const size_t before_line = LineIndex("Shortly before Sleeping  : ");
  const size_t after_line = LineIndex("Shortly after Sleeping  : ");
  const size_t wow = LineIndex("wow!!!");
  EXPECT_LT(request, going);
  EXPECT_LT(going, before_line);
  EXPECT_LT(before_line, after_line);
  EXPECT_LT(after_line, wow);
  EXPECT_LT(wow, Uart0Lines().size());
}

TEST_F(SleepTest, TheKeysAndTheModemSidesWakeUpLineWakeTheChip) {
  struct Case {
    const char* name;
    unsigned line;  // pulled low 200 ms into the sleep
    bool wakes;     // else the modem side's wake-up line does, a second in
  };
  const Case kCases[] = {
      {"the modem side's wake-up line (GIO 0)", 0, true},
      {"the OK key (GIO 2)", 2, true},
      {"the camera key (GIO 8)", 8, true},
      {"the DVB-H receiver's line (GIO 9), no interrupt source", 9, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    Forget();
    FakeModem modem;
    modem.answer_after = {30 * kMs};
    sim::Nanos slept_at = 0, woke_at = 0;
    dm340::Chip& chip = Chip();
    const unsigned line = c.line;
    chip.clkc.on_low_power([&chip, &slept_at, line] {
      slept_at = sim::events().now();
      sim::events().schedule_at(slept_at + 200 * kMs, [&chip, line] {
        chip.gpio.drive_input(line, false, 1);
      });
      // The modem side wakes the phone a second later whatever happened.
      sim::events().schedule_at(slept_at + sim::kSecond,
                                [&chip] { chip.gpio.drive_input(0, false, 2); });
    });
    chip.clkc.on_wake_up([&] { woke_at = sim::events().now(); });
    RunSleep(modem, [&] {
      NU_Set_Events(&GetSysInfoPtr(T_SLEEP)->evGrp, EV_SLEEP_TEST, NU_OR);
      NU_Sleep(1000);
    });
    ASSERT_GT(slept_at, 0u);
    EXPECT_EQ(woke_at - slept_at, c.wakes ? 200 * kMs : sim::kSecond);
  }
}

// The tick stops while the chip sleeps; the wall clock does not. However long the sleep (within
// a timer period, across many of them, for hours), the time afterwards is the modem side's
// plus the time that really passed, to the second, and the timers lent to the measure are
// back as they were: the camera bus's free-running microsecond count runs again.
TEST_F(SleepTest, TheWallClockRunsThroughTheSleep) {
  constexpr time_t k20070304_050607 = 1172984767;
  const sim::Nanos kLengths[] = {500 * kMs, 200 * sim::kSecond, 2 * 3600 * sim::kSecond};
  for (const sim::Nanos length : kLengths) {
    SCOPED_TRACE(length / kMs);
    StartFresh();
    Forget();
    TheSystemTime = CSysTime();
    FakeModem modem;
    modem.answer_after = {30 * kMs};
    AtSleep at;
    WatchTheStop(&at, length);
    sim::Nanos set_at = 0, read_at = 0;
    time_t read = 0;
    UINT16 prescale = 0, divisor = 0, mode = 0;
    RunSleep(modem, [&] {
      usEnableTimer(US_TMR_2);
      modem_test::Deliver(modem_test::Time(2007, 3, 4, 5, 6, 7));
      set_at = sim::events().now();
      NU_Sleep(300);
      NU_Set_Events(&GetSysInfoPtr(T_SLEEP)->evGrp, EV_SLEEP_TEST, NU_OR);
      NU_Sleep(1000);
      read = TheSystemTime.getCurrentTime();
      read_at = sim::events().now();
      prescale = REG16(0x30000 + 2 * 0x80 + 0x4);
      divisor = REG16(0x30000 + 2 * 0x80 + 0x6);
      mode = REG16(0x30000 + 2 * 0x80);
    }, length + 60 * sim::kSecond);
    ASSERT_TRUE(at.seen);
    const time_t passed = static_cast<time_t>((read_at - set_at) / sim::kSecond);
    EXPECT_GE(read, k20070304_050607 + passed - 1);
    EXPECT_LE(read, k20070304_050607 + passed + 1);
    EXPECT_EQ(prescale, 26);
    EXPECT_EQ(divisor, 10000);
    EXPECT_EQ(mode & 0x3, 2) << "free-running again";
    EXPECT_TRUE(Chip().timers.running(2));
  }
}

TEST_F(SleepTest, AConsentThatCameTooLateIsNoConsentToTheNextRequest) {
  gDebugMask |= KCOMMON;
  FakeModem modem;
  modem.answer_after = {1100 * kMs};  // 100 ms after the handshake gave up; never again
  UNSIGNED started = 0;
  RunSleep(modem, [&] {
    started = sleep_created_;
    NU_Sleep(18000);
  });
  // Asked at 10000, gave up at 11000; asked again at 16000 and gave up at 17000, awake.
  ASSERT_EQ(modem.request_ticks.size(), 2u);
  EXPECT_LE(modem.request_ticks[1] - started, 16001u);
  EXPECT_EQ(Chip().clkc.low_power_entries(), 0u);
  EXPECT_EQ(LineCount("==> Did not receive ACK from CP. =>  Sleep Fail "), 2u);
  EXPECT_EQ(LineCount("====> AP Going to Sleep!!"), 0u);
  EXPECT_TRUE(ReportedStates().empty());
}

TEST_F(SleepTest, WhatKeepsThePhoneAwakeAndWhatAsksAtOnce) {
  struct Case {
    const char* name;
    std::function<void(SleepTest*)> setup;  // run by the test task at start
    std::vector<UNSIGNED> requests;         // ticks from the start, without an answer
    UNSIGNED until;
  };
  const Case kCases[] = {
      {"nothing holds it: the first check finds the tasks of start-up, the second asks",
       [](SleepTest*) {}, {10000}, 10500},
      {"the lit panel's exception", [](SleepTest*) {
         SleepsetExceptionState(const_cast<char*>("LCD_ON"), 1);
       }, {}, 10500},
      {"a file transfer announced by the modem side", [](SleepTest*) {
         modem_test::Deliver(modem_test::SleepControl(1));
       }, {}, 10500},
      {"a transfer that ended", [](SleepTest*) {
         modem_test::Deliver(modem_test::SleepControl(1));
         modem_test::Deliver(modem_test::SleepControl(0));
       }, {10000}, 10500},
      {"a task scheduled once in the period keeps it awake one period more", [](SleepTest* t) {
         t->Spawn("WORKER", 50, [] { NU_Sleep(7000); });
       }, {15000}, 15500},
      {"the touch pad's scan and the watchdog do not count", [](SleepTest* t) {
         GetSysInfoPtr(T_TOUCHKEY)->pTask = t->Spawn("T_TOUCHK", 5, [] {
           for (;;) NU_Sleep(25);
         });
         GetSysInfoPtr(T_WDT)->pTask = t->Spawn("T_WDT", 10, [] {
           for (;;) NU_Sleep(1000);
         });
       }, {10000}, 10500},
      {"the test bit asks at once, exceptions or not", [](SleepTest*) {
         SleepsetExceptionState(const_cast<char*>("LCD_ON"), 1);
         NU_Sleep(99);
         NU_Set_Events(&GetSysInfoPtr(T_SLEEP)->evGrp, EV_SLEEP_TEST, NU_OR);
       }, {100}, 10500},
      {"the re-check bit alone brings the check forward to 500 ticks", [](SleepTest*) {
         NU_Sleep(99);
         NU_Set_Events(&GetSysInfoPtr(T_SLEEP)->evGrp, EV_SLEEP_RECHECK, NU_OR);
       }, {5600}, 10500},
      {"a modem side that never answers: asked again 5000 ticks after giving up",
       [](SleepTest*) {}, {10000, 16000}, 16500},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    Forget();
    FakeModem modem;
    UNSIGNED started = 0;
    RunSleep(modem, [&] {
      started = sleep_created_;
      c.setup(this);
      NU_Sleep(c.until - (NU_Retrieve_Clock() - started));
    });
    std::vector<UNSIGNED> requests;
    for (UNSIGNED t : modem.request_ticks) requests.push_back(t - started);
    ASSERT_EQ(requests.size(), c.requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
      EXPECT_GE(requests[i], c.requests[i]);
      EXPECT_LE(requests[i], c.requests[i] + 1);
    }
    EXPECT_EQ(Chip().clkc.low_power_entries(), 0u);
  }
}

TEST_F(SleepTest, UnknownOrTwiceRegisteredExceptionsFailAssertions) {
  struct Case {
    const char* name;
    std::function<void()> mistake;
    const char* line;
  };
  const Case kCases[] = {
      {"an exception nobody registered",
       [] { SleepsetExceptionState(const_cast<char*>("CAMERA"), 1); },
       "Unregistered name : CAMERA"},
      {"registering one twice",
       [] { CSleepManager::getInstance()->registerException("LCD_ON", true); },
       "The name is registered already. LCD_ON"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    Forget();
    gDebugMask |= KCOMMON;
    FakeModem modem;
    RunSleep(modem, [&] {
      ThePanic.Create();
      Spawn("MISTAKE", 20, c.mistake);
      NU_Sleep(50);
      // The stopped task still holds "SleepM": read the map as it stands.
      const auto& exceptions = CSleepManager::getInstance()->sleepException;
      EXPECT_EQ(exceptions.size(), 6u);
      EXPECT_EQ(exceptions.count("CAMERA"), 0u);
      for (const auto& [name, on] : exceptions) EXPECT_FALSE(on) << name;
    });
    EXPECT_NE(Uart0Text().find(std::string(c.line) + "\r\n"), std::string::npos);
    EXPECT_NE(Uart0Text().find("ASSERT Error( File:"), std::string::npos);
  }
}

}  // namespace
