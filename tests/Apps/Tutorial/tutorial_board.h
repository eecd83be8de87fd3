// A machine for the tutorial: the settings tables on a fresh /c/ drive with the database task,
// the window system started as the controls' board starts it (resource image, toolkit, UI
// lock, main timer container), the task factory and the key store. Keys are handed to the
// tutorial as the GUI event dispatcher hands them: under the UI lock, command 0, to the
// window in focus (a step's window passes them on to the main window).

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/pcm_requests.h"
#include "Apps/AppMgr/inc/app_modem_events.h"
#include "base/key_events.h"
#include "UIFramework/inc/task.h"
#include "Apps/Tutorial/inc/tutorialMainWnd.h"
#include "base/Settings/setting_manager.h"
#include "base/base/key.h"
#include "base/base/superpage.h"
#include "drivers/audio/audio_manager.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "tests/support/standin_window.h"
#include "support/history.h"
#include "tests/Apps/Common/Settings/settings_board.h"

namespace tutorial_test {

using window_test::KeyEvent;

inline UNSIGNED Bits() {
  UNSIGNED got = 0;
  NU_Retrieve_Events(&evGrafixDefaultEvent, ~0u, NU_OR, &got, NU_NO_SUSPEND);
  return got;
}

inline bool HistoryHas(const std::string& text) {
  for (const std::string& t : testsupport::HistoryTexts()) {
    if (t.find(text) != std::string::npos) return true;
  }
  return false;
}

// One event as the dispatcher sends it.
inline void Send(const rsEvent& event) {
  rsEvent e = event;
  MGrafixProc::ObtainUILock();
  TK_WINDOW w = TK_Current_Window();
  if (w != nullptr) TK_Send_Message(w, &e, 0);
  MGrafixProc::ReleaseUILock();
}
inline void Click(INT16 key) { Send(KeyEvent(tkeyClick, key)); }

class TutorialBoard : public settings_test::SettingsBoard {
 protected:
  // The tables, the window system and the tutorial's services, then the body; simulated time
  // up to `limit`.
  void RunTutorial(const std::function<void()>& body, UINT16 language = 0,
                   sim::Nanos limit = 60 * sim::kSecond) {
    RunDb([&] {
      MetaDB::Prepare();
      StartWindowSystem();
      testsupport::PcmRequests::Start();
      theTaskFactory = new CTaskFactory();
      TheKey.Create();
      TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
      TheSetting.SetData(DATA_LANGUAGE, language);
      CAppInterface::SetCurrentApp(EMainMenu);
      // A phone on which key sounds play: unlocked, nothing else sounding, the melody up.
      gProfileSet = 0;
      gLockStatus = 1;
      gCallStatus = 0;
      gAlarmstatus = 0;
      TheSuperPage.BtAVAudioPath = false;
      TheAudioManager.m_nMidiVolume = 5;
      MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
      CMusicPlayerEngine::CurrentMPEngineState = 1;
      body();
      gLockStatus = 0;
      if (tutorial != nullptr) {
        CTutorialMainWnd::AppInit_Tutorial(0);
        WaitGone();
      }
    }, true, limit);
  }

  // Starts the tutorial and waits until its welcome page takes keys.
  static void Start() {
    CTutorialMainWnd::AppInit_Tutorial(1);
    for (int i = 0; i < 200 && (tutorial == nullptr || !tutorial->TaskIsOn()); ++i) NU_Sleep(5);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(tutorial->TaskIsOn());
  }
  // Waits until the task has gone with its running bit.
  static void WaitGone() {
    for (int i = 0; i < 400 && (Bits() & EV_TUTORIAL_RUNNING) != 0; ++i) NU_Sleep(5);
    EXPECT_EQ(Bits() & EV_TUTORIAL_RUNNING, 0u);
  }
  static UINT8 Scene() { return TutoialSCENNum; }
  static CTutorialStep* Step() {
    return tutorial != nullptr ? dynamic_cast<CTutorialStep*>(tutorial->CurrentStep()) : nullptr;
  }
};

// The number of controls of a set that exist.
inline int Present(const tutorial_ui::ControlSet& set) {
  int n = 0;
  for (int i = 0; i < set.ctrlCount; ++i) n += set.ctrl[i] != nullptr;
  return n;
}

}  // namespace tutorial_test
