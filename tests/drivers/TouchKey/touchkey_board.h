// A board for the touch-key tests: the chip, the touch-key controller on its module, the OK
// and camera keys, the kernel with the board port's interrupt layer, and the services the
// touch-key task stands on (system pool, platform tables, GPIO lines, board semaphores, key
// store). The test body runs as a task below the touch-key task's priority, so a scan that has
// begun is over before the body runs again.
//
//   TEST_F(TouchKeyBoard, Tap) {
//     Run([&] {
//       StartTouchKeyTask();
//       EnableAndSettle();
//       pad().touch(1);
//       Scans(3);
//       ...
//     });
//   }

#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/gc_engine.h"
#include "base/key.h"
#include "base/system_label.h"
#include "drivers/GIO/gio.h"
#include "drivers/TouchKey/tkey.h"
#include "drivers/TouchKey/tkey_data.h"
#include "drivers/TouchKey/tkey_led.h"
#include "drivers/TouchKey/tkey_msg.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "base/semaphore.h"
#include "tests/support/standin_window.h"
#include "tests/support/window_system.h"
#include "drivers/lcd/lcdc_task.h"
#include "MsgRouter/inc/msgrouter.h"
#include "support/modem_link.h"
#include "platform/board/push_key.h"
#include "platform/board/touch_key_controller.h"
#include "tests/base/board_fixture.h"
#include "tests/base/board_services.h"
#include "tests/support/lcd_requests.h"

namespace touchkey_test {

using board::PushKey;
using board::TouchKeyController;

// Every touch-key global back to its load value: each test is a new phone.
inline void ResetTouchKeyFirmware() {
  isResetDone = isProcessRunning = isUnknownState = 0;
  tkey_sleepPendingState = 0;
  tkey_operatingMode = TKEY_TOUCHKEY_SENSING;
  tkey_isNeighborKeyPressed = 0;
  tkey_isNeighborKeyPended = 0;
  isLedOn = 0;
  isActivatedOKkey = 1;
  OldTick = 0;
  DialecticLevel = 1;
  cam_OldTick = 0;
  tkey_okHisr = tHISRInfo{};
  tkey_camHisr = tHISRInfo{};
  tkey_chipVersion = TKEY_MCS1000;
  std::memset(tkey_isDeadCell, 0, sizeof tkey_isDeadCell);
  std::memset(tkey_suspectedDegree, 0, sizeof tkey_suspectedDegree);
  tkey_contactPointName = 9;
  tkey_isNeighborKeyPressOverlapped = 0;
  tkey_led_ClearLedModeInfo();
  tkey_led_Init();
  std::memset(tkey_led_maxlevelDiscountValue, 0, sizeof tkey_led_maxlevelDiscountValue);
  std::memset(tkey_currentLedreg_mcs2000, 0, sizeof tkey_currentLedreg_mcs2000);
  tkey_currentLedregL_mcs1000 = tkey_currentLedregH_mcs1000 = 0;
  tkey_pendLedShowType = TKEY_LEDSHOW_NONE;
  tkey_SODLowerlimit = 6;
  tkey_OneKeyLimit = 4;
  gAlarmstatus = 0;
  bSemaInited = FALSE;
  testsupport::StoredEvents().clear();
  testsupport::TheModemLink().Start();
  LcdStatus = LCD_ON;  // the panel lit, as the LCD control task leaves it after a wake
}

class TouchKeyBoard : public boot_test::BoardTest {
 protected:
  void SetUp() override { NewBoard(TouchKeyController::Module::kRA2); }

  void TearDown() override {
    ok_.reset();
    camera_.reset();
    pad_.reset();
    boot_test::BoardTest::TearDown();
  }

  // A fresh board with the given touch module.
  void NewBoard(TouchKeyController::Module module, unsigned address_straps = 0) {
    ok_.reset();
    camera_.reset();
    pad_.reset();
    StartFresh();
    ResetTouchKeyFirmware();
    pad_ = std::make_unique<TouchKeyController>(sim::events(), Chip().gpio, module,
                                                address_straps);
    ok_ = std::make_unique<PushKey>(sim::events(), Chip().gpio, PushKey::kOkLine);
    camera_ = std::make_unique<PushKey>(sim::events(), Chip().gpio, PushKey::kCameraLine);
  }

  // Runs `body` as a task with the services the touch keys stand on already up.
  void Run(std::function<void()> body, sim::Nanos limit = 120 * sim::kSecond) {
    RunBoardTask(
        [] { boot_test::BoardMemoryUp(); },
        [body = std::move(body)] {
          boot_test::BoardServicesUp();
          Semaphore_Init();
          TheKey.Create();
          TheKey.Clear();
          TheKey.SetDWORDValue("DATA_LOCK_KEY", 1);  // the keys are ours
          TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
          MakeLcdQueue();
          body();
        },
        10, limit);
  }

  // "LCDCQ" as the LCD control task makes it at its start; here nothing takes from it, so the
  // tests read what the touch keys posted.
  static void MakeLcdQueue() {
    static UNSIGNED storage[100];
    std::memset(LCDC_GetQueue(), 0, sizeof(NU_QUEUE));
    NU_Create_Queue(LCDC_GetQueue(), const_cast<CHAR*>("LCDCQ"), storage, 100, NU_VARIABLE_SIZE,
                    6, NU_FIFO);
  }

  // ---- The task ----

  static NU_EVENT_GROUP* Group() { return &ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp; }
  static void Post(UNSIGNED bits) { NU_Set_Events(Group(), bits, NU_OR); }

  void StartTouchKeyTask() {
    ASSERT_NE(ThePlatform.CreateTask(T_TOUCHKEY, 1), nullptr);
    NU_Sleep(1);
  }

  // Scans so far: each begins by switching the controller to its scanning mode.
  unsigned ScanCount() const {
    unsigned n = 0;
    for (const auto& w : pad_->writes()) n += w.reg == 1 && w.value == 0xF4;
    return n;
  }

  // Lets `n` more scans happen (each one whole) and returns right after the last.
  void Scans(unsigned n) {
    const unsigned target = ScanCount() + n;
    for (int guard = 0; ScanCount() < target && guard < 200 * static_cast<int>(n + 1); ++guard) {
      NU_Sleep(1);
    }
    ASSERT_EQ(ScanCount(), target) << "the pad is not scanning";
  }

  // Enables the pad and waits until the references have settled and the quiet time after the
  // enable has passed (taps right after an enable count as sweep-and-press).
  void EnableAndSettle() {
    Post(EV_TOUCHKEY_ENABLE);
    NU_Sleep(1);
    ASSERT_TRUE(isResetDone);
    ASSERT_FALSE(isUnknownState) << "the pad did not calibrate";
    Scans(25);
    testsupport::StoredEvents().clear();
    DrainLcd();
  }

  // ---- What came out ----

  static std::vector<rsEvent>& Events() { return testsupport::StoredEvents(); }

  static std::vector<UNSIGNED> DrainLcd() { return testsupport::LcdRequests(); }

  // Event types, in order, as "80:1" (type:button) or "81:6/2/1" (type:strip/speed/dir).
  static std::vector<std::string> EventText() {
    std::vector<std::string> out;
    for (const rsEvent& e : Events()) {
      char buf[48];
      if (e.eventType == 0x81 || e.eventType == 0x82) {
        std::snprintf(buf, sizeof buf, "%02X:%d/%d/%d", e.eventType, e.eventButtons,
                      e.eventUser[0], e.eventUser[1]);
      } else {
        std::snprintf(buf, sizeof buf, "%02X:%d", e.eventType, e.eventButtons);
      }
      out.push_back(buf);
    }
    return out;
  }

  static bool HistoryHas(const std::string& text) {
    for (const std::string& line : boot_test::HistoryTexts())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  TouchKeyController& pad() { return *pad_; }
  PushKey& ok_key() { return *ok_; }
  PushKey& camera_key() { return *camera_; }

 private:
  std::unique_ptr<TouchKeyController> pad_;
  std::unique_ptr<PushKey> ok_;
  std::unique_ptr<PushKey> camera_;
};

}  // namespace touchkey_test
