// The video command handler: clip description, play start with captions and loading window,
// and the engine commands by play state.

#include "Apps/VideoPlayer/AppUI/inc/VideoCommandHandler.h"

#include <string>

#include "Apps/AppMgr/inc/app_modem_events.h"

#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/MUIListener.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/indicator.h"
#include "Apps/Common/inc/loading_wnd.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/wide_text.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "Apps/VideoPlayer/AppUI/inc/SmiViewer.h"
#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"
#include "base/Settings/setting_manager.h"
#include "base/base/panic.h"
#include "drivers/lcd/backlight_manager.h"

MOV_File_INFO_t mVideoFileInfo{};
BOOL mPMPStart = FALSE;
NU_TASK* ui_ptask = nullptr;
OPTION old_ui_priority = 0;

namespace {
constexpr UINT32 kFileInfoLogBit = 0x1000;
const char kVideoPlaying[] = "VIDEO_PLAYING";

void Backlight(bool aOn) { CBacklightManager::getInstance()->setExceptionState(kVideoPlaying, aOn); }

// The path as UTF-8 for the log.
std::string Narrow(const UNICHAR* aText) {
  char out[512] = {};
  if (aText != nullptr) UCS2toUTF8(out, sizeof out, aText);
  return out;
}

void EndLoadingWnd(CPMPPlayer* aPMP) {
  if (aPMP->mLoadingWnd == nullptr) return;
  aPMP->mLoadingWnd->LoadingStop();
  aPMP->mLoadingWnd->AnimationEnded();
  aPMP->mLoadingWnd = nullptr;
  RestoreLoadingPriority();
}
}  // namespace

void RestoreLoadingPriority() {
  if (ui_ptask == nullptr) return;
  NU_Change_Priority(ui_ptask, old_ui_priority);
  ui_ptask = nullptr;
}

CVideoCommandHandler::CVideoCommandHandler(CPMPPlayer* aPMP) : CPMPCommandHandler(aPMP) {
  mVideoFileInfo = MOV_File_INFO_t{};
}

CVideoCommandHandler::~CVideoCommandHandler() {
  delete mSmiViewer;
  mSmiViewer = nullptr;
}

bool CVideoCommandHandler::IsMusicPlayer() const { return mPMP->mCAppID == EAppMusicPlayer; }

void CVideoCommandHandler::HideCaption() {
  if (mSmiViewer != nullptr) mSmiViewer->HideCaption();
}

INT32 CVideoCommandHandler::GetFileInfo(const UNICHAR*, UNSIGNED, FILE_TYPE) {
  CCommandStack& stack = mPMP->mCommandStack;
  if (!stack.IsNewStack()) return 0;
  const UNICHAR* clip = stack.Clip();
  DBG_LINE(kFileInfoLogBit, "[Video Player] Reading Video file info:'%s'", Narrow(clip).c_str());
  const e_VEI_ErrCode status =
      VEI_GetFileInfo(clip, stack.Size(), stack.Size() == 0, stack.FileType(), &mVideoFileInfo);
  if (mVideoFileInfo.TimeDuration != 0 && mVideoFileInfo.TimeDuration < 1000) mVideoFileInfo.TimeDuration = 1000;

  if (stack.PlayMode() == CP_FILE_IPC_TO_AP_PLAY) {
    TagDetail& d = mPMP->mCPFileInfo;
    const std::u16string path = WideText(clip);
    const size_t slash = path.rfind(u'/');
    d.FileName = slash == std::u16string::npos ? path : path.substr(slash + 1);
    d.Location = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
    if (mVideoFileInfo.MovTitle != nullptr && mVideoFileInfo.MovTitle[0] != 0) {
      CopyWideText(d.Title, 50, WideText(mVideoFileInfo.MovTitle));
    } else {
      CopyWideText(d.Title, 50, CommonDlgText(LNONE));
    }
    CDataManager data;
    std::u16string format;
    if (mVideoFileInfo.FileFormat == VEI_MP4_FILE || mVideoFileInfo.FileFormat == VEI_ASF_FILE) {
      const char16_t* f = data.GetDetailFormatByFileName(EAppVideoPlayer, d.FileName);
      format = f != nullptr ? std::u16string(f) : std::u16string();
      if (format.empty() || format == u"Unknown") format = mVideoFileInfo.FileFormat == VEI_MP4_FILE ? u"MP4" : u"ASF";
    } else if (mVideoFileInfo.FileFormat == VEI_AVI_FILE) {
      format = u"AVI";
    } else {
      const char16_t* f = data.GetFormatByFileName(EAppVideoPlayer, d.FileName);
      format = f != nullptr ? std::u16string(f) : std::u16string();
    }
    CopyWideText(d.Format, 16, format);
    const std::string ms = std::to_string(mVideoFileInfo.TimeDuration);
    CopyWideText(d.Duration, 20, std::u16string(ms.begin(), ms.end()));
  }
  // A clip with sound only shows nothing in the video window.
  if (mVideoFileInfo.Vid_Type == 0) mPMP->ShowVideoWindow(FALSE);
  mPMP->mEnableVol = mVideoFileInfo.Aud_Type;
  DBG_LINE(kFileInfoLogBit,
           "[Video Player] Read Video file info(%d) - Vid:%d, Aud:%d, CP File Size:%d, FType:%d, TimeDuration : %d",
           static_cast<int>(status), static_cast<int>(mVideoFileInfo.Vid_Type),
           static_cast<int>(mVideoFileInfo.Aud_Type), static_cast<int>(stack.Size()),
           static_cast<int>(stack.FileType()), static_cast<int>(mVideoFileInfo.TimeDuration));
  stack.SetCurrentStack();
  return status;
}

void CVideoCommandHandler::PlayMedia(UNICHAR*, UNSIGNED, FILE_TYPE) {
  CPMPPlayer* p = mPMP;
  CCommandStack& stack = p->mCommandStack;
  BeginPlayRequest();
  p->mVideoStart = FALSE;
  if (!IsMusicPlayer()) Backlight(true);
  if (!p->CheckDisplaySilentPlayDialog(EPmpDlgSilentPlay)) {
    DBG_LINE(kPMPLogBit, "[Video Player] CVideoPlayerMain::PlayMedia() >> SilentMode");
    // Nothing plays: the backlight is not held for a clip that never started.
    if (!IsMusicPlayer()) Backlight(false);
    return;
  }
  p->mPMPInit = FALSE;
  if (stack.IsNewStack() && GetFileInfo(stack.Clip(), stack.Size(), stack.FileType()) != 0) {
    stack.ResetStack(FALSE);
    if (!IsMusicPlayer()) Backlight(false);
    FileCannotBePlayed();
    return;
  }
  if (theAppInterface != nullptr) theAppInterface->SetOpenedFilePath(stack.Clip());
  p->mPlayfromDlg = FALSE;
  if (!IsMusicPlayer()) p->Init_Control_time();

  if (p->mShowLoadingWnd && p->mLoadingWnd == nullptr && mVideoFileInfo.TimeDuration > kLoadingWndClipMs) {
    ui_ptask = NU_Current_Task_Pointer();
    old_ui_priority = NU_Change_Priority(ui_ptask, kLoadingPriority);
    p->mLoadingWnd = new CLoadingWnd;
    ASSERT(p->mLoadingWnd != nullptr);
    p->mLoadingWnd->SetWindow(0, 0, 320, 208, static_cast<LoadingWndStyle>(1));
    p->mLoadingWnd->LoadingStart(2);
    DBG_LINE(kPMPLogBit, "[Video Player] CVideoPlayerMain::PlayMedia() Create LoadingWnd ");
  }
  ASSERT(p->mMUIListener != nullptr);
  MGrafixProc::UpdateUILock();

  if (p->mCAppID == EAppVideoPlayer) {
    if (mSmiViewer == nullptr) {
      mSmiViewer = new CSmiViewer(p);
      UINT8 size = 0;
      VideoSettingDB settings;
      settings.GetCaptionSize(&size);
      mSmiViewer->InitSmiViewer(size, kCaptionColour);
    }
    mSmiViewer->LoadCaptionFile(stack.Clip());
  }

  const PMP_STATE_MACHINE before = p->mPMPState;
  p->mPMPState = PMP_STATE_START;
  const e_VEI_ErrCode result =
      VEI_playStart(stack.Clip(), stack.Size(), stack.Size() == 0, stack.FileType(), FALSE, p->mMUIListener);
  if (result != VEI_ERR_OK) {
    DBG_LINE(kPMPLogBit, "[Video Player] CVideoPlayerMain::PlayMedia() Play command failed(%d)", static_cast<int>(result));
    EndLoadingWnd(p);
    p->mPMPState = before;
    p->mAppLock = FALSE;
    if (!IsMusicPlayer()) Backlight(false);
    return;
  }
  p->mVideoMainActive = TRUE;
  gIndMainWndFlag = true;
  mPMPStart = TRUE;
}

INT16 CVideoCommandHandler::ON_ECMD_PMP_PLAY(void*) {
  CPMPPlayer* p = mPMP;
  CCommandStack& stack = p->mCommandStack;
  if (stack.Clip() == nullptr || gCallStatus_VT != 0) {
    p->mAppLock = FALSE;
    return 0;
  }
  p->mAppLock = TRUE;
  p->mLastPlay = FALSE;
  p->Backup_Video_State = p->mPMPState;
  e_VEI_ErrCode result = VEI_ERR_OK;
  switch (p->mPMPState) {
    case PMP_STATE_START:
    case PMP_STATE_RESUME:
      p->mPMPState = PMP_STATE_PAUSE;
      result = VEI_playPause();
      break;
    case PMP_STATE_PAUSE:
      if (!p->CheckDisplaySilentPlayDialog(EPmpDlgSilentResume)) return 5;
      p->mPMPState = PMP_STATE_RESUME;
      result = VEI_playResume();
      break;
    case PMP_STATE_STOP:
      PlayMedia(const_cast<UNICHAR*>(stack.Clip()), stack.Size(), stack.FileType());
      return 5;
    default:
      p->mAppLock = FALSE;
      return 5;
  }
  if (result != VEI_ERR_OK) {
    p->mPMPState = p->Backup_Video_State;
    DBG_LINE(kPMPLogBit, "[Video Player] PLAY Command fail (%d)", static_cast<int>(result));
    p->mAppLock = FALSE;
  }
  return static_cast<INT16>(result);
}

void CVideoCommandHandler::ON_ECMD_PMP_PLAY_VIA_PHONE(void* aData, UNSIGNED aSize, FILE_TYPE aType) {
  CPMPPlayer* p = mPMP;
  CCommandStack& stack = p->mCommandStack;
  const UNICHAR* clip = static_cast<const UNICHAR*>(aData);
  if ((clip == nullptr || clip[0] == 0) && stack.Clip() == nullptr && p->mCAppID != EAppCamcorder) {
    p->mAppLock = FALSE;
    return;
  }
  p->mAppLock = TRUE;
  UNICHAR path[kCommandClipChars] = {};
  CopyRequestedClip(clip, path);
  const PMP_STATE_MACHINE s = p->mPMPState;
  if (s == PMP_STATE_START || s == PMP_STATE_PAUSE || s == PMP_STATE_RESUME) {
    stack.SetData(path, aSize, aType);
    stack.SetSub(ECMD_PMP_PLAY_VIA_PHONE);
    if (VEI_playStop(FALSE) == VEI_ERR_OK) p->mPMPState = PMP_STATE_STOP_IN_PROGRESS;
    return;
  }
  stack.SetData(path, aSize, aType);
  PlayMedia(path, aSize, aType);
  if (p->mControlPanel != nullptr) p->mControlPanel->ShowControlPanel(p->mPMPState, TRUE);
}

void CVideoCommandHandler::ON_ECMD_PMP_STOP(void* aData) {
  CPMPPlayer* p = mPMP;
  DBG_LINE(kPMPLogBit, "[Video, Cmd Handler] Command: ECMD_PMP_STOP");
  const PMP_STATE_MACHINE s = p->mPMPState;
  if (s != PMP_STATE_START && s != PMP_STATE_PAUSE && s != PMP_STATE_RESUME) {
    DBG_LINE(kPMPLogBit, "[Video, Cmd Handler] Command: ECMD_PMP_STOP is discarded. Unexpected pmp state[%d]", s);
    return;
  }
  p->mAppLock = TRUE;
  const UNSIGNED cause = aData != nullptr ? *static_cast<const UNSIGNED*>(aData) : 0;
  // Moving to another clip does not show this one's first frame again.
  const BOOL firstFrame = cause == ECMD_PMP_PREVIOUS || cause == ECMD_PMP_NEXT ? FALSE : TRUE;
  if (VEI_playStop(firstFrame) == VEI_ERR_OK) p->mPMPState = PMP_STATE_STOP_IN_PROGRESS;
}

void CVideoCommandHandler::ON_ECMD_PMP_FF(void*) { BeginVideoSearch(true); }

void CVideoCommandHandler::ON_ECMD_PMP_REW(void*) { BeginVideoSearch(false); }

void CVideoCommandHandler::BeginVideoSearch(bool aForward) {
  CPMPPlayer* p = mPMP;
  if (!VEI_GetSeekableState()) {
    DBG_LINE(kPMPLogBit, "[Music Player] In case of AAC File format, FF/REW is unavailable from codec.");
    return;
  }
  const PMP_STATE_MACHINE s = p->mPMPState;
  if (!IsPlayingState(s)) return;
  DBG_LINE(kPMPLogBit, "[PMP Player] command : PMP %s(%d), PMP State : [%d]", aForward ? "Ff" : "Rew", aForward ? 7 : 8,
           s);
  if ((aForward ? VEI_playFF(1) : VEI_playREW(1)) == VEI_ERR_OK) {
    mPreviousState = s;
    mSearchFlag = aForward ? ECMD_PMP_FF : ECMD_PMP_REW;
    p->mPMPState = aForward ? PMP_STATE_FF : PMP_STATE_REW;
  }
}

void CVideoCommandHandler::ON_ECMD_PMP_SEARCH_RESUME(void*) {
  CPMPPlayer* p = mPMP;
  if (IsSearchingState(p->mPMPState)) {
    if (mSearchFlag == ECMD_PMP_FF) {
      VEI_playFF(0);
      p->mPMPState = mPreviousState;
    } else if (mSearchFlag == ECMD_PMP_REW) {
      VEI_playREW(0);
      p->mPMPState = mPreviousState;
    }
  } else if (p->mPMPState == PMP_STATE_STOP) {
    p->mAppLock = FALSE;
  }
  mSearchFlag = 0;
}

CPMPCommandHandler* MakeVideoCommandHandler(CPMPPlayer* aPlayer, AppId aApp) {
  if (aApp == EAppVideoPlayer) return new CVideoCommandHandler(aPlayer);
  if (aApp == EAppAlbum) return new CAlbumVideoCommandHandler(aPlayer);
  return nullptr;
}
