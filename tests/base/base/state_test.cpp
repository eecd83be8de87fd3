// The UI state record and its policies: the bounded history with its ticks, what each policy
// records, the music clock bypass, and the modem-side screen hand-over with every message, key
// and event it produces, including states that come repeated or out of order.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DBGUTL/debug.h"
#include "MsgRouter/src/CommMgr/cp_screen_policy.h"
#include "Policy/engine_policy.h"
#include "Policy/music_disp_policy.h"
#include "Policy/ui_policy.h"
#include "base/key.h"
#include "base/platform.h"
#include "base/state.h"
#include "drivers/GIO/gio.h"
#include "drivers/lcd/lcdc_task.h"
#include "MsgRouter/inc/msgrouter.h"
#include "support/modem_link.h"
#include "drivers/power/power_manager.h"
#include "drivers/power/sleep_manager.h"
#include "Startup/startup.h"
#include "support/firmware_fixture.h"
#include "tests/platform/dm340/chip_fixture.h"

namespace {

using testsupport::Panics;

constexpr UINT32 CLKC_BYP = 0x30894;

class StateTest : public testsupport::FirmwareTest {
 protected:
  void SetUp() override {
    chip.attach();
    managers_started_ = false;
  }
  void StartInTask() override {
    // The services the modem-side screen steers, once per machine, as start-up leaves them:
    // the power modes registered, the sleep task's exceptions registered and off.
    if (!managers_started_) {
      SystemMemory_Init();
      ThePlatform.Create();
      delete CPowerManager::_instance;
      CPowerManager::_instance = nullptr;
      InitPowerMode();
      delete CSleepManager::_instance;
      CSleepManager::_instance = nullptr;
      CSleepManager::getInstance()->registerException("SERIAL", false);
      managers_started_ = true;
    }
    TheKey.Create();
    TheKey.Clear();
    TheState.history.clear();
    TheState.tick.clear();
    TheState.m_lPolicy.clear();
    TheUiState.m_UIState = SYSTEM_IDLE;
    TheEngineState.m_EngineState = ENGINE_IDLE;
    CMusicDispPolicy* music = CMusicDispPolicy::getInstance();
    music->m_LCDState = SYSTEM_LCD_OFF;
    music->m_MusicState = SYSTEM_MUSIC_OFF;
    music->m_TVState = SYSTEM_TVOUT_OFF;
    TheState.Init();
    testsupport::TheModemLink().Start();
    for (Tasks t : {T_TOUCHKEY, T_SLEEP}) {
      // As the task table creates them with their tasks.
      NU_EVENT_GROUP& g = ThePlatform.GetSysInfoPtr(t)->evGrp;
      NU_Delete_Event_Group(&g);  // a case before this one in the same machine made it
      std::memset(&g, 0, sizeof g);
      ASSERT_EQ(NU_Create_Event_Group(&g, const_cast<CHAR*>("T_EV")), NU_SUCCESS);
    }
    // "LCDCQ" as the LCD control task makes it when it starts.
    static UNSIGNED lcdcq[100];
    NU_Delete_Queue(LCDC_GetQueue());  // a case before this one in the same machine made it
    std::memset(LCDC_GetQueue(), 0, sizeof(NU_QUEUE));
    ASSERT_EQ(NU_Create_Queue(LCDC_GetQueue(), const_cast<CHAR*>("LCDCQ"), lcdcq, 100,
                              NU_VARIABLE_SIZE, 6, NU_FIFO),
              NU_SUCCESS);
  }
  void TearDown() override {
    FirmwareTest::TearDown();
    chip.detach();
  }

  CCPScreenPolicy& Screen() { return *dynamic_cast<CCPScreenPolicy*>(TheState.m_lPolicy.back()); }
  void Report(std::initializer_list<UI_STATE> states) {
    for (UI_STATE s : states) TheState = s;
  }
  UNSIGNED Events(Tasks t) {
    const UNSIGNED e = ThePlatform.GetSysInfoPtr(t)->evGrp.ev_current_events;
    ThePlatform.GetSysInfoPtr(t)->evGrp.ev_current_events = 0;
    return e;
  }
  // The modem-side screen's own replies (main category 0x400); the power modes report
  // themselves too, in category 1.
  std::vector<std::pair<UINT32, UINT8>> Sent() {
    std::vector<std::pair<UINT32, UINT8>> out;
    for (const auto& m : testsupport::TheModemLink().Sent()) {
      if (m.main == 0x400) out.emplace_back(m.main, m.sub);
    }
    testsupport::TheModemLink().Clear();
    return out;
  }
  // The stream power mode and the "SERIAL" sleep exception, as "power on, serial off".
  std::string Holds() {
    const bool power = CPowerManager::getInstance()->getCurrentModeState(POWER_STREAM);
    const bool serial = CSleepManager::getInstance()->sleepException["SERIAL"];
    return std::string("power ") + (power ? "on" : "off") + ", serial " + (serial ? "on" : "off");
  }
  bool Key(const char* key) {
    bool v = false;
    EXPECT_TRUE(TheKey.QueryBinaryValue(key, v)) << key;
    return v;
  }

  // The kernel's clock drives the models (the PLLs lock in simulated time); no interrupt
  // reaches the processor.
  dm340_test::FakeLines lines;
  dm340::Chip chip{sim::events(), lines};
  bool managers_started_ = false;
};

// A policy that counts what it is asked.
struct CountingPolicy : CPolicyBase {
  bool CheckException(UI_STATE s, bool) override {
    seen.push_back(s);
    return true;
  }
  void Execute(UI_STATE, void*) override { ++executed; }
  std::vector<UI_STATE> seen;
  int executed = 0;
};

TEST_F(StateTest, InitRecordsIdleAndInstallsThePoliciesInOrder) {
  Run([&] {
    EXPECT_EQ(TheState.GetCurrent(), SYSTEM_IDLE);
    EXPECT_EQ(TheState.GetHistory().size(), 1u);
    ASSERT_EQ(TheState.m_lPolicy.size(), 4u);
    auto it = TheState.m_lPolicy.begin();
    EXPECT_EQ(*it++, &TheUiState);
    EXPECT_EQ(*it++, &TheEngineState);
    EXPECT_EQ(*it++, CMusicDispPolicy::getInstance());
    EXPECT_NE(dynamic_cast<CCPScreenPolicy*>(*it), nullptr);
  });
}

TEST_F(StateTest, ReportingTheCurrentStateAgainChangesNothing) {
  Run([&] {
    CountingPolicy counter;
    TheState.AddPolicy(&counter);
    TheState = UI_MAIN_MENU;
    TheState = UI_MAIN_MENU;
    EXPECT_EQ(TheState.GetHistory().size(), 2u);
    EXPECT_EQ(counter.seen, std::vector<UI_STATE>{UI_MAIN_MENU});
    EXPECT_EQ(counter.executed, 1);
    TheState.m_lPolicy.remove(&counter);
  });
}

TEST_F(StateTest, PoliciesRunWhileTheOldStateIsStillCurrent) {
  Run([&] {
    struct Peek : CPolicyBase {
      bool CheckException(UI_STATE, bool) override {
        current_then = TheState.GetHistory().back();
        return false;
      }
      void Execute(UI_STATE, void*) override {}
      UI_STATE current_then = UI_MAIN_MENU;
    } peek;
    TheState.AddPolicy(&peek);
    TheState = UI_ALBUM_START;
    EXPECT_EQ(peek.current_then, SYSTEM_IDLE);
    TheState.m_lPolicy.remove(&peek);
  });
}

TEST_F(StateTest, TheHistoryKeepsTheLast290StatesWithTheirTicks) {
  Run([&] {
    for (int i = 0; i < 300; ++i) {
      NU_Sleep(1);
      TheState = (i % 2 == 0) ? UI_MUSIC_START : UI_MUSIC_END;
    }
    const auto& history = TheState.GetHistory();
    const auto& ticks = TheState.GetTick();
    ASSERT_EQ(history.size(), 290u);
    ASSERT_EQ(ticks.size(), 290u);
    // Changes 10..299 survive; change i happened at tick start + i + 1.
    const UNSIGNED last = ticks.back();
    for (size_t k = 0; k < 290; ++k) {
      const int i = static_cast<int>(k) + 10;
      EXPECT_EQ(history[k], (i % 2 == 0) ? UI_MUSIC_START : UI_MUSIC_END) << k;
      EXPECT_EQ(ticks[k], last - (299 - static_cast<UNSIGNED>(i))) << k;
    }
  });
}

TEST_F(StateTest, StateNamesAreTheEnumeratorsOwn) {
  Run([&] {
    struct Case { int state; const char* name; };
    const Case kCases[] = {
        {0, "UI_MAIN_MENU_START"}, {10, "UI_CAMCORDER_START"}, {26, "ENGINE_VT_CAMERA_START"},
        {33, "SYSTEM_IDLE"}, {44, "SYSTEM_CP_SCREEN_PRE_ON"}, {47, "SYSTEM_STREAM_SLEEP_END"},
        {48, "???"}, {255, "???"},
    };
    for (const Case& c : kCases) {
      EXPECT_EQ(State::CState::GetStateName(static_cast<UI_STATE>(c.state)), c.name);
    }
  });
}

TEST_F(StateTest, TheUiAndEnginePoliciesRememberTheirKindOfState) {
  Run([&] {
    for (int s = 0; s < UI_STATE_COUNT; ++s) {
      SCOPED_TRACE(State::CState::GetStateName(static_cast<UI_STATE>(s)));
      TheUiState.m_UIState = SYSTEM_IDLE;
      TheEngineState.m_EngineState = SYSTEM_IDLE;
      EXPECT_TRUE(TheUiState.CheckException(static_cast<UI_STATE>(s), true));
      EXPECT_TRUE(TheEngineState.CheckException(static_cast<UI_STATE>(s), true));
      const bool ui = s == UI_MAIN_MENU || (s <= UI_TUTORIAL_START && s % 2 == 0 &&
                                            s != UI_CAMCORDER_START);
      const bool engine = (s >= ENGINE_IDLE && s <= ENGINE_TV && s != ENGINE_VT_CAMERA_START);
      EXPECT_EQ(TheUiState.GetCurrentUI(), ui ? s : SYSTEM_IDLE);
      EXPECT_EQ(TheEngineState.GetCurrentEngine(), engine ? s : SYSTEM_IDLE);
    }
  });
}

TEST_F(StateTest, MusicWithTheScreenDarkRunsTheArmFromTheBypassClock) {
  Run([&] {
    CMusicDispPolicy* music = CMusicDispPolicy::getInstance();
    REG16(CLKC_BYP) = 0x55;
    Report({SYSTEM_LCD_ON, SYSTEM_LCD_OFF});
    EXPECT_EQ(REG16(CLKC_BYP), 0x55);  // music off: the clock is not touched

    gDebugMask |= KCOMMON;
    TheState = SYSTEM_MUSIC_ON;  // LCD and TV-out off
    EXPECT_EQ(REG16(CLKC_BYP), 1);
    EXPECT_TRUE(HistoryHas("======>[ARM_BYPASS]"));
    TheState = SYSTEM_LCD_ON;
    EXPECT_EQ(REG16(CLKC_BYP), 0);
    EXPECT_TRUE(HistoryHas("======>[ARM_NOBYPASS]"));
    Report({SYSTEM_LCD_OFF, SYSTEM_TVOUT_ON});
    EXPECT_EQ(REG16(CLKC_BYP), 0);
    Report({SYSTEM_TVOUT_OFF});
    EXPECT_EQ(REG16(CLKC_BYP), 1);
    gDebugMask = DEFAULT_DEBUG_MASK;
    EXPECT_EQ(music->GetCurrentLCDState(), SYSTEM_LCD_OFF);
    EXPECT_EQ(music->GetCurrentTVOUTState(), SYSTEM_TVOUT_OFF);
    EXPECT_EQ(music->GetCurrentMusicState(), SYSTEM_MUSIC_ON);
  });
}

TEST_F(StateTest, TheModemSideScreenCycleHandsTheDisplayOverAndBack) {
  Run([&] {
    DM320_GIO_SetMode(33, eDM320_GIO_MODE_GENERAL_OUTPUT);
    DM320_GIO_BitSet(33);

    TheState = SYSTEM_CP_SCREEN_PRE_ON;
    EXPECT_EQ(DM320_GIO_BitRead(33), 0);
    EXPECT_TRUE(Key("STREAM"));
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(Screen().m_bAPLCD);

    TheState = SYSTEM_CP_SCREEN_ON;
    EXPECT_EQ(Holds(), "power on, serial on");
    EXPECT_EQ(Sent(), (std::vector<std::pair<UINT32, UINT8>>{{0x400, 1}}));
    EXPECT_TRUE(Key("SEND_TOUCH_KEY"));
    EXPECT_EQ(TheKey.GetDWORD("DATA_LOCK_KEY"), 1u);
    EXPECT_EQ(Events(T_TOUCHKEY), 0x01000000u);

    TheState = SYSTEM_STREAM_SLEEP_START;
    EXPECT_EQ(Holds(), "power on, serial off");
    EXPECT_EQ(Events(T_SLEEP), 0x8u);

    TheState = SYSTEM_STREAM_SLEEP_END;
    EXPECT_EQ(Holds(), "power on, serial on");
    EXPECT_TRUE(Sent().empty());

    TheState = SYSTEM_CP_SCREEN_OFF;
    EXPECT_EQ(Holds(), "power off, serial off");
    EXPECT_FALSE(Key("SEND_TOUCH_KEY"));
    EXPECT_EQ(TheKey.GetDWORD("DATA_LOCK_KEY"), 0u);
    EXPECT_EQ(Events(T_TOUCHKEY), 0x02000000u);
    EXPECT_EQ(Sent(), (std::vector<std::pair<UINT32, UINT8>>{{0x400, 2}}));

    TheState = SYSTEM_AP_SCREEN;
    UNSIGNED message[6] = {};
    UNSIGNED size = 0;
    ASSERT_EQ(NU_Receive_From_Queue(LCDC_GetQueue(), message, 6, &size, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(message[0], LCD_INIT);
    EXPECT_EQ(Sent(), (std::vector<std::pair<UINT32, UINT8>>{{0x400, 5}}));
    EXPECT_FALSE(Key("STREAM"));
    EXPECT_EQ(Holds(), "power off, serial off");
    EXPECT_EQ(Screen().m_State, SYSTEM_AP_SCREEN);

    // And round again: the cycle can repeat.
    Report({SYSTEM_CP_SCREEN_PRE_ON, SYSTEM_CP_SCREEN_ON});
    EXPECT_EQ(Screen().m_State, SYSTEM_CP_SCREEN_ON);
    EXPECT_TRUE(Screen().m_bStart);
  });
}

TEST_F(StateTest, StreamSleepMayEndWithTheScreenItself) {
  Run([&] {
    Report({SYSTEM_CP_SCREEN_PRE_ON, SYSTEM_CP_SCREEN_ON, SYSTEM_STREAM_SLEEP_START,
            SYSTEM_CP_SCREEN_OFF});
    EXPECT_EQ(Screen().m_State, SYSTEM_CP_SCREEN_OFF);
    EXPECT_TRUE(Screen().m_bSleep);
    EXPECT_FALSE(Screen().m_bStart);
  });
}

TEST_F(StateTest, ARepeatedOrOutOfOrderScreenStateIsLoggedAndRefused) {
  Run([&] {
    struct Case {
      const char* name;
      std::vector<UI_STATE> before;  // accepted
      UI_STATE wrong;
    };
    const Case kCases[] = {
        {"screen on without a pre-start", {}, SYSTEM_CP_SCREEN_ON},
        {"screen off before it started", {}, SYSTEM_CP_SCREEN_OFF},
        {"application screen before any hand-over", {}, SYSTEM_AP_SCREEN},
        {"stream sleep before the screen runs", {SYSTEM_CP_SCREEN_PRE_ON}, SYSTEM_STREAM_SLEEP_START},
        {"sleep end without a sleep", {SYSTEM_CP_SCREEN_PRE_ON, SYSTEM_CP_SCREEN_ON},
         SYSTEM_STREAM_SLEEP_END},
        {"pre-start while the screen runs", {SYSTEM_CP_SCREEN_PRE_ON, SYSTEM_CP_SCREEN_ON},
         SYSTEM_CP_SCREEN_PRE_ON},
        // The same state again, with another report in between so the record passes it on.
        {"screen on repeated", {SYSTEM_CP_SCREEN_PRE_ON, SYSTEM_CP_SCREEN_ON, SYSTEM_LCD_OFF},
         SYSTEM_CP_SCREEN_ON},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      StartInTask();
      for (UI_STATE s : c.before) TheState = s;
      const CCPScreenPolicy kept = Screen();
      const std::string held = Holds();
      Sent();
      Events(T_TOUCHKEY);
      TheKey.SetDWORDValue("DATA_LOCK_KEY", 7);

      EXPECT_FALSE(Panics([&] { TheState = c.wrong; }));
      EXPECT_TRUE(HistoryHas("[STREAM] m_State=" + std::to_string(kept.m_State)));
      EXPECT_EQ(Screen().m_State, kept.m_State);
      EXPECT_EQ(Screen().m_bStart, kept.m_bStart);
      EXPECT_EQ(Screen().m_bSleep, kept.m_bSleep);
      EXPECT_EQ(Screen().m_bAPLCD, kept.m_bAPLCD);
      EXPECT_TRUE(Sent().empty());
      EXPECT_EQ(Holds(), held);
      EXPECT_EQ(Events(T_TOUCHKEY), 0u);
      EXPECT_EQ(TheKey.GetDWORD("DATA_LOCK_KEY"), 7u);
    }
  });
}

TEST_F(StateTest, OnlyTheScreenStatesConcernTheScreenPolicy) {
  Run([&] {
    CCPScreenPolicy& screen = Screen();
    for (int s = 0; s < SYSTEM_CP_SCREEN_ON; ++s) {
      EXPECT_FALSE(screen.CheckException(static_cast<UI_STATE>(s), true));
    }
    EXPECT_FALSE(HistoryHas("[STREAM]"));
  });
}

}  // namespace
