// The video player's reaction to the movie engine's reports: play time and captions, the end
// of a clip and the choice of the next, play start with the video window, pause and resume,
// errors, and the commands that waited for a report.

#include <cstring>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/LibraryWnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/loading_wnd.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/VideoPlayer/AppUI/inc/SmiViewer.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoCommandHandler.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"
#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"
#include "base/Settings/setting_manager.h"
#include "base/base/key.h"
#include "base/base/panic.h"
#include "drivers/lcd/backlight_manager.h"

namespace {
constexpr UNSIGNED kSetReturn = 5;

void Backlight(bool aOn) { CBacklightManager::getInstance()->setExceptionState("VIDEO_PLAYING", aOn); }
}  // namespace

void CVideoPlayerMain::ShowCaptionNow(BOOL aUnhide) {
  CSmiViewer* viewer = Handler() != nullptr ? Handler()->mSmiViewer : nullptr;
  if (viewer == nullptr) return;
  if (aUnhide && viewer->IsHiden()) viewer->UnHideCaption();
  const BOOL panelShows = mControlPanel != nullptr && !mControlPanel->mIsHidden;
  viewer->ShowCaption(mCurrentPlayTime, panelShows);
}

bool CVideoPlayerMain::OnEngineReport(UNSIGNED aSubCmd, UINT32 aWord) {
  switch (aSubCmd) {
    case ECMD_SET_CUR_TIME:
      if (!mVideoStart) return false;
      mCurrentPlayTime = static_cast<INT32>(aWord);
      ASSERT(mControlPanel != nullptr);
      mControlPanel->SetCurrentPlayTime(mCurrentPlayTime, TRUE);
      if (IsActiveWnd()) ShowCaptionNow(TRUE);
      return false;
    case kSetReturn:
      break;
    case ECMD_SET_GET_FIRST_FRAME_ACK:
      DBG_LINE(kPMPLogBit, "[Video Player] CVideoPlayerMain::MUIEventHandler() ECMD_SET_GET_FIRST_FRAME_ACK - %d",
               static_cast<int>(aWord));
      ShowVideoWindow(TRUE);
      return false;
    case ECMD_SET_PLAY_START_ACK:
      OnPlayStart();
      break;
    case ECMD_SET_PAUSE_ACK:
      if (mControlPanel != nullptr) mControlPanel->SetCurrentPlayTime(mCurrentPlayTime, TRUE);
      mPMPState = Backup_Video_State = PMP_STATE_PAUSE;
      Backlight(false);
      SetVideoStatus(2);
      if (IsActiveWnd()) {
        ShowCaptionNow(FALSE);
        if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, FALSE);
      }
      DBG_LINE(kPMPLogBit, "[Video Player] Async Command ECMD_SET_PAUSE_ACK, PMP State: %d", mPMPState);
      mAppLock = FALSE;
      break;
    case ECMD_SET_RESUME_ACK:
      if (!mIsOSDOn) ShowVideoWindow(TRUE);
      if (mSilentChkDlgID != 0) {
        DBG_LINE(kPMPLogBit, "[Video Player] CVideoPlayerMain::MUIEventHandler() Silent Resume Pop-up Display delete");
        CAppInterface::RequestWaitingDlgDelete(mSilentChkDlgID);
        mSilentChkDlgID = 0;
      }
      mVideoStart = TRUE;
      mPMPState = Backup_Video_State = PMP_STATE_RESUME;
      Backlight(true);
      SetVideoStatus(1);
      if (IsActiveWnd()) {
        ShowCaptionNow(FALSE);
        if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, FALSE);
      }
      DBG_LINE(kPMPLogBit, "[Video Player] Async Command ECMD_SET_RESUME_ACK, PMP State: %d", mPMPState);
      mAppLock = FALSE;
      break;
    case ECMD_SET_FF_ACK:
    case ECMD_SET_FF_RESUME_ACK:
      mAppLock = FALSE;
      break;
    default:
      // The movie engine sends no other report; one from elsewhere is logged and dropped.
      DBG_LINE(kPMPLogBit, "[Video Player] Unexpected engine report %d dropped", static_cast<int>(aSubCmd));
      return false;
  }
  return true;
}

void CVideoPlayerMain::StackedCommandCheck() {
  if (!mCommandStack.IsStacked()) return;
  const UNSIGNED sub = mCommandStack.Sub();
  if (sub == ECMD_PMP_PAUSE) {
    if (mAppLock) return;
    mAppLock = TRUE;
    const PMP_STATE_MACHINE kept = mPMPState;
    mPMPState = PMP_STATE_PAUSE;
    if (VEI_playPause() != VEI_ERR_OK) {
      mPMPState = kept;
      mAppLock = FALSE;
    }
  } else if (sub == ECMD_SYS_BACK) {
    DBG_LINE(kPMPLogBit, "[Video Player] App exit routine starts from system event.");
    mEndStatus = 1;
    mAppLock = TRUE;
    mCommandStack.ResetStack(FALSE);
    CloseApplication();
  } else {
    DBG_LINE(kPMPLogBit, "[Video Player] App command stack(%d) was not processed.", static_cast<int>(sub));
  }
}

void CVideoPlayerMain::OnDecodeDone() {
  mAppLock = TRUE;
  mPMPStart = FALSE;
  mVideoStart = FALSE;
  DBG_LINE(kPMPLogBit, "[Video Player] Async Command ECMD_SET_DECODE_DONE, PMP State: %d", mPMPState);
  Backlight(false);
  RemoveTitle();
  // A clip that never reported its start leaves its loading window and the raised priority.
  EndLoadingWnd();
  const BOOL active = IsActiveWnd();
  if (mPMPState == PMP_STATE_BACK_IN_PROGRESS) {
    mPMPState = Backup_Video_State = PMP_STATE_EXIT;
    DBG_LINE(kPMPLogBit, "[Video Player] ECMD_SET_DECODE_DONE, PMP_STATE_BACK_IN_PROGRESS PMP State: %d", mPMPState);
    CloseApplication();
    return;
  }
  auto stopped = [&]() {
    if (mControlPanel != nullptr) {
      mControlPanel->UnHideProgressBar();
      mControlPanel->SetCurrentPlayTime(0, TRUE);
      if (active) mControlPanel->ShowControlPanel(mPMPState, FALSE);
    }
  };
  if (mPMPState == PMP_STATE_STOP_IN_PROGRESS) {
    mPMPState = Backup_Video_State = PMP_STATE_STOP;
    DBG_LINE(kPMPLogBit, "[Video Player] ECMD_SET_DECODE_DONE, PMP_STATE_STOP_IN_PROGRESS PMP State: %d", mPMPState);
    SetVideoStatus(0);
    stopped();
    const UNSIGNED sub = mCommandStack.IsStacked() ? mCommandStack.Sub() : 0;
    if (ResumeStackedMove(sub)) return;
    if (sub != 0) DBG_LINE(kPMPLogBit, "[Video Player] Unhandled stack command(%d) was received.", static_cast<int>(sub));
    if (mCAppID != EAppAlbum && active) ShowCaptionNow(FALSE);
    mAppLock = FALSE;
  } else {
    mPMPState = Backup_Video_State = PMP_STATE_STOP;
    DBG_LINE(kPMPLogBit, "[Video Player] ECMD_SET_DECODE_DONE,  PMP State: %d", mPMPState);
    stopped();
    const UINT8 repeat = mMovieSettings != nullptr ? mMovieSettings->mRepeatMode : 0;
    if (mCAppID == EAppAlbum) {
      DBG_LINE(kPMPLogBit, "[Video Player] Album RepeateMode (%d)", repeat);
      if (!(ApOwnsScreen() && mVideoMainActive)) {
        SetVideoStatus(0);
        mAppLock = FALSE;
        NU_Set_Events(&evGrafixDefaultEvent, ~EV_VIDEO_ENGINE_WAIT_EVT, NU_AND);
        DBG_LINE(kPMPLogBit, "[Video Player] ECMD_SET_DECODE_DONE");
      } else if (repeat == 1 || repeat == 2) {
        DBG_LINE(kPMPLogBit, "[Video Player] Album  Start Next Play");
        mCmdHandler->ON_ECMD_PMP_PLAY(nullptr);
      } else {
        Backlight(false);
        SetVideoStatus(0);
        mAppLock = FALSE;
      }
    } else {
      SetVideoStatus(0);
      const FilePlayMode mode = mCommandStack.PlayMode();
      if (!(ApOwnsScreen() && mVideoMainActive && !mErrorStatus)) {
        mAppLock = FALSE;
      } else if (mode != AP_FILE_DEFAULT_AP_PLAY && !mBrowsing) {
        DBG_LINE(kPMPLogBit, "[Video Player] Stop Video Browsing");
        mAppLock = FALSE;
      } else if (mode == CP_FILE_IPC_TO_AP_PLAY) {
        mCmdHandler->ON_ECMD_PMP_NEXT(nullptr);
      } else {
        UNSIGNED zero = 0;
        if (repeat == 1) {
          mCmdHandler->ON_ECMD_PMP_PLAY(nullptr);
        } else if (repeat == 2 || !mLastPlay) {
          mCmdHandler->ON_ECMD_PMP_NEXT(&zero);
        } else {
          DBG_LINE(kPMPLogBit, "[Video Player] Stop EPMPSettingRepeatModeOff 2");
          mAppLock = FALSE;
        }
      }
      if (IsActiveWnd()) ShowCaptionNow(FALSE);
    }
  }
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_VIDEO_ENGINE_WAIT_EVT, NU_AND);
  StackedCommandCheck();
}

void CVideoPlayerMain::OnError(UINT8 aCode) {
  mVideoStart = FALSE;
  DBG_LINE(kPMPLogBit, "[Video Player] Engine returns error(%d). UI State(%d) changed to STOP(IDLE)", aCode, mPMPState);
  if (aCode == VEI_ERR_CMD_DISCARD) {
    DBG_LINE(kPMPLogBit, "[Video Player] CVideoPlayerMain::MUIEventHandler() Command discarded...");
    mPMPState = Backup_Video_State;
    DBG_LINE(kPMPLogBit, "[Video Player] Async Command ECMD_SET_ERROR, PMP State: %d", mPMPState);
    mAppLock = FALSE;
    return;
  }
  if (mPMPState == PMP_STATE_BACK_IN_PROGRESS) {
    mPMPStart = FALSE;
    CloseAfterBack();
    return;
  }
  EndLoadingWnd();
  ShowDecodeFailed();
  mErrorStatus = TRUE;
  SetVideoStatus(0);
  Backlight(false);
  if (IsActiveWnd() && mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, FALSE);
  mPMPStart = FALSE;
  mAppLock = FALSE;
  mShowLib = TRUE;
  StackedCommandCheck();
}

void CVideoPlayerMain::OnPlayStart() {
  SaveScrPort();
  mVideoStart = TRUE;
  EndLoadingWnd();
  // The first picture is on the video window already and its sound plays: the window shows
  // before the library's record of the play, whose database write would hide it for 60 ms.
  if (mVideoFileInfo.Vid_Type != 0) ShowVideoWindow(TRUE);
  mShowLib = TRUE;
  if (mCAppID == EAppAlbum) {
    if (mAlbumLibrary != nullptr) mAlbumLibrary->SetLastPlayedFileInfo();
  } else if (mCAppID == EAppVideoPlayer && mLibraryWnd != nullptr) {
    mLibraryWnd->SetLastPlayedFileInfo();
  }
  mPMPState = Backup_Video_State = PMP_STATE_START;
  Backlight(true);
  SetVideoStatus(1);
  DBG_LINE(kPMPLogBit, "[Video Player] CVideoPlayerMain::MUIEventHandler() ECMD_SET_PLAY_START_ACK");
  DBG_LINE(kPMPLogBit, "[Video Player] CVideoPlayerMain::MUIEventHandler() ECMD_SET_PLAY_START_ACK 2");
  if (mControlPanel == nullptr) {
    DBG_LINE(kPMPLogBit, "[Video Player] CVideoPlayerMain::MUIEventHandler() have no mControlPanel... ");
  } else {
    mControlPanel->InitTimeControls(static_cast<INT32>(mVideoFileInfo.TimeDuration));
    mControlPanel->SetCurrentPlayTime(0, TRUE);
  }
  if (mCAppID == EAppAlbum) {
    if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, FALSE);
  } else if (!IsActiveWnd()) {
    DBG_LINE(kPMPLogBit, "[Video Player] Redraws player window and more...");
    if (mWindow != nullptr) UpdateWindowRect(&mWindow->wRect);
  } else {
    ShowCaptionNow(FALSE);
    if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, FALSE);
    if (mTitleIndicator != nullptr) mTitleIndicator->ShowTitleInfo(mCommandStack.Clip(), TRUE);
  }
  RestoreScrPort();
  mAppLock = FALSE;
  if (!ApOwnsScreen()) {
    // The modem side has the screen: the clip waits paused until it comes back.
    ShowVideoWindow(FALSE);
    const PMP_STATE_MACHINE kept = mPMPState;
    mPMPState = Backup_Video_State = PMP_STATE_PAUSE;
    if (VEI_playPause() != VEI_ERR_OK) mPMPState = Backup_Video_State = kept;
  }
}
