// The video player: the application "VideoPlayer" with its task, queue and full-screen window
// "PMP Player", in which the clip shows through the video window under the control panel, the
// title line and the captions. The album's clip player is the same window embedded in the
// album's own (no task of its own).

#pragma once

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/PlayerApp.h"
#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/label.h"
#include "Apps/VideoPlayer/AppUI/inc/PlayerSettings.h"
#include "base/types.h"

class VideoDB;
class VideoSettingDB;
class CVideoCommandHandler;

// "EV_GRAFIX" bits: the video application runs; an engine run is not yet done with.
inline constexpr UNSIGNED EV_VIDEO_LAUNCH = 0x10;
inline constexpr UNSIGNED EV_VIDEO_ENGINE_WAIT_EVT = 0x40000040;
// The album's own commands, which reach its clip player too.
inline constexpr UNSIGNED ECMD_MAIN_ALBUM_UIEVENT = 0x0210F00E;

// The clip's file name at the top of the player window for 5000 ms.
class CTitleIndicator : public CAsyncTimer {
 public:
  static constexpr UNSIGNED kShowMs = 5000;
  CTitleIndicator(CAsyncTimerContainer* aTContainer, CPMPPlayer* aPmp);
  ~CTitleIndicator() override;
  CTitleIndicator(const CTitleIndicator&) = delete;
  CTitleIndicator& operator=(const CTitleIndicator&) = delete;

  void ShowTitleInfo(const UNICHAR* aTitle, BOOL bActive);
  void RemoveTitleInfo(BOOL aUpdate);
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;

  CPMPPlayer* mPmp;
  CLabel* mTitleLabel = nullptr;
  UNICHAR mTitle[256] = {};
};

class CVideoPlayerMain : public CPlayerApp {
 public:
  CVideoPlayerMain(CControlGrafixWnd* aContainerWnd, BOOL aShowLoadingWnd);
  ~CVideoPlayerMain() override;

  // Starts the application's task unless one runs (the manager's and main menu's entry).
  static void AppInit_VideoPlayer(AppCmd aAppCommand, void* aAppData);
  static void TaskEntry(UNSIGNED argc, void* argv);

  void SetUpApplication() override;
  void OpenVideoPlayer();
  void CloseApplication() override;
  void PopOptionWnd() override;
  void RefreshOptionItems(PMP_STATE_MACHINE aPMPState) override;
  void ShowSettingWnd() override;
  void CreateVolumeControl() override;
  void InitDisplayBrightness() override;
  void RemoveTitle() override;
  // Keeps the TV output and the video window in step with the player; every message passes.
  void CheckTVOutEvent(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);

  CMovieSettings* mMovieSettings = nullptr;
  VideoDB* mVideoDB = nullptr;
  VideoSettingDB* mVideoSettingDB = nullptr;
  CTitleIndicator* mTitleIndicator = nullptr;

 protected:
  void _CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  CVideoCommandHandler* Handler();
  // The play state of video, to the application interface and the modem side.
  void SetVideoStatus(UINT8 aStatus);
  void StackedCommandCheck() override;
  void OnDecodeDone() override;
  void OnError(UINT8 aCode) override;
  bool OnEngineReport(UNSIGNED aSubCmd, UINT32 aWord) override;
  void OnPlayStart();
  void ShowCaptionNow(BOOL aUnhide);
  void EndLoadingWnd();
  // The on-screen display's windows as the TV output needs them once the player is gone.
  void RestoreOSDForTV();
};

// The manager's and main menu's start of the video application (a start command, or 0 for
// the close of one without a queue); tests put a stand-in there.
extern void (*gVideoAppEntry)(int aCommand);

// The player's state of video as last reported: 1 playing, 2 paused, 0 stopped.
UINT8 VideoStatus();
