// The GUI event dispatcher: stored events reach the focused window under the UI lock, in the
// order they were stored, once the toolkit is up; the key lock and a video call hold keys back
// as the phone's rules say; clicks are paced 200 ticks apart.

#include "UIFramework/GUIEventDispatcher/gui_event_dispatcher.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "tests/UIFramework/GUIEventDispatcher/gui_board.h"

namespace {

using gui_test::GuiBoard;
using Strings = std::vector<std::string>;

class DispatcherTest : public GuiBoard {};

TEST_F(DispatcherTest, NothingMovesBeforeTheToolkitIsUpThenEveryStoredEventIsSentInOrder) {
  Run([&] {
    CGUIEventDispatcherMain::StartGUIDispatcher();
    NU_Sleep(1);
    Store(tkeySweep, 6);
    Store(keyDown, 3);
    Store(tkeySweepRelease, 6);
    NU_Sleep(100);
    EXPECT_TRUE(window_.received.empty()) << "the toolkit has not started";
    EXPECT_NE(NU_Set_Events(&gParsingInitComplete, 0x1, NU_OR), NU_SUCCESS)
        << "\"ParsingInit\" is made once the dispatcher runs";

    StartToolkit();
    NU_Sleep(50);
    EXPECT_EQ(Received(), (Strings{"81:6", "08:3", "90:6"}));
    EXPECT_EQ(NU_Set_Events(&gParsingInitComplete, 0x1, NU_OR), NU_SUCCESS);
    for (const auto& r : window_.received) {
      EXPECT_TRUE(r.underUILock);
      EXPECT_EQ(r.command, 0);
    }
  });
}

TEST_F(DispatcherTest, EachTypeIsSentWithItsLine) {
  struct Case {
    UINT8 type;
    INT16 button;
    const char* line;
  };
  const Case kCases[] = {
      {keyDown, 3, nullptr},
      {keyUp, 3, nullptr},
      {tkeyClick, 5, "[GUIEVENTDISPATCHER]:[KEY CLICK:5],  Lock(0)"},
      {tkeySweep, 6, "[GUIEVENTDISPATCHER]:[KEY SWEEP]"},
      {tkeySweepNHold, 6, "[GUIEVENTDISPATCHER]:[SWEEPNHOLD]"},
      {tkeySweepNPress, 7, "[GUIEVENTDISPATCHER]:[SWEEPNPRESS]"},
      {tkeyDoubleSweep, 8, "[GUIEVENTDISPATCHER]:[DoubleSweep]"},
      {tkeySweepRelease, 9, "[GUIEVENTDISPATCHER]:[SWEEPNRELEASE]"},
      {avrcKeyPressed, -1, "[GUIEVENTDISPATCHER]:[AVRCP]"},
      {0x94, 1, "[GUIEVENTDISPATCHER]:[DEFAULT CASE IN!]"},  // a long press
  };
  Run([&] {
    StartDispatcher();
    for (const Case& c : kCases) {
      SCOPED_TRACE(Text(Event(c.type, c.button)));
      window_.received.clear();
      Store(c.type, c.button);
      NU_Sleep(250);
      EXPECT_EQ(Received(), Strings{Text(Event(c.type, c.button))});
      if (c.line != nullptr) { EXPECT_TRUE(HistoryHas(c.line)); }
    }
  });
}

TEST_F(DispatcherTest, TheKeyLockAndAVideoCallHoldBackWhatTheRulesSay) {
  struct Case {
    const char* name;
    UINT8 type;
    INT16 button;
    UINT8 lock;
    INT32 alarm;
    bool self_preview;
    bool video_call;
    bool sent;
    const char* line;
  };
  const Case kCases[] = {
      {"a click, unlocked", tkeyClick, 5, 0, 0, false, false, true, nullptr},
      {"a click, locked", tkeyClick, 5, 1, 0, false, false, false,
       "[GUIEVENTDISPATCHER]:[KEY CLICK:5],  Lock(1)"},
      {"a click, locked, alarm shown", tkeyClick, 5, 1, 1, false, false, true,
       "[GUIEVENTDISPATCHER] Alarm Key event is passd !! Key(5)"},
      {"a click, locked, self preview", tkeyClick, 5, 1, 0, true, false, true, nullptr},
      {"hall sensor off, locked", tkeyClick, EKEYCPHALLSENSINGOFF, 1, 0, false, false, true,
       "[GUIEVENTDISPATCHER] CP HallSensing event!! Key(40)"},
      {"hall sensor on, locked", tkeyClick, EKEYCPHALLSENSINGON, 1, 0, false, false, true,
       "[GUIEVENTDISPATCHER] CP HallSensing event!! Key(41)"},
      {"the modem side's release, locked", tkeyClick, EKEYCPRelease, 1, 0, false, false, false,
       nullptr},
      {"a sweep, locked", tkeySweep, 6, 1, 0, false, false, true, nullptr},
      {"a remote key, locked", avrcKeyPressed, 3, 1, 0, false, false, true, nullptr},
      {"a key down, locked", keyDown, 3, 1, 0, false, false, true, nullptr},
      {"a long press, locked", 0x94, 1, 1, 0, false, false, false,
       "[GUIEVENTDISPATCHER]:[DEFAULT CASE IN!]"},
      {"a long press, locked, self preview", 0x94, 1, 1, 0, true, false, true, nullptr},
      {"a long press, locked, alarm shown", 0x94, 1, 1, 1, false, false, false, nullptr},
      {"a click in a video call", tkeyClick, 5, 0, 0, false, true, false,
       "[GUIEVENTDISPATCHER] Key event is ignored !! [VTState]"},
      {"hall sensor in a video call", tkeyClick, EKEYCPHALLSENSINGON, 1, 0, false, true, false,
       nullptr},
      {"a sweep in a video call", tkeySweep, 6, 0, 0, false, true, true, nullptr},
  };
  Run([&] {
    StartDispatcher();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Rearm();  // an empty history for each case's lines
      window_.received.clear();
      gKeyLockStatus = c.lock;
      gAlarmstatus = c.alarm;
      TheSuperPage.Camera.isSelfCameraPreviewState = c.self_preview;
      TheSuperPage.Camera.isVTCallState = c.video_call;
      Store(c.type, c.button);
      NU_Sleep(250);
      EXPECT_EQ(window_.received.size(), c.sent ? 1u : 0u);
      if (c.line != nullptr) { EXPECT_TRUE(HistoryHas(c.line)); }
    }
  });
}

TEST_F(DispatcherTest, ClicksArePacedTwoHundredTicksApartOtherEventsFive) {
  Run([&] {
    StartDispatcher();
    auto arrivals = [&] {
      std::vector<UNSIGNED> ticks;
      for (const auto& r : window_.received) ticks.push_back(r.tick);
      return ticks;
    };

    const UNSIGNED start = Ticks();
    Store(tkeyClick, 1);
    Store(tkeyClick, 2);
    Store(tkeyClick, 3);
    NU_Sleep(700);
    std::vector<UNSIGNED> t = arrivals();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_LE(t[0] - start, 2u);
    EXPECT_GE(t[1] - t[0], 200u);
    EXPECT_LE(t[1] - t[0], 210u);
    EXPECT_GE(t[2] - t[1], 200u);

    window_.received.clear();
    Store(tkeySweep, 6);
    Store(tkeySweep, 6);
    NU_Sleep(50);
    t = arrivals();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1] - t[0], 5u);

    // A click dropped in a video call still holds the next event back.
    window_.received.clear();
    TheSuperPage.Camera.isVTCallState = true;
    const UNSIGNED dropped_at = Ticks();
    Store(tkeyClick, 5);
    Store(tkeySweep, 6);
    NU_Sleep(300);
    t = arrivals();
    ASSERT_EQ(Received(), Strings{"81:6"});
    EXPECT_GE(t[0] - dropped_at, 200u);
  });
}

TEST_F(DispatcherTest, AnEventWaitsForTheUiLockAndReachesTheWindowThatHasTheFocusThen) {
  Run([&] {
    StartDispatcher();
    standin::StandInWindow other{"Other"};
    MGrafixProc::ObtainUILock();
    Store(tkeySweep, 6);
    NU_Sleep(100);
    EXPECT_TRUE(window_.received.empty()) << "the dispatcher must wait for the UI lock";
    // What has the focus once the lock is free is what gets the event.
    standin::SetCurrentWindow(&other);
    MGrafixProc::ReleaseUILock();
    NU_Sleep(10);
    EXPECT_TRUE(window_.received.empty());
    ASSERT_EQ(other.received.size(), 1u);
    EXPECT_TRUE(other.received[0].underUILock);
  });
}

TEST_F(DispatcherTest, WithNoWindowOpenAnEventIsDroppedAndTheNextOneStillArrives) {
  Run([&] {
    gDebugMask |= KGRAFIX;
    StartDispatcher();
    standin::SetCurrentWindow(nullptr);
    Store(tkeySweep, 6);
    NU_Sleep(20);
    EXPECT_TRUE(HistoryHas("\tKey send operation failed!!"));
    EXPECT_TRUE(window_.received.empty());
    EXPECT_EQ(TheUILock->m_level, 0u) << "the lock is given back after a failed send";

    standin::SetCurrentWindow(&window_);
    Store(tkeySweep, 7);
    NU_Sleep(20);
    EXPECT_EQ(Received(), Strings{"81:7"});
  });
}

// An application window handles the keys it knows with their sound and passes the rest to
// its controls, as every application does: a touch key's click takes that road through the
// event ring and the dispatcher.
class App : public CControlGrafixWnd {
 public:
  App() : CControlGrafixWnd(FALSE) {}
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override {
    if (pEvent->eventType == tkeyClick && pEvent->eventButtons == EKEYCENTER) {
      SoundProc(pEvent, aCommand);
      return 0;
    }
    return CControlGrafixWnd::GrafixWndProc(aWnd, pEvent, aCommand);
  }
};

struct Control : MControlProc {
  KeyEventConsumed ControlProc(rsEvent* pEvent, INT32, INT32) override {
    keys.push_back(pEvent->eventButtons);
    return EKeyConsumed;
  }
  std::vector<INT16> keys;
};

TEST_F(DispatcherTest, AClickReachesTheApplicationWindowItsSoundAndItsControls) {
  Run([&] {
    StartDispatcher();
    gLockStatus = 1;  // the phone is not locked: key sounds may play
    testsupport::PcmRequests::Clear();
    {
      App app;
      app.CreateWindow(nullptr, APPLICATION, u"App", 0, 0, 320, 240, 0, 0);
      Control control;
      app.RegisterControl(static_cast<INT32>(app.GetCTLID(TRUE)), &control);
      Store(tkeyClick, EKEYCENTER);
      NU_Sleep(300);
      Store(tkeyClick, EKEYDOWN);
      NU_Sleep(300);
      EXPECT_EQ(testsupport::PcmRequests::Played(), std::vector<IMAGE_INDEX>{BIN_SOUND_COMMON_8_OK});
      EXPECT_EQ(control.keys, std::vector<INT16>{EKEYDOWN});
    }
    gLockStatus = 0;
  });
}

}  // namespace
