// The music player: the application "MusicPlayer" with its task, queue and full-screen window,
// the song lines, album picture, counts and equaliser on the control panel, the library, the
// options, the settings page and the volume. A close with background music only hides it.

#pragma once

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/PlayerApp.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/VideoPlayer/AppUI/inc/PlayerSettings.h"
#include "base/types.h"

class MusicSettingDB;
class CMusicCommandHandler;

// "EV_GRAFIX" bits: the music application runs; music plays; it runs hidden.
inline constexpr UNSIGNED EV_MUSIC_LAUNCH = 0x100;
inline constexpr UNSIGNED EV_MUSIC_PLAYING = 0x200;
inline constexpr UNSIGNED EV_MUSIC_BGM_ON = 0x400;

class CMusicPlayerMain : public CPlayerApp {
 public:
  explicit CMusicPlayerMain(CControlGrafixWnd* aContainerWnd);
  ~CMusicPlayerMain() override;

  // Starts the application's task, or brings a hidden player back.
  static void AppInit_MusicPlayer(AppCmd aAppCommand, void* aAppData);
  static void TaskEntry(UNSIGNED argc, void* argv);

  void SetUpApplication() override;
  void OpenMusicPlayer();
  void CloseApplication() override;
  void RefreshOptionItems(PMP_STATE_MACHINE aPMPState) override;
  void ShowSettingWnd() override;
  void CreateVolumeControl() override;
  INT32 GetMusicOverriderValue() override;

  CMusicSettings* mMusicSettings = nullptr;
  MusicSettingDB* mMusicSettingDB = nullptr;
  CPictureBoxBase* mSkin = nullptr;
  // The start command of the close in progress: EAppBGM keeps the music on, hidden.
  AppCmd mBgmMode = EAppNoCmd;

 protected:
  void _CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  CMusicCommandHandler* Handler();
  void SendStatus(UINT8 aStatus);
  void StackedCommandCheck() override;
  void OnDecodeDone() override;
  void OnError(UINT8 aCode) override;
  bool OnEngineReport(UNSIGNED aSubCmd, UINT32 aWord) override;
  void Stopped(AppStatus aStatus);
};

// The manager's and main menu's start of the music application; tests put a stand-in there.
extern void (*gMusicAppEntry)(int aCommand);
