// A machine for the modem side's system-wide messages: the services the system message
// processor and the application manager's handlers stand on (key store, LCD queue with nobody
// reading it, the toolkit's event ring, the state record, the sleep and touch-key event
// groups, the application manager's command queue, the power modes with the clock
// controller), and the modem link with the independent modem side at its other end.

#pragma once

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MsgRouter/src/CommMgr/msg_processor.h"
#include "UIFramework/GUIEventDispatcher/gui_board.h"
#include "base/Settings/setting_manager.h"
#include "base/Settings/sys_time.h"
#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "base/platform.h"
#include "base/state.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "drivers/power/power_manager.h"
#include "drivers/power/sleep_manager.h"
#include "drivers/power/sleep_task.h"
#include "usb/ums_mtp.h"
#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "tests/drivers/lcd/lcd_state.h"
#include "tests/platform/dm340/chip_fixture.h"
#include "base/base/version.h"

namespace system_test {

using testsupport::ModemLink;

inline std::vector<rsEvent>& Stored() {
  static std::vector<rsEvent> events;
  return events;
}

inline std::vector<uint8_t> U16s(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  return out;
}

class SystemBoard : public gui_test::GuiBoard {
 protected:
  // The clock controller is there, so a USB session's power mode can change the clocks.
  void SetUp() override { chip.attach(); }
  void TearDown() override {
    GuiBoard::TearDown();
    chip.detach();
    display_test::ResetLcdState();  // cases here drive the backlight
  }
  void StartInTask() override {
    GuiBoard::StartInTask();
    Stored().clear();
    EVENTH_EventQueue(64);
    EVENTH_EventMask = -1;
    EVENTH_Queue.evStored = [](const rsEvent* e) { Stored().push_back(*e); };
    TheState.history.clear();
    TheState.tick.clear();
    TheState.Init();
    TheState.m_lPolicy.clear();  // the state alone, without what the policies do on a change
    for (UINT32 task : {T_SLEEP, T_TOUCHKEY}) {
      NU_EVENT_GROUP* g = &GetSysInfoPtr(task)->evGrp;
      std::memset(g, 0, sizeof *g);
      NU_Create_Event_Group(g, const_cast<CHAR*>("TESTGRP"));
    }
    ThePlatform.Create();
    delete CPowerManager::_instance;  // the power modes as start-up registers them
    CPowerManager::_instance = nullptr;
    InitPowerMode();
    delete CSleepManager::_instance;
    CSleepManager::_instance = nullptr;
    std::memset(&AppComQueue, 0, sizeof AppComQueue);
    standin::CreateAppComQueue();
    Init_UMS();
    CreateUmsMtpQueues();
    Reset();
  }

  // What each row starts from.
  void Reset() {
    static const std::u16string kVersion = VersionInfo::version;
    VersionInfo::version = kVersion;
    gDebugMask = DEFAULT_DEBUG_MASK | KCOMMON | KERROR | KAUDIO;
    Stored().clear();
    DrainLcd();
    AppCommands();
    Group(T_SLEEP);
    Group(T_TOUCHKEY);
    for (const char* name : {"LCD_ON", "TV_OUT", "USB", "SERIAL", "FILE_TRANS", "DVB_H"}) {
      CSleepManager::getInstance()->sleepException[name] = false;  // as the sleep task registers
    }
    TheSuperPage.TVout = 0;
    TheSuperPage.Available3_4key = 0;
    TheSuperPage.Camera.isMultishotCapturing = false;
    TheSuperPage.AudioPath = NORMAL_PATH;
    g_status = {};
    TheSuperPage.HallSensing = 0;
    TheSuperPage.APKeyDisable = 0;
    TheSuperPage.AudioAmpUsed = 0;
    gUsbMode = NOSEL_ASK;
    USB_CABLE_CONNECTED = 0;
    UsbEvents();
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);
    MsgProcessor::Instance()->resetFunctionPtr();
    testsupport::TheModemLink().Clear();
  }

  static std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const rsEvent& e : Stored()) {
      out.push_back(Text(e) + "/" + std::to_string(e.eventUser[0]) + "/" +
                    std::to_string(e.eventUser[1]));
    }
    Stored().clear();
    return out;
  }
  static std::vector<std::pair<UNSIGNED, UNSIGNED>> AppCommands() {
    std::vector<std::pair<UNSIGNED, UNSIGNED>> out;
    UNSIGNED w[2], size = 0;
    while (NU_Receive_From_Queue(&AppComQueue, w, 2, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      out.push_back({w[0], w[1]});
    }
    return out;
  }
  // The events posted to the USB mode manager (no task reads them here).
  static std::vector<UNSIGNED> UsbEvents() {
    std::vector<UNSIGNED> out;
    UNSIGNED w = 0, size = 0;
    while (NU_Receive_From_Queue(&UMS_MTP_Queue, &w, 1, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      out.push_back(w);
    }
    return out;
  }
  static UNSIGNED Group(UINT32 task) {
    UNSIGNED events = 0;
    NU_Retrieve_Events(&GetSysInfoPtr(task)->evGrp, 0xFFFFFFFF, NU_OR_CONSUME, &events,
                       NU_NO_SUSPEND);
    return events;
  }
 public:
  bool Logged(const std::string& text) const { return HistoryHas(text); }

 protected:
  dm340_test::FakeLines lines;
  dm340::Chip chip{sim::events(), lines};

  static UINT32 Key(const char* name) { return TheKey.GetDWORD(name); }
  static bool Exception(const char* name) {
    auto& m = CSleepManager::getInstance()->sleepException;
    auto it = m.find(name);
    return it != m.end() && it->second;
  }
};

}  // namespace system_test
