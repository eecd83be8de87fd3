// The video player application: launch, task, set-up, command procedure, close, option items,
// settings, brightness and volume. Engine reports and the TV output are in their own files.

#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"

#include <cstring>
#include <iterator>
#include <string>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/LibraryWnd.h"
#include "Apps/Common/inc/MUIListener.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/indicator.h"
#include "Apps/Common/inc/loading_wnd.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/inc/setting_page.h"
#include "UIFramework/inc/task.h"
#include "Apps/Common/inc/text_table.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "FSDB/MediaDB/VideoDBMgr.h"
#include "Apps/VideoPlayer/AppUI/inc/SmiViewer.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoCommandHandler.h"
#include "base/ipc_categories.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "QNV5/API/qnv5.h"
#include "base/DBGUTL/debug.h"
#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "base/base/key.h"
#include "base/base/panic.h"
#include "base/base/state.h"
#include "base/base/system_label.h"
#include "base/base/superpage.h"
#include "base/base/ui_state.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/lcd/backlight_manager.h"

namespace {
// The video player's messages beside every player's.
constexpr PMPSubscription kSubscriptions[] = {
    {IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_BROWSING},
    {IPC_CMD_BLUETOOTH, 0},
    {IPC_CMD_POWER, IPC_SUB_CMD_SLEEP_RESPONSE},
};

NU_QUEUE QVideoPlayer;
CVideoPlayerMain* gVideoPlayer = nullptr;
UINT8 gVideoStatus = 0;

constexpr UINT8 kUiVideo = 2;
}  // namespace

UINT8 VideoStatus() { return gVideoStatus; }

namespace {
// A running player closes through its queue; only a start reaches the entry.
void VideoAppEntry(int aCommand) {
  if (aCommand != 0) CVideoPlayerMain::AppInit_VideoPlayer(static_cast<AppCmd>(aCommand), nullptr);
}
}  // namespace
void (*gVideoAppEntry)(int aCommand) = &VideoAppEntry;

CVideoPlayerMain::CVideoPlayerMain(CControlGrafixWnd* aContainerWnd, BOOL aShowLoadingWnd)
    : CPlayerApp(aContainerWnd, aShowLoadingWnd, "Video Player") {
  mDialogID = -1;
  mPMPState = PMP_STATE_NONE;
  mPMPInit = TRUE;
}

CVideoPlayerMain::~CVideoPlayerMain() {
  if (mControlPanel != nullptr) mControlPanel->ResetVolumeTimer(3000);
  if (mSetErrorDlgWnd != 0) CAppInterface::RequestWaitingDlgDelete(mSetErrorDlgWnd);
  delete mTitleIndicator;
  mTitleIndicator = nullptr;
  delete mVideoDB;
  mVideoDB = nullptr;
  if (mMovieSettings != nullptr) {
    KeepVolume(mVideoSettingDB, AUDIO_CONTENT_MOVIE);
    delete mMovieSettings;
    mMovieSettings = nullptr;
  }
  delete mVideoSettingDB;
  mVideoSettingDB = nullptr;
}

CVideoCommandHandler* CVideoPlayerMain::Handler() { return static_cast<CVideoCommandHandler*>(mCmdHandler); }

void CVideoPlayerMain::SetVideoStatus(UINT8 aStatus) {
  gVideoStatus = aStatus;
  if (mSEAgent != nullptr) mSEAgent->SendMessage(IPC_SEND_CMD_VIDEO, IPC_SEND_SUB_CMD_VIDEO_STATUS, &aStatus, 1);
}

void CVideoPlayerMain::AppInit_VideoPlayer(AppCmd aAppCommand, void*) {
  UNSIGNED got = 0;
  if (PlayerTaskRuns(EV_VIDEO_LAUNCH, &got)) {
    DBG_LINE(kPMPLogBit, "[Video Player] Previous instance was not deleted yet.");
    return;
  }
  StartPlayerTask(aAppCommand, MakeVideoCommandHandler, "VideoPlayer", &CVideoPlayerMain::TaskEntry);
}

void CVideoPlayerMain::TaskEntry(UNSIGNED argc, void*) {
  BeginPlayerTask("CVideoPlayerMain::TaskEntry()", EV_VIDEO_LAUNCH, UI_VIDEO_START);
  gVideoPlayer = new CVideoPlayerMain(nullptr, TRUE);
  RunAndDelete(gVideoPlayer);
  EndPlayerTask(argc, EAppVideoPlayer, EV_VIDEO_LAUNCH | EV_LAUNCH_COMPLETE | EV_VIDEO_ENGINE_WAIT_EVT);
}

void CVideoPlayerMain::SetUpApplication() {
  OpenPlayer(EAppVideoPlayer, &QVideoPlayer, "QVideoPlayer", kSubscriptions);
  if (mVideoSettingDB == nullptr) mVideoSettingDB = new VideoSettingDB;
  OpenVideoPlayer();
  if (mMovieSettings == nullptr) mMovieSettings = new CMovieSettings(this);
  if (mTitleIndicator == nullptr) mTitleIndicator = new CTitleIndicator(theTContainer, this);
  ASSERT(mSEAgent != nullptr && mVideoSettingDB != nullptr && mMovieSettings != nullptr && mTitleIndicator != nullptr);
  mMovieSettings->InitSettings(mVideoSettingDB);
  RequestAppStatus(kUiVideo);
  PaintWindow();
  mPMPState = PMP_STATE_STOP;

  TakeDefaultClip();

  CreateVolumeControl();
  // The library and the panel made windows of their own: the player takes the keys.
  MoveToFront();
  PaintWindow();
  mPMPInit = TRUE;
  if (mCommandStack.Clip() == nullptr) {
    if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, TRUE);
    mAppLock = FALSE;
  } else {
    if (mControlPanel != nullptr) {
      mControlPanel->HideVolume();
      mControlPanel->ShowControlPanel(mPMPState, FALSE);
    }
    mTitleIndicator->ShowTitleInfo(mCommandStack.Clip(), TRUE);
    VEI_setMUIInterface(mMUIListener);
    if (Handler()->GetFileInfo(mCommandStack.Clip(), mCommandStack.Size(), mCommandStack.FileType()) == 0) {
      if (mControlPanel != nullptr) {
        mControlPanel->InitTimeControls(static_cast<INT32>(mVideoFileInfo.TimeDuration));
        mControlPanel->SetCurrentPlayTime(0, TRUE);
      }
    } else {
      mCommandStack.ResetStack(FALSE);
      if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, FALSE);
    }
    mAppLock = FALSE;
  }
  mVideoDB = new VideoDB;
  ASSERT(mVideoDB != nullptr);
  CAppInterface::SetAppWindow(EAppVideoPlayer, mWindow);
  SetUpDone();
}

void CVideoPlayerMain::OpenVideoPlayer() {
  CreateWindow(mContainerWnd, APPLICATION, u"PMP Player", 0, 0, 320, 240, 0x4000, 0);
  // Black is the see-through colour: the clip shows beneath the window.
  theWndSetUp.wBack = 0;
  theWndSetUp.wBackChangeFlag = 1;
  theWndSetUp.cBack = 0;
  theWndSetUp.cBackChangeFlag = 1;
  WindowSetup();
  UINT8 hide = 0;
  if (mVideoSettingDB != nullptr) mVideoSettingDB->GetMenuHideTime(&hide);
  if (hide > 3) {
    // A damaged settings row must not stop the phone: the panel hides after the usual time.
    DBG_LINE(kPMPLogBit, "[Video Player] CVideoPlayerMain::OpenVideoPlayer() Wrong Control panel hide time value (%d)",
             hide);
  }
  CreateControls(MenuHideTimeMs(hide), EVideoPlayerControlPanelStyle);
}

void CVideoPlayerMain::_CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (HandlePassThroughCommand(aMainCmd, aSubCmd, aData, aSize)) return;
  if (aSubCmd != ECMD_SET_CUR_TIME) {
    DBG_LINE(kPMPLogBit, "[Video Player] Async Command Proc was called with MCmd: %#x, SCmd: %d, Data: %#x - PMP State: %d",
             static_cast<unsigned>(aMainCmd), static_cast<int>(aSubCmd),
             static_cast<unsigned>(PTR_TO_U32(aData)), mPMPState);
  }
  CheckTVOutEvent(aMainCmd, aSubCmd, aData, aSize);
  if (mPMPState == PMP_STATE_EXIT) {
    DBG_LINE(kPMPLogBit, "[Video Player] Command was discarded in exit process");
    return;
  }
  if ((aMainCmd & 0xF000) == 0) {
    CPMPPlayer::CommandProc(aMainCmd, aSubCmd, aData, aSize);
    return;
  }
  if (HandleTimerOrEngine(aMainCmd, aSubCmd, aData, aSize)) return;
  if (aMainCmd == ECMD_MAIN_ALBUM_UIEVENT) return;
  if (aMainCmd != ECMD_MAIN_PMP_UIEVENT && aMainCmd != ECMD_MAIN_SYS_CMD) {
    // Nothing else is sent to this queue; an unknown command is logged and dropped.
    DBG_LINE(kPMPLogBit, "[Video Player] Unknown command %#x dropped", static_cast<unsigned>(aMainCmd));
    return;
  }
  switch (aSubCmd) {
    case ECMD_MUSIC_LCD_ONOFF_TIMER_ON:
    case ECMD_MUSIC_LCD_ONOFF_TIMER_ON + 1:
      return;
    case ECMD_SYS_JUMP:
      mAppLock = TRUE;
      CloseApplication();
      return;
    case ECMD_PMP_BACK:
    case ECMD_KEY_BACK:
    case ECMD_SYS_BACK:
      if (HandleBack(aSubCmd) == BackStep::kClose) CloseApplication();
      return;
    default:
      if (aSubCmd == ECMD_PMP_NEXT || aSubCmd == ECMD_PMP_PREVIOUS) RemoveTitle();
      if (mCAppID == EAppCamcorder && mAppLock) return;
      mCmdHandler->ProcessCommand(aSubCmd, nullptr);
      return;
  }
}

void CVideoPlayerMain::EndLoadingWnd() {
  if (mLoadingWnd == nullptr) return;
  MGrafixProc::UpdateUILock();
  mLoadingWnd->LoadingStop();
  mLoadingWnd->AnimationEnded();
  mLoadingWnd = nullptr;
  RestoreLoadingPriority();
  DBG_LINE(kPMPLogBit, "[Video Player] CVideoPlayerMain::MUIEventHandler() delete LoadingWnd");
}

void CVideoPlayerMain::CloseApplication() {
  if (theAppInterface != nullptr) theAppInterface->SetOpenedFilePath(u"NULL");
  CBacklightManager::getInstance()->setExceptionState("VIDEO_PLAYING", false);
  if (CAudioManager::pSelf != nullptr && CAudioManager::pSelf->GetSilentPlayMode() == SILENT_MODE) {
    gSilentPlayUserConfirm = 0;
  }
  mPMPStart = FALSE;
  if (EngineHasClip()) {
    if (mShowLoadingWnd && mLoadingWnd == nullptr) {
      mLoadingWnd = new CLoadingWnd;
      mLoadingWnd->SetWindow(0, 0, 320, 240, ELoadingWndEndingPMPPlayerStyle);
      mLoadingWnd->LoadingStart(2);
      DBG_LINE(kPMPLogBit, "[Video Player] CVideoPlayerMain::CloseApplication() Ending LoadingWnd Created!");
    }
    mPMPState = PMP_STATE_BACK_IN_PROGRESS;
    if (VEI_playStop(0) != VEI_ERR_OK) DBG_LINE(kPMPLogBit, "[Video Player] Movie Player Stop error. Stop Retry");
  } else {
    mPMPState = PMP_STATE_EXIT;
    mCommandStack.ResetStack(TRUE);
    CAsyncTimerContainer::mEnableTimerEvent = FALSE;
    if (mIsOSDOn) ShowVideoWindow(FALSE);
    mShowLib = TRUE;
    SetVideoStatus(0);
    // The loading window of a close that waited for the engine goes with the player.
    EndLoadingWnd();
    DBG_LINE(kPMPLogBit, "[Video Player] Deletes all obejects");
    if (mCAppID == EAppAlbum) {
      mAppLock = FALSE;
      HideWindow();
      mPMPState = PMP_STATE_STOP;
      CAsyncTimerContainer::mEnableTimerEvent = TRUE;
    } else {
      RemoveTempFolder("VIDEO Player");
      NU_Set_Events(&evGrafixDefaultEvent, EV_APPLICATION_EXIT, NU_OR);
      CAppInterface::SetAppStatus(EAppVideoPlayer, EAppClosing);
      ReleasePlayerAgent(kSubscriptions);
      EndCommandQueue();
    }
  }
  if (TheBluetooth.IsAVConnected()) TheBluetooth.DisconnectAV();
  RestoreOSDForTV();
}

void CVideoPlayerMain::PopOptionWnd() {
  mVideoMainActive = FALSE;
  gIndMainWndFlag = false;
  CPMPPlayer::PopOptionWnd();
}

void CVideoPlayerMain::RefreshOptionItems(PMP_STATE_MACHINE aPMPState) {
  if (mOptionListBox == nullptr) return;
  CListBox* list = mOptionListBox;
  const OptionClip option = CurrentOptionClip();
  const bool noCurrent = NoCurrentFile(option.library);
  const bool toFavourites = option.library != nullptr && option.library->CurrentLibrary() == 0;
  if (aPMPState == PMP_STATE_STOP && noCurrent && !mAllSearch && option.mode != CP_FILE_IPC_TO_AP_PLAY) return;
  if (!AddPlayStateRows(list, aPMPState, option.libraryFile, toFavourites)) {
    DBG_LINE(kPMPLogBit, "[Video Player] Play state is wrong(%d)", aPMPState);
    return;
  }
  if (!mAttachfile) AddSendViaGroup(list);
  AddFileRows(list, option.locked, option.libraryFile);
}

void CVideoPlayerMain::ShowSettingWnd() {
  mVideoMainActive = FALSE;
  gIndMainWndFlag = false;
  OpenSettingPage(mMovieSettings, mCAppID == EAppAlbum ? EAppVideoPlayer : mCAppID);
}

void CVideoPlayerMain::CreateVolumeControl() {
  UINT8 volume = 0;
  if (mVideoSettingDB != nullptr) mVideoSettingDB->GetVolume(&volume);
  DBG_LINE(kPMPLogBit, "CVideoPlayerMain::OpenVideoPlayer() Volume = %d", volume);
  ApplyVolume(volume, AUDIO_CONTENT_MOVIE);
}

void CVideoPlayerMain::InitDisplayBrightness() {
  if (!ApOwnsScreen() || mVideoSettingDB == nullptr || mMovieSettings == nullptr) return;
  UINT8 level = 0;
  mVideoSettingDB->GetDisplayBrightness(&level);
  mMovieSettings->SetDisplayBrightness(level);
  DBG_LINE(kPMPLogBit, "[Video Player] InitDisplayBrightness : %d", level);
}

void CVideoPlayerMain::RemoveTitle() {
  if (mTitleIndicator != nullptr) mTitleIndicator->RemoveTitleInfo(TRUE);
}
