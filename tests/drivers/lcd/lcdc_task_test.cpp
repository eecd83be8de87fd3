// The LCD control task on a board with the panel and the backlight pump, in `fast` time: the
// inactivity timer that dims the panel and then switches it off, the backlight exceptions
// that hold it lit, holds of the touch keys, the battery rule, and the panel state reported
// to the modem side.

#include "drivers/lcd/lcdc_task.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/gc_engine.h"
#include "base/key.h"
#include "base/platform.h"
#include "base/state.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/lcd/lcd.h"
#include "MsgRouter/inc/msgrouter.h"
#include "support/modem_link.h"
#include "drivers/power/sleep_manager.h"
#include "drivers/TouchKey/tkey.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "tests/drivers/lcd/panel_fixture.h"

namespace {

struct Change {
  UINT16 state;
  UNSIGNED tick;
};

template <typename T>
std::vector<T> Sorted(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class LcdcTaskTest : public display_test::PanelTest {
 protected:
  // Boots the board with the services the task stands on, starts "T_LCDC" from the platform's
  // table as start-up does, and runs `body` once the task has put the panel to standby.
  void RunWithTask(std::function<void()> body, UINT32 ap_active = 1,
                   UINT32 normal = 15000, UINT32 dimmed = 15000) {
    RunPanelTask(
        "TEST",
        [body = std::move(body)] {
          NU_Sleep(1000);
          body();
        },
        [ap_active, normal, dimmed] {
          TheGCEngine.Create();
          testsupport::PagedMemoryUp();  // the task's stack and control block
          ThePlatform.Create();
          TheKey.Create();
          TheKey.Clear();
          TheKey.SetDWORDValue("DATA_AP_ACTIVE", ap_active);
          TheState.history.clear();
          TheState.tick.clear();
          TheState.m_lPolicy.clear();
          TheState.Init();
          CBacklightManager::_instance = nullptr;
          testsupport::TheModemLink().Start();
          CSleepManager::_instance = nullptr;  // as the sleep task leaves it at its start
          CSleepManager::getInstance()->registerException("LCD_ON", false);
          isLedOn = 0;
          setBacklightTime(normal, dimmed);
          NU_EVENT_GROUP& keys = ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp;
          NU_Create_Event_Group(&keys, const_cast<CHAR*>("T_TOUCHKEY"));
          ThePlatform.CreateTask(T_LCDC, 1);
        },
        10, 400 * sim::kSecond);
  }

  // Lets `ticks` pass, noting each change of the panel state with its tick.
  void Watch(UNSIGNED ticks) {
    const UNSIGNED end = NU_Retrieve_Clock() + ticks;
    while (NU_Retrieve_Clock() < end) {
      const UINT16 now = Is_lcd_stats();
      if (changes_.empty() || changes_.back().state != now) {
        changes_.push_back({now, NU_Retrieve_Clock()});
      }
      NU_Sleep(5);
    }
  }
  const std::vector<Change>& Changes() const { return changes_; }

  // The panel states reported to the modem side: {1, 7, 0 on / 1 dimmed / 2 off}.
  static std::vector<int> Reports() {
    std::vector<int> r;
    for (const auto& m : testsupport::TheModemLink().Sent()) {
      if (m.main == 1 && m.sub == 7 && m.payload.size() == 1) r.push_back(m.payload[0]);
    }
    return r;
  }

  // A modem-side report as the router hands it on: a five-word record with a one-byte payload.
  static void Deliver(UINT32 main, UINT8 sub, UINT8 value) {
    auto* payload = static_cast<UINT8*>(std::malloc(1));
    *payload = value;
    PublishMessage m;
    m.mainEvent = main;
    m.subEvent = sub;
    m.data = PTR_TO_U32(payload);
    m.size = 1;
    NU_Send_To_Queue(LCDC_GetQueue(), &m, 5, NU_SUSPEND);
  }

  static UNSIGNED TouchKeyEvents() {
    UNSIGNED events = 0;
    NU_Retrieve_Events(&ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp, 0xFFFFFFFF, NU_OR_CONSUME,
                       &events, NU_NO_SUSPEND);
    return events;
  }

 private:
  std::vector<Change> changes_;
};

TEST_F(LcdcTaskTest, AtStartThePanelGoesToStandbyAndTheTaskFollowsTheModemSidesReports) {
  RunWithTask([] {});
  EXPECT_EQ(Lcd().state(), board::LcdController::State::kStandby);
  EXPECT_TRUE(Is_lcd_off());
  EXPECT_TRUE(Reports().empty());
  const std::vector<std::pair<UINT32, UINT8>> expected = {
      {0x20000000, 1}, {1, 3}, {1, 2}, {1, 13}, {1, 12}, {16, 12}, {8, 2}, {8, 6}};
  std::vector<std::pair<UINT32, UINT8>> got;
  for (const auto& s : testsupport::ModemLink::Subscriptions()) {
    EXPECT_EQ(s.queue, LCDC_GetQueue());
    got.push_back({s.main, s.sub});
  }
  // The agent keeps whole families apart from single categories, not the order across them.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, Sorted(expected));
  for (const char* name : {"VIDEO_PLAYING", "CAMERA_PREVIEW", "SERIAL", "STREAM", "DVB_H",
                           "TV_OUT", "ALBUM", "UI_Camera!", "UI_Documents"}) {
    EXPECT_EQ(CBacklightManager::getInstance()->backlightException.count(name), 1u) << name;
  }
}

// With no input after a wake-up the panel dims after the normal time and goes off after the
// dimmed time; the modem side hears on, dimmed, off.
TEST_F(LcdcTaskTest, WithNoInputThePanelDimsAfterTheNormalTimeAndGoesOffAfterTheDimmedTime) {
  double lit_brightness = 0, dim_brightness = 0;
  bool lit_showing = false, dim_showing = false, lit_awake = false;
  UNSIGNED keys_when_lit = 0, keys_when_off = 0;
  RunWithTask([&] {
    sendLcdEvent(LCD_ON);
    Watch(1000);
    lit_brightness = Pump().brightness();
    lit_showing = Lcd().showing();
    lit_awake = CSleepManager::getInstance()->sleepException["LCD_ON"];
    keys_when_lit = TouchKeyEvents();
    Watch(15000);
    dim_brightness = Pump().brightness();
    dim_showing = Lcd().showing();
    TouchKeyEvents();
    Watch(16000);
    keys_when_off = TouchKeyEvents();
  });
  ASSERT_EQ(Changes().size(), 4u);
  EXPECT_EQ(Changes()[1].state, LCD_ON);
  EXPECT_EQ(Changes()[2].state, LCD_DIM);
  EXPECT_EQ(Changes()[3].state, LCD_OFF);
  EXPECT_NEAR(double(Changes()[2].tick - Changes()[1].tick), 15000, 30);
  // Off comes after the dimmed time and the panel's standby sequence.
  EXPECT_NEAR(double(Changes()[3].tick - Changes()[2].tick), 15000, 150);
  EXPECT_EQ(Reports(), (std::vector<int>{0, 1, 2}));

  EXPECT_TRUE(lit_showing);
  EXPECT_TRUE(dim_showing);
  EXPECT_GT(lit_brightness, dim_brightness);
  EXPECT_GT(dim_brightness, 0.0);
  EXPECT_FALSE(Lcd().showing());
  EXPECT_EQ(Pump().current_ua(), 0u);
  EXPECT_EQ(keys_when_lit & (EV_TOUCHKEY_ENABLE | EV_TOUCHKEY_LED_ALL_ON),
            EV_TOUCHKEY_ENABLE | EV_TOUCHKEY_LED_ALL_ON);
  EXPECT_EQ(keys_when_off & (EV_TOUCHKEY_DISABLE | EV_TOUCHKEY_LED_ALL_OFF),
            EV_TOUCHKEY_DISABLE | EV_TOUCHKEY_LED_ALL_OFF);
  // The phone stays awake while the panel is lit.
  EXPECT_TRUE(lit_awake);
  EXPECT_FALSE(CSleepManager::getInstance()->sleepException["LCD_ON"]);
}

// While an exception is on the panel stays lit; when the last one ends the full normal time
// starts again before it dims.
TEST_F(LcdcTaskTest, ABacklightExceptionKeepsThePanelLitUntilItEnds) {
  UNSIGNED ended = 0;
  UNSIGNED keys_at_first_dim = 0;
  RunWithTask([&] {
    sendLcdEvent(LCD_ON);
    Watch(1000);
    isLedOn = 1;  // as the touch-key task leaves the guides lit
    CBacklightManager::getInstance()->setExceptionState("VIDEO_PLAYING", true);
    TouchKeyEvents();
    Watch(15000);
    keys_at_first_dim = TouchKeyEvents();
    Watch(30000);
    ended = NU_Retrieve_Clock();
    CBacklightManager::getInstance()->setExceptionState("VIDEO_PLAYING", false);
    Watch(16000);
  });
  ASSERT_EQ(Changes().size(), 3u);
  EXPECT_EQ(Changes()[1].state, LCD_ON);
  EXPECT_EQ(Changes()[2].state, LCD_DIM);
  EXPECT_NEAR(double(Changes()[2].tick - ended), 15000, 30);
  EXPECT_EQ(Reports(), (std::vector<int>{0, 1}));
  // A playing video keeps the panel but not the touch pad's lights.
  EXPECT_TRUE(keys_at_first_dim & EV_TOUCHKEY_LED_ALL_OFF);
}

TEST_F(LcdcTaskTest, AKeyHeldAcrossTheNormalTimeKeepsThePanelLitUntilItsRelease) {
  UNSIGNED released = 0;
  RunWithTask([&] {
    sendLcdEvent(LCD_TOUCH_LONG_PRESS_N_HOLD);
    Watch(20000);
    released = NU_Retrieve_Clock();
    sendLcdEvent(LCD_TOUCH_LONG_PRESS_RELEASE);
    Watch(16000);
  });
  ASSERT_EQ(Changes().size(), 3u);
  EXPECT_EQ(Changes()[1].state, LCD_ON);
  EXPECT_EQ(Changes()[2].state, LCD_DIM);
  EXPECT_NEAR(double(Changes()[2].tick - released), 15000, 30);
}

TEST_F(LcdcTaskTest, ADimmedTimeOfZeroGoesFromOnToOff) {
  RunWithTask(
      [&] {
        sendLcdEvent(LCD_ON);
        Watch(16000);
      },
      1, 15000, 0);
  ASSERT_EQ(Changes().size(), 3u);
  EXPECT_EQ(Changes()[2].state, LCD_OFF);
  EXPECT_EQ(Reports(), (std::vector<int>{0, 2}));
}

// While the modem side has the display, wake and dim requests change nothing; off still does.
TEST_F(LcdcTaskTest, WhileTheModemSideHasTheDisplayOnlyOffActs) {
  board::LcdController::State after_wake = board::LcdController::State::kOn;
  RunWithTask(
      [&] {
        sendLcdEvent(LCD_ON);
        sendLcdEvent(LCD_TOUCH_CLICK);
        sendLcdEvent(LCD_DIM);
        Watch(1000);
        after_wake = Lcd().state();
        sendLcdEvent(LCD_OFF);
        Watch(1000);
      },
      0);
  EXPECT_EQ(after_wake, board::LcdController::State::kStandby);
  EXPECT_EQ(Changes().size(), 1u);
  EXPECT_EQ(Reports(), (std::vector<int>{2}));
  EXPECT_TRUE(Is_lcd_off());
}

// On a low inner battery with no charger a click lights the panel at the dim level; when the
// battery recovers the panel returns to the normal level.
TEST_F(LcdcTaskTest, ALowBatteryLightsThePanelDimAndItsRecoveryBringsTheNormalLevel) {
  unsigned low_current = 0, normal_current = 0;
  RunWithTask([&] {
    Deliver(IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL, 0);  // lights it dimmed at once
    Watch(1000);
    sendLcdEvent(LCD_TOUCH_CLICK);
    Watch(1000);
    low_current = Pump().current_ua();
    Deliver(IPC_CMD_INFO, IPC_SUB_CMD_BATT_LEVEL, 3);
    Watch(1000);
    normal_current = Pump().current_ua();
  });
  EXPECT_EQ(Reports(), (std::vector<int>{1, 1, 0}));  // dimmed again at the click
  EXPECT_EQ(Pump().mode(), 2u);  // 30 mA mode again
  EXPECT_GT(low_current, 0u);
  EXPECT_GT(normal_current, low_current);
  EXPECT_EQ(Is_lcd_stats(), LCD_ON);
  EXPECT_TRUE(Printed("[LCDC task] Innerbattery level : 0, isInnerBatteryLow : 1"));
  EXPECT_TRUE(Printed("[LCDC task] Innerbattery level : 3, isInnerBatteryLow : 0"));
}

}  // namespace
