// The music player application: launch (or the hidden player brought back), task, set-up,
// engine reports with the end-of-track rule, close (stop first, or hide for background music),
// command procedure, option items, settings and volume.

#include "Apps/MusicPlayer/AppUI/inc/MusicPlayerMain.h"

#include <cstring>
#include <iterator>
#include <string>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/LibraryWnd.h"
#include "Apps/Common/inc/LibraryWndPMP.h"
#include "Apps/Common/inc/MUIListener.h"
#include "Apps/Common/inc/PlayIndicator.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/indicator.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/inc/setting_page.h"
#include "UIFramework/inc/task.h"
#include "Apps/Common/inc/text_table.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "Apps/MusicPlayer/AppUI/inc/MusicCommandHandler.h"
#include "base/ipc_categories.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "base/SysUtil/textconv.h"
#include "base/Settings/setting_manager.h"
#include "base/base/key.h"
#include "base/base/panic.h"
#include "base/base/state.h"
#include "base/base/superpage.h"
#include "base/base/system_label.h"
#include "base/base/ui_state.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/video/tvout.h"

namespace {
// The music player's messages beside every player's.
constexpr PMPSubscription kSubscriptions[] = {
    {IPC_CMD_MP3, IPC_SUB_CMD_MP3_VOLUME},
    {IPC_CMD_MP3, IPC_SUB_CMD_MP3_PAUSE},
    {IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_BROWSING},
    {IPC_CMD_BLUETOOTH, 0},
};

NU_QUEUE QMusicPlayer;
// The player registered at its entry: the one a later launch brings back in front.
CMusicPlayerMain* gMusicPlayer = nullptr;

constexpr UINT8 kUiMusic = 1;
constexpr UINT8 kErrorIgnoreCommand = 20;  // MERROR_IGNORE_COMMAND
constexpr UINT8 kErrorFileBuffering = 16;  // MERROR_FILEBUFFRING
constexpr UNSIGNED kSetReturn = 5;
constexpr INT32 kStackStopping = 102;  // CMD_STATE_STOPPING

void MusicAppEntry(int aCommand) {
  if (aCommand != 0) CMusicPlayerMain::AppInit_MusicPlayer(static_cast<AppCmd>(aCommand), nullptr);
}
}  // namespace

void (*gMusicAppEntry)(int aCommand) = &MusicAppEntry;

CMusicPlayerMain::CMusicPlayerMain(CControlGrafixWnd* aContainerWnd)
    : CPlayerApp(aContainerWnd, FALSE, "Music Player") {
  mDialogID = -1;
  mPMPState = PMP_STATE_NONE;
}

CMusicPlayerMain::~CMusicPlayerMain() {
  delete mSkin;
  mSkin = nullptr;
  if (mSetErrorDlgWnd != 0) CAppInterface::RequestWaitingDlgDelete(mSetErrorDlgWnd);
  KeepVolume(mMusicSettingDB, AUDIO_CONTENT_MUSIC);
  delete mMusicSettingDB;
  mMusicSettingDB = nullptr;
  delete mMusicSettings;
  mMusicSettings = nullptr;
  delete mpAppIndicator;
  mpAppIndicator = nullptr;
  NU_Set_Events(&evGrafixDefaultEvent, ~(EV_MUSIC_BGM_ON | EV_MUSIC_PLAYING), NU_AND);
  if (gMusicPlayer == this) gMusicPlayer = nullptr;
}

CMusicCommandHandler* CMusicPlayerMain::Handler() { return static_cast<CMusicCommandHandler*>(mCmdHandler); }

void CMusicPlayerMain::SendStatus(UINT8 aStatus) {
  if (mSEAgent != nullptr) mSEAgent->SendMessage(IPC_SEND_CMD_MP3, IPC_SEND_SUB_CMD_MP3_STATUS, &aStatus, 1);
}

INT32 CMusicPlayerMain::GetMusicOverriderValue() {
  ASSERT(mMusicSettings != nullptr);
  return mMusicSettings->mMusicOverrider;
}

void CMusicPlayerMain::AppInit_MusicPlayer(AppCmd aAppCommand, void*) {
  UNSIGNED got = 0;
  if (PlayerTaskRuns(EV_MUSIC_LAUNCH | EV_MUSIC_BGM_ON, &got)) {
    // A player running hidden (background music, or the screen's owner let the music go on)
    // comes back in front; any other running one is already there.
    const bool hidden = (got & EV_MUSIC_BGM_ON) != 0;
    if ((CAppInterface::GetBGMMode() == EBgmActive || hidden) && gMusicPlayer != nullptr) {
      DBG_LINE(kPMPLogBit, "[Music Player] BGM mode is now deactivated, Music player has active focus.");
      CAppInterface::SetBGMMode(EBgmEnabled);
      NU_Set_Events(&evGrafixDefaultEvent, ~EV_MUSIC_BGM_ON, NU_AND);
      CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppMusicPlayer));
      gMusicPlayer->UnHideWindow(true);
      gMusicPlayer->MoveToFront();
      NU_Set_Events(&evGrafixDefaultEvent, EV_LAUNCH_COMPLETE, NU_OR);
    } else {
      DBG_LINE(kPMPLogBit, "[Music Player] Previous instance was not deleted yet");
    }
    return;
  }
  StartPlayerTask(aAppCommand, MakePlayerCommandHandler, "MusicPlayer", &CMusicPlayerMain::TaskEntry);
}

void CMusicPlayerMain::TaskEntry(UNSIGNED argc, void*) {
  BeginPlayerTask("CMusicPlayerMain::TaskEntry()", EV_MUSIC_LAUNCH, UI_MUSIC_START);
  auto* player = new CMusicPlayerMain(nullptr);
  RunAndDelete(player);
  EndPlayerTask(argc, EAppMusicPlayer, EV_MUSIC_LAUNCH | EV_LAUNCH_COMPLETE);
}

void CMusicPlayerMain::SetUpApplication() {
  OpenPlayer(EAppMusicPlayer, &QMusicPlayer, "QMusicPlayer", kSubscriptions);
  if (mMusicSettingDB == nullptr) mMusicSettingDB = new MusicSettingDB;
  OpenMusicPlayer();
  if (mMusicSettings == nullptr) mMusicSettings = new CMusicSettings(this);
  PaintWindow();
  mMusicSettings->InitSettings(mMusicSettingDB);
  RequestAppStatus(kUiMusic);
  CAppInterface::SetBGMMode(GetMusicOverriderValue() == 0 ? EBgmEnabled : EBgmOff);
  CAppInterface::SetAppStatus(EAppMusicPlayer, EAppStopped);
  mPMPState = PMP_STATE_STOP;

  TakeDefaultClip();
  mPMPInit = TRUE;
  // The library and the panel made windows of their own: the player takes the keys.
  MoveToFront();
  PaintWindow();
  CreateVolumeControl();
  if (mControlPanel != nullptr) mControlPanel->HideVolume();
  if (mCommandStack.Clip() == nullptr) {
    if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, FALSE);
    mAppLock = FALSE;
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_MUSIC_PLAYING, NU_AND);
    SendStatus(0);
  } else {
    const UNICHAR* clip = mCommandStack.Clip();
    UINT32 i = 0;
    for (; i + 1 < sizeof mRecentFilename / sizeof mRecentFilename[0] && clip[i] != 0; ++i) mRecentFilename[i] = clip[i];
    mRecentFilename[i] = 0;
    Handler()->SetFileTitle(clip, mCommandStack.Size(), mCommandStack.FileType());
    if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, FALSE);
    mAppLock = FALSE;
  }
  const UINT8 volume = static_cast<UINT8>(mVolume);
  if (mSEAgent != nullptr) mSEAgent->SendMessage(IPC_SEND_CMD_MP3, IPC_SEND_SUB_CMD_MP3_VOLUME, &volume, 1);
  CAppInterface::SetAppWindow(EAppMusicPlayer, mWindow);
  gMusicPlayer = this;
  SetUpDone();
}

void CMusicPlayerMain::OpenMusicPlayer() {
  CreateWindow(nullptr, APPLICATION, u"Music Player", 0, 0, 320, 240, 0x4000, 0);
  theWndSetUp.cBack = 0xF81F;
  theWndSetUp.cBackChangeFlag = 1;
  WindowSetup();
  if (mSkin == nullptr) {
    mSkin = new CPictureBoxBase(this);
    mSkin->SetData(BMP_IMG_MUSICPLAYER_MUSICPLAYER_BG, 0, 0, 320, 240);
    mSkin->PrepareControl(1);
  }
  if (mpAppIndicator == nullptr) {
    mpAppIndicator = new CPlayIndicator(this);
    ASSERT(mpAppIndicator != nullptr);
    SaveScrPort();
    mpAppIndicator->InitPlayIndicator();
    RestoreScrPort();
  }
  CreateControls(3000, EMusicPlayerControlPanelStyle);
}

void CMusicPlayerMain::_CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (HandlePassThroughCommand(aMainCmd, aSubCmd, aData, aSize)) return;
  if (mPMPState == PMP_STATE_EXIT) return;
  const UINT8* d = static_cast<const UINT8*>(aData);
  if ((aMainCmd & 0xF000) == 0) {
    if (aMainCmd == IPC_CMD_SYS_CONTROL && aSubCmd == IPC_SUB_CMD_EXTERNAL_EVENT && d != nullptr && aSize >= 1) {
      if (d[0] == 0x10) {
        TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      } else if (d[0] == 0x11) {
        if (ApOwnsScreen()) TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      } else if (d[0] == 0 || d[0] == 1) {
        CPMPPlayer::CommandProc(aMainCmd, aSubCmd, aData, aSize);
      }
      return;
    }
    CPMPPlayer::CommandProc(aMainCmd, aSubCmd, aData, aSize);
    if (aMainCmd == IPC_CMD_SETTING && aSubCmd == IPC_SUB_CMD_LOCK_KEY && d != nullptr && aSize >= 2) {
      DBG_LINE(kPMPLogBit, "[TVout] Lock Key Event. BGMMode=%d, Data = %x, DATA_AP_ACTIVE = %d",
               CAppInterface::GetBGMMode(), d[1], ApOwnsScreen() ? 1 : 0);
      if (TheSuperPage.TVout == 1) {
        if (d[1] == 0x10) TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
        if (d[1] == 0x11 && ApOwnsScreen()) TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      }
    }
    return;
  }
  if (aSubCmd != ECMD_SET_CUR_TIME) {
    DBG_LINE(kPMPLogBit, "[Music Player] Async Command Proc was called with Cmd: %#x, Subcmd: %d, Data: %#x, PMP State: %d",
             static_cast<unsigned>(aMainCmd), static_cast<int>(aSubCmd), static_cast<unsigned>(PTR_TO_U32(aData)),
             mPMPState);
  }
  if (HandleTimerOrEngine(aMainCmd, aSubCmd, aData, aSize)) return;
  if (aMainCmd != ECMD_MAIN_PMP_UIEVENT && aMainCmd != ECMD_MAIN_SYS_CMD) return;
  switch (aSubCmd) {
    case ECMD_MUSIC_LCD_ONOFF_TIMER_ON:
    case ECMD_MUSIC_LCD_ONOFF_TIMER_ON + 1:
      return;
    case ECMD_SYS_JUMP: {
      mAppLock = TRUE;
      mEndStatus = 2;
      UINT32 word = 0;
      if (aData != nullptr) std::memcpy(&word, aData, aSize < sizeof word ? aSize : sizeof word);
      mBgmMode = static_cast<AppCmd>(word & 0xFF);
      CloseApplication();
      return;
    }
    case ECMD_PMP_BACK:
    case ECMD_KEY_BACK:
    case ECMD_SYS_BACK:
      switch (HandleBack(aSubCmd)) {
        case BackStep::kStopped:
          // The music waits for the stop with its keys locked.
          mAppLock = TRUE;
          mBgmMode = EAppNoCmd;
          return;
        case BackStep::kStacked:
          return;
        case BackStep::kClose:
          mBgmMode = EAppNoCmd;
          CloseApplication();
          return;
      }
      return;
    default:
      mCmdHandler->ProcessCommand(aSubCmd, nullptr);
      return;
  }
}

void CMusicPlayerMain::Stopped(AppStatus aStatus) {
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_MUSIC_PLAYING, NU_AND);
  CAppInterface::SetAppStatus(EAppMusicPlayer, aStatus);
  SendStatus(0);
}

bool CMusicPlayerMain::OnEngineReport(UNSIGNED aSubCmd, UINT32 aWord) {
  switch (aSubCmd) {
    case ECMD_SET_CUR_TIME:
      if (mControlPanel != nullptr) mControlPanel->SetCurrentPlayTime(static_cast<INT32>(aWord), TRUE);
      return false;
    case kSetReturn:
    case ECMD_SET_FF_ACK:
    case ECMD_SET_FF_RESUME_ACK:
      mAppLock = FALSE;
      break;
    case ECMD_SET_PLAY_START_ACK:
      MEI_SetEQ(mMusicSettings != nullptr ? mMusicSettings->GetEqualizerType() : static_cast<UINT8>(EQ_NORMAL), nullptr);
      if (ILibraryPMP* library = GetLibWnd()) library->SetLastPlayedFileInfo();
      mShowLib = TRUE;
      mPMPState = PMP_STATE_START;
      if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, TRUE);
      mAppLock = FALSE;
      NU_Set_Events(&evGrafixDefaultEvent, EV_MUSIC_PLAYING, NU_OR);
      CAppInterface::SetAppStatus(EAppMusicPlayer, EAppPlaying);
      SendStatus(1);
      break;
    case ECMD_SET_PAUSE_ACK:
      if (mCommandStack.State() != kStackStopping) {
        mPMPState = PMP_STATE_PAUSE;
        if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, FALSE);
        mAppLock = FALSE;
        NU_Set_Events(&evGrafixDefaultEvent, ~EV_MUSIC_PLAYING, NU_AND);
        CAppInterface::SetAppStatus(EAppMusicPlayer, EAppPasued);
        SendStatus(2);
      }
      break;
    case ECMD_SET_RESUME_ACK:
      mPMPState = PMP_STATE_RESUME;
      if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, FALSE);
      mAppLock = FALSE;
      NU_Set_Events(&evGrafixDefaultEvent, EV_MUSIC_PLAYING, NU_OR);
      CAppInterface::SetAppStatus(EAppMusicPlayer, EAppPlaying);
      SendStatus(1);
      break;
    default:
      // Reports of no interest to the music player (the picture's, for one).
      break;
  }
  return true;
}

void CMusicPlayerMain::StackedCommandCheck() {
  if (!mCommandStack.IsStacked()) return;
  if (mCommandStack.Sub() == ECMD_SYS_BACK) {
    DBG_LINE(kPMPLogBit, "[Music Player] App exit routine starts from system event.");
    mEndStatus = 1;
    mAppLock = TRUE;
    mCommandStack.ResetStack(TRUE);
    CloseApplication();
    return;
  }
  DBG_LINE(kPMPLogBit, "[Music Player] App command stack(%d) was not processed.", static_cast<int>(mCommandStack.Sub()));
}

void CMusicPlayerMain::OnDecodeDone() {
  mAppLock = TRUE;
  mPMPStart = FALSE;
  CAppInterface::SetAppStatus(EAppMusicPlayer, EAppStopped);
  if (mCmdHandler != nullptr) mCmdHandler->mUseVideoEngine = FALSE;
  if (mPMPState == PMP_STATE_BACK_IN_PROGRESS) {
    mPMPState = PMP_STATE_EXIT;
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_MUSIC_PLAYING, NU_AND);
    CloseApplication();
    return;
  }
  auto panelStopped = [&]() {
    if (mControlPanel != nullptr) {
      mControlPanel->SetCurrentPlayTime(0, TRUE);
      mControlPanel->ShowControlPanel(mPMPState, FALSE);
    }
  };
  if (mPMPState == PMP_STATE_STOP_IN_PROGRESS) {
    mPMPState = PMP_STATE_STOP;
    panelStopped();
    if (mCommandStack.IsStacked()) {
      const UNSIGNED sub = mCommandStack.Sub();
      DBG_LINE(kPMPLogBit, "[Music Player] Async Command ECMD_SET_DECODE_DONE, Command stacked(%d)", static_cast<int>(sub));
      if (ResumeStackedMove(sub)) return;
      DBG_LINE(kPMPLogBit, "[Music Player] Unhandled stack command(%d) was received.", static_cast<int>(sub));
    } else {
      mAppLock = FALSE;
      NU_Set_Events(&evGrafixDefaultEvent, ~EV_MUSIC_PLAYING, NU_AND);
    }
  } else {
    const UINT8 repeat = mMusicSettings != nullptr ? mMusicSettings->mRepeatMode : 0;
    DBG_LINE(kPMPLogBit, "[Music Player] Async Command ECMD_SET_DECODE_DONE auto stop. mMusicSettings->mRepeatMode = %d",
             repeat);
    mPMPState = PMP_STATE_STOP;
    panelStopped();
    const FilePlayMode mode = mCommandStack.PlayMode();
    UNSIGNED zero = 0;
    if (mode != AP_FILE_DEFAULT_AP_PLAY && !mBrowsing) {
      DBG_LINE(kPMPLogBit, "[Music Player] Stop Video Browsing");
      Stopped(EAppNoInit);
      mAppLock = FALSE;
    } else if (mode == CP_FILE_IPC_TO_AP_PLAY) {
      Stopped(EAppNoInit);
      mCmdHandler->ON_ECMD_PMP_NEXT(nullptr);
    } else if (repeat == 1) {
      mCmdHandler->ON_ECMD_PMP_PLAY(nullptr);
    } else if (repeat == 2 || !mLastPlay) {
      mCmdHandler->ON_ECMD_PMP_NEXT(&zero);
      // The list had no next song to start: the play has ended.
      if (mPMPState == PMP_STATE_STOP && !mAppLock) Stopped(EAppNoInit);
    } else {
      Stopped(EAppNoInit);
      mAppLock = FALSE;
    }
  }
  StackedCommandCheck();
}

void CMusicPlayerMain::OnError(UINT8 aCode) {
  DBG_LINE(kPMPLogBit, "[Music Player] Engine returns error(%d). UI State(%d) changed to STOP(IDLE)", aCode, mPMPState);
  Stopped(EAppStopped);
  if (aCode == VEI_ERR_CMD_DISCARD || aCode == kErrorIgnoreCommand) {
    DBG_LINE(kPMPLogBit, "[Music Player] CMusicPlayerMain::MUIEventHandler() Video Command discarded...");
    mAppLock = FALSE;
    return;
  }
  if (aCode == kErrorFileBuffering) {
    mPMPState = PMP_STATE_STOP;
    mAppLock = FALSE;
  }
  if (mPMPState == PMP_STATE_BACK_IN_PROGRESS) {
    mPMPStart = FALSE;
    CloseAfterBack();
    return;
  }
  ShowDecodeFailed();
  if (mControlPanel != nullptr) {
    mControlPanel->SetCurrentPlayTime(0, TRUE);
    mControlPanel->ShowControlPanel(mPMPState, FALSE);
  }
  mPMPStart = FALSE;
  mAppLock = FALSE;
  mErrorStatus = TRUE;
  mShowLib = TRUE;
  StackedCommandCheck();
}

void CMusicPlayerMain::CloseApplication() {
  mPMPStart = FALSE;
  if (mBgmMode == EAppBGM && GetMusicOverriderValue() == 0) {
    // Background music: the window goes, the music and the player stay.
    mAppLock = FALSE;
    HideWindow();
    if (theAppMsgTask != nullptr) theAppMsgTask->ReleaseAppIdleTimer();
    NU_Set_Events(&evGrafixDefaultEvent, EV_MUSIC_BGM_ON, NU_OR);
    return;
  }
  NU_Set_Events(&evGrafixDefaultEvent, EV_APPLICATION_EXIT, NU_OR);
  mCommandStack.SetState(kStackStopping);
  if (theAppInterface != nullptr) theAppInterface->SetOpenedFilePath(u"NULL");
  if (EngineHasClip()) {
    mAppLock = TRUE;
    if (mCmdHandler != nullptr && mCmdHandler->mUseVideoEngine) {
      VEI_playStop(0);
    } else {
      MEI_StopPlay();
    }
    mPMPState = PMP_STATE_BACK_IN_PROGRESS;
  } else {
    mPMPState = PMP_STATE_EXIT;
    CAsyncTimerContainer::mEnableTimerEvent = FALSE;
    mShowLib = TRUE;
    if (mControlPanel != nullptr) mControlPanel->ResetVolumeTimer(3000);
    delete mpAppIndicator;
    mpAppIndicator = nullptr;
    RemoveTempFolder("MUSIC Player");
    CAppInterface::SetAppStatus(EAppMusicPlayer, EAppClosing);
    ReleasePlayerAgent(kSubscriptions);
    MEI_ClosePlayerUI();
    if (CAppInterface::GetBGMMode() != EBgmOff) CAppInterface::SetBGMMode(EBgmEnabled);
    EndCommandQueue();
  }
  if (TheBluetooth.IsAVConnected()) TheBluetooth.DisconnectAV();
}

void CMusicPlayerMain::RefreshOptionItems(PMP_STATE_MACHINE aPMPState) {
  if (mOptionListBox == nullptr) return;
  CListBox* list = mOptionListBox;
  const OptionClip option = CurrentOptionClip();
  const UNICHAR* clip = mCommandStack.Clip();
  Tflash_flag = clip != nullptr && clip[0] == u'/' && clip[1] == u'b' && clip[2] == u'/';
  const bool noCurrent = NoCurrentFile(option.library);
  const bool toFavourites = mLibraryWnd != nullptr && mLibraryWnd->CurrentLibraryStatus() == 0;
  if (aPMPState == PMP_STATE_STOP && noCurrent && !mAllSearch) return;
  if (!AddPlayStateRows(list, aPMPState, option.libraryFile, toFavourites)) return;
  if (!mAttachfile) {
    AddSendViaGroup(list);
    if (!fileformat_flag && !Tflash_flag) {
      mNeedSwitch = TRUE;
      AddGroup(list, CommonDlgText(LOPT_SET_AS_S),
               {{PmpText(LPMP_SET_AS_VOICE_CALL_RINGTONE), ECMD_PMP_SETAS_VOICE_CALL_RINGTONE},
                {PmpText(LPMP_SET_AS_VIDEO_CALL_RINGTONE), ECMD_PMP_SETAS_VIDEO_CALL_RINGTONE},
                {PmpText(LPMP_SET_AS_CALLER_RINGTONE), ECMD_PMP_SETAS_CALLER_RINGTONE}});
    }
  }
  AddFileRows(list, option.locked, option.libraryFile);
}

void CMusicPlayerMain::ShowSettingWnd() {
  if (mpAppIndicator == nullptr) {
    mpAppIndicator = new CPlayIndicator(this);
    SaveScrPort();
    mpAppIndicator->InitPlayIndicator();
    RestoreScrPort();
  }
  OpenSettingPage(mMusicSettings, mCAppID);
}

void CMusicPlayerMain::CreateVolumeControl() {
  UINT8 volume = 0;
  if (mMusicSettingDB != nullptr) mMusicSettingDB->GetVolume(&volume);
  ApplyVolume(volume, AUDIO_CONTENT_MUSIC);
}
