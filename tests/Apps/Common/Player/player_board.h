// A player on the controls' machine: a window of the given kind with a command queue, a
// recording command handler (the engine part: play/pause moves the state as an engine would
// acknowledge at once) and a recording library, registered through the player factory. The
// video engine interface is the real one over the movie engine's control queue; the control
// task does not run, so a test reads what the player queued and sets the engine's status.

#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/PMPCommandHandler.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "VOZarod/src/vei.h"
#include "VOZarod/src/movie_engine.h"
#include "base/base/key.h"
#include "base/base/platform.h"
#include "base/base/state.h"
#include "base/base/superpage.h"
#include "drivers/audio/audio_manager.h"
#include "tests/support/standin_window.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "tests/Apps/Common/Controls/control_board.h"

namespace player_test {

inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class RecordingHandler : public CPMPCommandHandler {
 public:
  explicit RecordingHandler(CPMPPlayer* p) : CPMPCommandHandler(p) {}
  void PlayMedia(UNICHAR*, UNSIGNED, FILE_TYPE) override { Calls().push_back("PlayMedia"); }
  void ON_ECMD_PMP_SEARCH_RESUME(void*) override { Calls().push_back("SearchResume"); }
  void ON_ECMD_PMP_REW(void*) override { Calls().push_back("Rew"); }
  void ON_ECMD_PMP_FF(void*) override { Calls().push_back("FF"); }
  void ON_ECMD_PMP_STOP(void* aData) override {
    Calls().push_back(aData != nullptr ? "Stop(" + std::to_string(*static_cast<UNSIGNED*>(aData)) + ")"
                                       : "Stop");
  }
  void ON_ECMD_PMP_PLAY_VIA_PHONE(void*, UNSIGNED, FILE_TYPE) override {
    Calls().push_back("PlayViaPhone");
  }
  INT16 ON_ECMD_PMP_PLAY(void*) override {
    Calls().push_back("Toggle");
    PMP_STATE_MACHINE& s = mPMP->mPMPState;
    if (IsPlayingState(s)) {
      s = PMP_STATE_PAUSE;
    } else if (s == PMP_STATE_PAUSE) {
      s = PMP_STATE_RESUME;
    } else {
      s = PMP_STATE_START;
    }
    return 0;
  }
  void SendToModem(const std::vector<UINT8>& aMessage) override { sent.push_back(aMessage); }
  UINT32 FileSize(const UNICHAR*) override { return fileSize; }
  void HideCaption() override { Calls().push_back("HideCaption"); }

  std::vector<std::vector<UINT8>> sent;
  UINT32 fileSize = 1000;
};

class RecordingLibrary : public CLibraryWndPMP {
 public:
  explicit RecordingLibrary(CPMPPlayer* p) : CLibraryWndPMP(p, p, mMainTContainer) {}
  UNICHAR* GetCurrentFile() override { return current; }
  UNICHAR* GetNextFile(INT32, BOOL) override {
    Calls().push_back("GetNextFile");
    return next;
  }
  UNICHAR* GetPreviousFile(INT32) override { return previous; }
  void GetInitialPlaylist(bool) override { Calls().push_back("GetInitialPlaylist"); }
  void RefreshLibrary(BOOL) override { Calls().push_back("RefreshLibrary"); }
  void InitLibrary(INT32) override { Calls().push_back("InitLibrary"); }
  void UnHideWindow(BOOL) override { Calls().push_back("UnHideWindow"); }
  void ShowDetailsFromExternal(CControlGrafixWnd*) override { Calls().push_back("ShowDetails"); }
  BOOL GetWindowVisibility() override { return visible; }
  UINT16 GetCurrentFilePosition() override { return position; }
  UINT16 GetCurrentListCount() override { return count; }
  INT32 GrafixWndProc(TK_WINDOW, rsEvent*, INT32) override {
    Calls().push_back("LibraryKey");
    return 0;
  }
  void CommandProc(UNSIGNED, UNSIGNED, void*, UINT) override { Calls().push_back("LibraryCmd"); }

  UNICHAR current[32] = u"/a/Music/now.mp3";
  UNICHAR next[32] = u"/a/Music/next.mp3";
  UNICHAR previous[32] = u"/a/Music/prev.mp3";
  BOOL visible = FALSE;
  UINT16 position = 0, count = 0;  // the current song's place in its list, and the list's length
};

inline RecordingHandler* gHandler = nullptr;
inline RecordingLibrary* gLibrary = nullptr;

inline CPMPCommandHandler* MakeHandler(CPMPPlayer* p, AppId) {
  gHandler = new RecordingHandler(p);
  return gHandler;
}
inline CLibraryWndPMP* MakeLibrary(CPMPPlayer* p, AppId) {
  gLibrary = new RecordingLibrary(p);
  return gLibrary;
}

// A player window of one kind, ready (unlocked) and stopped, with a queue of its own. Player
// commands it would run itself are recorded, as are its sounds and closing.
class TestPlayer : public CPMPPlayer {
 public:
  explicit TestPlayer(AppId aApp, CControlGrafixWnd* aContainer = nullptr)
      : CPMPPlayer(aContainer, FALSE) {
    // The control block outlives the window's own teardown of the queue.
    CreateCommandProc(new NU_QUEUE{}, "PlayerQ");
    CreateWindow(nullptr, APPLICATION, u"Player", 0, 0, 320, 240, 0, 0);
    mCAppID = aApp;
    CreateControls(5000, aApp == EAppMusicPlayer ? EMusicPlayerControlPanelStyle
                                                 : EVideoPlayerControlPanelStyle);
    mControlPanel->CreateVolumeControl(5);
    mAppLock = FALSE;
    Calls().clear();  // the library's start-up is not what a test looks at
  }

  void CommandProc(UNSIGNED aMain, UNSIGNED aSub, void* aData, UINT aSize) override {
    if (aMain == ECMD_MAIN_PMP_UIEVENT) {
      commands.push_back(aSub);
      if (runCommands) mCmdHandler->ProcessCommand(aSub, aData);
      return;
    }
    CPMPPlayer::CommandProc(aMain, aSub, aData, aSize);
  }
  void CloseApplication() override { Calls().push_back("Close"); }
  void SoundOnPlayButton() override { sounds.push_back("play"); }
  void SoundOnRewButton() override { sounds.push_back("rew"); }
  void SoundOnFFButton() override { sounds.push_back("ff"); }
  void SoundOnErrorKey() override { sounds.push_back("error"); }
  void SoundOnMoveFocus() override { sounds.push_back("focus"); }
  void SoundOnKeyDown() override { sounds.push_back("down"); }
  void SoundOnSlideOptionWnd() override { sounds.push_back("option"); }
  void SoundOnSlideLibraryWnd() override { sounds.push_back("library"); }
  void SoundOnSlideSettingWnd() override { sounds.push_back("settings"); }
  void ShowSettingWnd() override { Calls().push_back("ShowSettings"); }

  // The messages on the player's own queue, oldest first; the queue is emptied.
  struct Queued {
    UNSIGNED main, sub;
    std::vector<UINT8> data;
  };
  std::vector<Queued> Drain() {
    std::vector<Queued> out;
    UNSIGNED words[kCommandMessageWords], size = 0;
    while (NU_Receive_From_Queue(mQueue->GetHandle(), words, kCommandMessageWords, &size,
                                 NU_NO_SUSPEND) == NU_SUCCESS) {
      Queued q{words[0], words[1], {}};
      const UINT8* bytes = reinterpret_cast<const UINT8*>(&words[2]);
      q.data.assign(bytes, bytes + (size - 2) * 4);
      out.push_back(q);
    }
    return out;
  }

  std::vector<UNSIGNED> commands;
  std::vector<std::string> sounds;
  bool runCommands = false;
};

class PlayerBoard : public controls_test::ControlBoard {
 protected:
  void StartInTask() override {
    ControlBoard::StartInTask();
    SetPMPFactory(MakeHandler, MakeLibrary);
    Calls().clear();
    OpenEngineQueue();
    MovPlayerStatus(MOV_STATUS_DEC_STARTC, nullptr);
    MovCtrl.seekable = TRUE;
    gCallStatus = gCallStatus_VT = 0;
    gAlarmstatus = 0;
    gTAConnStatus = 1;
    gBatteryLevel = 3;
    gLockStatus = 1;
    gSilentPlayUserConfirm = 0;
    gAppCommand = EAppNoCmd;
    PMPOption_flag = TRUE;
    gLibraryWndOpend = FALSE;
    TheSuperPage.BtAVAudioPath = false;
    TheSuperPage.EarJack = false;
    TheSuperPage.HallSensing = 0;
    CAppInterface::SetBGMMode(EBgmEnabled);
    CAppInterface::SetTargetToPlayFile(0);
    TheKey.Create();
    TheState.Init();
    SetApActive(true);
  }

  // The command bytes queued for the engine's control task since the last call, oldest first.
  static std::vector<UINT8> EngineCommands() {
    std::vector<UINT8> out;
    UNSIGNED word = 0, size = 0;
    while (NU_Receive_From_Queue(&GetQueueInfoPtr(Q_MOVCTRL)->queue, &word, 1, &size, NU_NO_SUSPEND) ==
           NU_SUCCESS) {
      out.push_back(static_cast<UINT8>(word & 0xFF));
    }
    return out;
  }

  static void SetApActive(bool on) { TheKey.SetDWORDValue("DATA_AP_ACTIVE", on ? 1 : 0); }

  // The engine's control queue in its table slot, on this machine's kernel.
  static void OpenEngineQueue() {
    static UNSIGNED storage[256];
    NU_QUEUE* q = &GetQueueInfoPtr(Q_MOVCTRL)->queue;
    std::memset(q, 0, sizeof *q);
    ASSERT_EQ(NU_Create_Queue(q, const_cast<CHAR*>("Q_MOVCTRL"), storage, 256, NU_VARIABLE_SIZE, 75, NU_FIFO),
              NU_SUCCESS);
  }

  static bool Called(const std::string& name) {
    for (const std::string& c : Calls()) {
      if (c == name) return true;
    }
    return false;
  }
};

// A modem-side message's payload.
inline std::vector<UINT8> Bytes(std::initializer_list<int> b) {
  std::vector<UINT8> out;
  for (int v : b) out.push_back(static_cast<UINT8>(v));
  return out;
}

inline void Send(CPMPPlayer& p, UNSIGNED main, UNSIGNED sub, std::vector<UINT8> data) {
  p.CommandProc(main, sub, data.empty() ? nullptr : data.data(), static_cast<UINT>(data.size()));
}

// A UCS-2 little-endian path as the modem side sends it, with its 0 unit.
inline void AppendPath(std::vector<UINT8>& out, const std::u16string& path) {
  for (char16_t c : path) {
    out.push_back(static_cast<UINT8>(c));
    out.push_back(static_cast<UINT8>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
}

}  // namespace player_test
