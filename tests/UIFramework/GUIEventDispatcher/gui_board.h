// A machine for the GUI event dispatcher and the modem-side key parser: the services both
// stand on (page pool, system pool, labels, board semaphores, key store, UI lock, "EV_GRAFIX"),
// a focused window that keeps what it is sent, and "LCDCQ" with nobody reading it, so tests
// see what was asked of the LCD control task. The test body runs above every task it starts.
//
//   TEST_F(DispatcherTest, ...) {
//     Run([&] {
//       StartDispatcher();
//       Store(tkeyClick, 5);
//       NU_Sleep(50);
//       EXPECT_EQ(Received(), ...);
//     });
//   }

#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/DBGUTL/debug.h"
#include "UIFramework/GUIEventDispatcher/gui_event_dispatcher.h"
#include "UIFramework/GUIEventDispatcher/parsing_event_queue_task.h"
#include "base/key.h"
#include "Startup/startup.h"
#include "base/superpage.h"
#include "base/system_label.h"
#include "base/semaphore.h"
#include "drivers/lcd/lcdc_task.h"
#include "tests/support/standin_window.h"
#include "Apps/Camera/inc/CameraGlobals.h"
#include "tests/support/window_system.h"
#include "VOZarod/src/movie_engine.h"
#include "MsgRouter/inc/msgrouter.h"
#include "support/modem_link.h"
#include "support/firmware_fixture.h"
#include "support/paged_memory.h"
#include "tests/support/lcd_requests.h"
#include "tests/support/pcm_requests.h"

namespace gui_test {

class GuiBoard : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override {
    testsupport::PagedMemoryUp();  // the tasks' stacks and control blocks
    SystemMemory_Init();
    TheSystemLabel.m_mSLC.clear();
    TheSystemLabel.Init();
    bSemaInited = FALSE;
    Semaphore_Init();
    TheKey.Create();
    TheKey.Clear();
    TheKey.SetDWORDValue("DATA_LOCK_KEY", 1);  // the keys are ours
    MakeLcdQueue();
    LcdStatus = LCD_ON;
    testsupport::ForgetWindowSystem();
    testsupport::TheModemLink().Start();
    CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppNone));
    theAppMsgTask = nullptr;
    testsupport::PcmRequests::Start();
    gKeyLockStatus = 0;
    gAlarmstatus = 0;
    TheSuperPage.Camera.isVTCallState = false;
    TheSuperPage.Camera.isSelfCameraPreviewState = false;
    TheSuperPage.IsPressKey = false;
    TheSuperPage.CurrentPressKey = 0;
    BrightZoomvalue = 5;
    gLongZoomON = 0;
    gShotkeyPressed = 0;
    gDebugMask = DEFAULT_DEBUG_MASK | KCOMMON;
    window_.received.clear();
    standin::SetCurrentWindow(&window_);
    InitUILock();
    CGrafixInitT::InitializeEventGrp();
  }

  // The graphics toolkit up (bit 0x1 of "EV_GRAFIX"): what both tasks wait for.
  static void StartToolkit() { CGrafixInitT::Initialize(); }

  static void StartDispatcher() {
    CGUIEventDispatcherMain::StartGUIDispatcher();
    StartToolkit();
    NU_Sleep(1);
  }

  // As start-up has it: the main menu's timer container, then the parser.
  static void StartParser() {
    mMainTContainer = CAsyncTimerContainer::CreateContainer("MainTContainer");
    CParsingEventQueueTask::TaskCreate();
    NU_Sleep(1);
  }

  static rsEvent Event(UINT8 type, INT16 button) {
    rsEvent event;
    std::memset(&event, 0, sizeof event);
    event.eventType = type;
    event.eventButtons = button;
    return event;
  }
  static void Store(UINT8 type, INT16 button) {
    rsEvent event = Event(type, button);
    EVENTH_StoreEvent(&event);
  }

  // "80:5" for a click of key 5.
  static std::string Text(const rsEvent& e) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02X:%d", e.eventType, e.eventButtons);
    return buf;
  }
  std::vector<std::string> Received() const {
    std::vector<std::string> out;
    for (const auto& r : window_.received) out.push_back(Text(r.event));
    return out;
  }

  // Codes posted to "LCDCQ" since the last call.
  static std::vector<UNSIGNED> DrainLcd() { return testsupport::LcdRequests(); }

  standin::StandInWindow window_{"Focused"};

 private:
  static void MakeLcdQueue() {
    static UNSIGNED storage[100];
    std::memset(LCDC_GetQueue(), 0, sizeof(NU_QUEUE));
    NU_Create_Queue(LCDC_GetQueue(), const_cast<CHAR*>("LCDCQ"), storage, 100, NU_VARIABLE_SIZE,
                    6, NU_FIFO);
  }
};

}  // namespace gui_test
