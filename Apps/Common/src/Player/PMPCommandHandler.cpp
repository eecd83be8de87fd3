// The option-command dispatcher and the operations every player shares: stop, next and
// previous through the stop acknowledgement, play via phone or headset, set as ringtone,
// send via, lock and visibility, details, settings and the library's list operations.

#include "Apps/Common/inc/PMPCommandHandler.h"

#include <cstring>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "Apps/Common/inc/text_table.h"
#include "VOZarod/src/vei.h"
#include "base/ipc_categories.h"
#include "QNV5/API/qnv5.h"
#include "drivers/video/osd.h"
#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"
#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "base/Settings/setting_manager.h"
#include "base/base/panic.h"
#include "base/base/superpage.h"
#include "drivers/audio/audio_manager.h"
#include "SysUtil/byte_stream.h"

namespace {
constexpr UINT16 kSysDlgSwitchScreens = 4;
constexpr INT32 kUnsupportedWarningMs = 3000;
constexpr UINT32 kCategoryBytes = 4;

CAudioManager* Audio() { return CAudioManager::pSelf; }

UINT32 PathUnits(const UNICHAR* aPath) {
  UINT32 n = 0;
  while (aPath[n] != 0) ++n;
  return n;
}


void PutPath(std::vector<UINT8>& aOut, const UNICHAR* aPath, UINT32 aUnits) {
  for (UINT32 i = 0; i < aUnits; ++i) {
    bytes::AppendLe16(&aOut, aPath[i]);
  }
  aOut.push_back(0);
  aOut.push_back(0);
}

UINT8 UseOf(UNSIGNED aCommand) {
  switch (aCommand) {
    case ECMD_PMP_SETAS_VOICE_CALL_RINGTONE:
      return 2;
    case ECMD_PMP_SETAS_VIDEO_CALL_RINGTONE:
      return 3;
    default:
      return 4;
  }
}

UINT8 ChannelOf(UNSIGNED aCommand) {
  switch (aCommand) {
    case ECMD_PMP_SEND_VIA_MM_MSG:
      return 5;
    case ECMD_PMP_SEND_VIA_EMAIL:
      return 6;
    default:
      return 7;
  }
}

bool IsMessageChannel(UNSIGNED aCommand) {
  return aCommand == ECMD_PMP_SEND_VIA_MM_MSG || aCommand == ECMD_PMP_SEND_VIA_EMAIL;
}

void WarnTooLarge() {
  UNICHAR text[kDlgTextUnits];
  UTF8toUCS2(text, kDlgTextUnits, get_text(LPMP_FILESIZE_LIMIT, TheSetting.GetData(DATA_LANGUAGE)));
  CAppInterface::RegisterAppDlg(nullptr, EDlgWarning, ECmdNone, text, 3000, 0);
}
}  // namespace

UINT32 BuildSetAsMessage(std::vector<UINT8>& aOut, UINT8 aUse, UINT32 aSize, UINT8 aKind,
                         const UNICHAR* aPath) {
  aOut.clear();
  const UINT32 units = PathUnits(aPath) + 1;
  const UINT32 length = 15 + 2 * units;
  // The path travels whole or not at all: a cut path would name another file.
  if (length - kCategoryBytes > kPMPMessageBytes || units > 0xFFFF) return 0;
  bytes::AppendLe32(&aOut, IPC_SEND_CMD_FILE);
  aOut.push_back(IPC_SEND_SUB_CMD_REQUEST_SET_AS);
  aOut.push_back(aUse);
  bytes::AppendLe32(&aOut, aSize);
  aOut.push_back(aKind);
  aOut.push_back(0);
  aOut.push_back(0);
  bytes::AppendLe16(&aOut, units);
  PutPath(aOut, aPath, units - 1);
  return length;
}

UINT32 BuildSendViaMessage(std::vector<UINT8>& aOut, UINT8 aChannel, UINT32 aSize, UINT8 aKind,
                           const UNICHAR* aPath) {
  aOut.clear();
  const UINT32 units = PathUnits(aPath) + 1;
  const UINT32 length = 11 + 2 * units;
  if (length - kCategoryBytes > kPMPMessageBytes) return 0;
  bytes::AppendLe32(&aOut, IPC_SEND_CMD_FILE);
  aOut.push_back(IPC_SEND_SUB_CMD_REQUEST_SEND_VIA);
  aOut.push_back(aChannel);
  bytes::AppendLe32(&aOut, aSize);
  aOut.push_back(aKind);
  PutPath(aOut, aPath, units - 1);
  return length;
}

CPMPCommandHandler::CPMPCommandHandler(CPMPPlayer* aPMP) : mPMP(aPMP) {}

void CPMPCommandHandler::SendToModem(const std::vector<UINT8>& aMessage) {
  if (mPMP->mSEAgent == nullptr || aMessage.size() < 5) {
    DBG_LINE(kPMPLogBit, "[PMP Player] no link agent: message not sent");
    return;
  }
  const UNSIGNED main = bytes::Le32(aMessage.data());
  mPMP->mSEAgent->SendMessage(main, aMessage[4], aMessage.data() + 5,
                              static_cast<UINT>(aMessage.size() - 5));
}

UINT32 CPMPCommandHandler::FileSize(const UNICHAR* aPath) {
  t_stat st{};
  if (qnv5_stat(aPath, &st) != 0) return 0;
  return static_cast<UINT32>(st.st_size);
}

bool CPMPCommandHandler::IsModemClip() {
  return mPMP->mCommandStack.PlayMode() == CP_FILE_IPC_TO_AP_PLAY;
}

void CPMPCommandHandler::BeginPlayRequest() {
  PMPOption_flag = TRUE;
  mPMP->mErrorStatus = FALSE;
  mPMP->mAppLock = TRUE;
  mPMP->mLastPlay = FALSE;
}

void CPMPCommandHandler::CopyRequestedClip(const UNICHAR* aClip, UNICHAR* aPath) {
  const UNICHAR* from = aClip != nullptr && aClip[0] != 0 ? aClip : mPMP->mCommandStack.Clip();
  UINT32 i = 0;
  for (; from != nullptr && i + 1 < kCommandClipChars && from[i] != 0; ++i) aPath[i] = from[i];
  aPath[i] = 0;
}

void CPMPCommandHandler::PauseIfPlaying() {
  if (IsPlayingState(mPMP->mPMPState)) ON_ECMD_PMP_PLAY(nullptr);
}

KeyEventConsumed CPMPCommandHandler::ProcessCommand(UNSIGNED aCmdID, void* aData) {
  DBG_LINE(kPMPLogBit, "[PMP Player] PMP command event handler - CmdID: %d",
           static_cast<int>(aCmdID));
  CCommandStack& stack = mPMP->mCommandStack;
  ILibraryPMP* library = mPMP->GetLibWnd();
  UNICHAR* pendingClip = const_cast<UNICHAR*>(stack.Clip());
  switch (aCmdID) {
    case ECMD_PMP_PLAY:
      ON_ECMD_PMP_PLAY(aData);
      break;
    case ECMD_PMP_TRANSFER_TO_PHONE_OR_BT:
      TransferPhoneOrBT();
      break;
    case ECMD_PMP_STOP:
      Stop(aData);
      break;
    case ECMD_PMP_ADD_FAVORITES_SELECTED:
      ON_ECMD_PMP_ADD_FAVORITES_SELECTED(&mSelectedFileID);
      break;
    case ECMD_PMP_DO_NOT_PLAY:
      ON_ECMD_PMP_DO_NOT_PLAY(&mSelectedFileID);
      break;
    case static_cast<UNSIGNED>(ECMD_PMP_OPEN_PLAYLIST):
      ON_ECMD_PMP_OPEN_PLAYLIST(aData);
      break;
    case ECMD_PMP_SEND_VIA_MM_MSG:
    case ECMD_PMP_SEND_VIA_EMAIL:
    case ECMD_PMP_SEND_VIA_BT:
      if (IsModemClip()) {
        ON_ECMD_SEND_VIA(aCmdID, pendingClip, stack.Size());
      } else {
        ON_ECMD_SEND_VIA(aCmdID, aData != nullptr ? aData : pendingClip);
      }
      break;
    case ECMD_PMP_SETAS_VOICE_CALL_RINGTONE:
    case ECMD_PMP_SETAS_VIDEO_CALL_RINGTONE:
    case ECMD_PMP_SETAS_CALLER_RINGTONE:
      ON_ECMD_SETAS(aCmdID, aData != nullptr ? aData : pendingClip);
      break;
    case ECMD_PMP_LOCK:
      ON_ECMD_PMP_LOCK_UNLOCK(&mSelectedFileID);
      break;
    case ECMD_PMP_BT_VISIBILITY_SELECTED:
      if (IsModemClip()) {
        mPMP->ToggleBTVisibility(stack.PlayMode());
      } else if (library != nullptr) {
        library->ToggleBTVisibility(true);
      }
      break;
    case static_cast<UNSIGNED>(ECMD_PMP_BT_VISIBILITY_MULTIPLE):
    case ECMD_PMP_BT_VISIBILITY_ALL:
    case ECMD_PMP_ADD_OTHER_LIST_MULTIPLE:
    case ECMD_PMP_BACK:
      break;
    case ECMD_PMP_DETAILS:
      if (IsModemClip()) {
        if (mPMP->mSEAgent != nullptr) {
          mPMP->mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL);
        }
        if (pendingClip != nullptr) RequestDetailCPFile(PlayerFileKind(mPMP->mCAppID), pendingClip);
      } else if (library != nullptr) {
        library->ShowDetailsFromExternal(mPMP);
      }
      break;
    case ECMD_PMP_SETTINGS:
      ON_ECMD_PMP_SETTINGS(aData);
      break;
    case ECMD_PMP_PLAY_VIA_PHONE:
    case ECMD_PMP_PLAY_VIA_BT_HEADSET:
      PlayNow(aCmdID, aData);
      break;
    case ECMD_PMP_ADD_OTHER_LIST_SELECTED:
      ON_ECMD_PMP_ADD_OTHER_LIST_SELECTED(aData);
      break;
    case ECMD_PMP_REMOVE_FROM_PLAY_LIST:
      if (library != nullptr && library->GetCurrentFile() != nullptr) {
        mPMP->mLibraryStatus |= ELIB_HAS_FOCUS;
        ON_ECMD_PMP_REMOVE_SELECTED(&mSelectedFileID);
      }
      break;
    case ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED:
      if (library != nullptr) library->AddToFavourite();
      break;
    case ECMD_ALBUM_DELETE_SELECTED:
    case ECMD_ALBUM_REMOVE_SELECTED:
      mPMP->OpenDialog(aCmdID);
      break;
    case ECMD_ALBUM_LOCK:
      if (library != nullptr) library->LockCurrentFile(false);
      break;
    case ECMD_PMP_PREVIOUS:
      mPMP->mAppLock = TRUE;
      ON_ECMD_PMP_PREVIOUS(aData);
      break;
    case ECMD_PMP_NEXT:
      mPMP->mAppLock = TRUE;
      mPMP->mKeyClick = TRUE;
      ON_ECMD_PMP_NEXT(nullptr);
      break;
    case ECMD_PMP_REW:
      stack.SetState(0);
      ON_ECMD_PMP_REW(aData);
      break;
    case ECMD_PMP_FF:
      stack.SetState(0);
      ON_ECMD_PMP_FF(aData);
      break;
    case ECMD_PMP_SEARCH_RESUME:
      // The engine stopped sounding since the search began: there is nothing to resume.
      if (stack.State() != kStackEngineStopped) {
        mPMP->mAppLock = TRUE;
        ON_ECMD_PMP_SEARCH_RESUME(aData);
      }
      break;
    case ECMD_ALBUM_ADD_TO_OTHER_LIST_SELECTED:
      if (library != nullptr) library->AddToOtherList();
      break;
    case ECMD_ALBUM_BT_VISIBILITY_SELECTED:
      if (library != nullptr) library->ToggleBTVisibility(false);
      break;
    default:
      return EKeyNotConsumed;
  }
  const PMP_STATE_MACHINE state = mPMP->mPMPState;
  const bool quiet = state == PMP_STATE_STOP_IN_PROGRESS || state == PMP_STATE_EXIT ||
                     (aCmdID == ECMD_PMP_DETAILS && state == PMP_STATE_PAUSE);
  if (!quiet && mPMP->mControlPanel != nullptr) {
    mPMP->mControlPanel->ShowControlPanel(state, TRUE);
  }
  return EKeyConsumed;
}

void CPMPCommandHandler::Stop(void* aData) {
  if (mPMP->mPMPState == PMP_STATE_STOP) return;
  mPMP->mAppLock = TRUE;
  if (Audio() != nullptr && Audio()->GetSilentPlayMode() == SILENT_MODE) {
    gSilentPlayUserConfirm = 0;
  }
  if (IsPlayingState(mPMP->mPMPState) || mPMP->mPMPState == PMP_STATE_PAUSE) {
    ON_ECMD_PMP_STOP(aData);
  }
}

void CPMPCommandHandler::TransferPhoneOrBT() {
  gSilentPlayUserConfirm = 0;
  if (TheBluetooth.IsAVConnected()) {
    if (TheSuperPage.BtAVAudioPath) {
      if (Audio() != nullptr) Audio()->SetBluetooth(false);
      if (mPMP->mPMPState == PMP_STATE_PAUSE &&
          mPMP->CheckDisplaySilentPlayDialog(EPmpDlgSilentResume)) {
        ON_ECMD_PMP_PLAY(nullptr);
      }
    } else {
      if (Audio() != nullptr) Audio()->SetBluetooth(true);
      if (mPMP->mPMPState == PMP_STATE_PAUSE) ON_ECMD_PMP_PLAY(nullptr);
    }
    return;
  }
  PauseIfPlaying();
  TheBluetooth.ConnectAV();
  mBTCmdPlayMode = 1;
  mDialogID = mPMP->RequestSysDlg(kSysDlgSwitchScreens, nullptr);
}

void CPMPCommandHandler::PlayNow(UNSIGNED aCmd, void* aData) {
  CCommandStack& stack = mPMP->mCommandStack;
  mPMP->mAppLock = TRUE;
  if (aData != nullptr) {
    stack.SetData(static_cast<const UNICHAR*>(aData), 0, GENERAL);
    stack.SetPlayMode(AP_FILE_DEFAULT_AP_PLAY);
  }
  if (aCmd == ECMD_PMP_PLAY_VIA_BT_HEADSET) {
    if (TheBluetooth.IsAVConnected()) {
      if (!TheSuperPage.BtAVAudioPath && Audio() != nullptr) {
        Audio()->SetMute(true);
        Audio()->SetBluetooth(true);
      }
    } else {
      PauseIfPlaying();
      if (mPMP->mCAppID == EAppAlbum && mPMP->mPMPState == PMP_STATE_NONE) {
        H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
      }
      TheBluetooth.ConnectAV();
      mBTCmdPlayMode = 0;
      mDialogID = mPMP->RequestSysDlg(kSysDlgSwitchScreens, nullptr);
      // The clip starts when the headset's connection answer arrives.
      mPMP->mAppLock = FALSE;
      return;
    }
  } else if (TheSuperPage.BtAVAudioPath && Audio() != nullptr) {
    Audio()->SetMute(true);
    Audio()->SetBluetooth(false);
  }
  ON_ECMD_PMP_PLAY_VIA_PHONE(const_cast<UNICHAR*>(stack.Clip()), stack.Size(), stack.FileType());
}

void CPMPCommandHandler::ON_ECMD_SETAS(UNSIGNED aCommand, void* aData) {
  PauseIfPlaying();
  const UNICHAR* path = static_cast<const UNICHAR*>(aData);
  const UINT8 use = UseOf(aCommand);
  mPMP->mNeedSwitch = aCommand == ECMD_PMP_SETAS_CALLER_RINGTONE;
  if (mPMP->mCAppID != EAppMusicPlayer && mPMP->mCAppID != EAppVideoPlayer) {
    DBG_LINE(KERROR, "[PMP Player] set as from player(%d): refused", mPMP->mCAppID);
    return;
  }
  if (aCommand == ECMD_ALBUM_SET_AS_WALLPAPER || path == nullptr) return;
  std::vector<UINT8> message;
  if (BuildSetAsMessage(message, use, FileSize(path), PlayerFileKind(mPMP->mCAppID), path) == 0) {
    DBG_LINE(kPMPLogBit, "[PMP Player] set as: path too long for the link, not sent");
    return;
  }
  SendToModem(message);
}

void CPMPCommandHandler::ON_ECMD_SEND_VIA(UNSIGNED aCommand, void* aData) {
  const UNICHAR* path = static_cast<const UNICHAR*>(aData);
  if (path == nullptr) {
    DBG_LINE(KERROR, "[PMP Player] send via without a file");
    return;
  }
  const UINT32 size = FileSize(path);
  if (IsMessageChannel(aCommand) && size >= kMessageSizeLimit) {
    WarnTooLarge();
    return;
  }
  PauseIfPlaying();
  std::vector<UINT8> message;
  if (BuildSendViaMessage(message, ChannelOf(aCommand), size, PlayerFileKind(mPMP->mCAppID),
                          path) == 0) {
    DBG_LINE(kPMPLogBit, "[PMP Player] send via: path too long for the link, not sent");
    return;
  }
  SendToModem(message);
}

void CPMPCommandHandler::ON_ECMD_SEND_VIA(UNSIGNED aCommand, UNICHAR* aFilePath,
                                          unsigned int aFileSize) {
  if (aFilePath == nullptr) {
    DBG_LINE(KERROR, "[PMP Player] send via without a file");
    return;
  }
  if (IsMessageChannel(aCommand) && aFileSize >= kMessageSizeLimit) {
    WarnTooLarge();
    return;
  }
  PauseIfPlaying();
  RequestSendViaCPFile(ChannelOf(aCommand), aFileSize, PlayerFileKind(mPMP->mCAppID), aFilePath);
}

void CPMPCommandHandler::ON_ECMD_PMP_ADD_OTHER_LIST_SELECTED(void*) {
  mPMP->mLibraryStatus |= ELIB_HAS_FOCUS;
  if (ILibraryPMP* library = mPMP->GetLibWnd()) library->AddToOtherList();
}

void CPMPCommandHandler::ON_ECMD_PMP_ADD_FAVORITES_SELECTED(void*) {
  mPMP->mLibraryStatus |= ELIB_HAS_FOCUS;
  if (ILibraryPMP* library = mPMP->GetLibWnd()) library->AddToFavourite();
}

void CPMPCommandHandler::ON_ECMD_PMP_DO_NOT_PLAY(void*) {
  ILibraryPMP* library = mPMP->GetLibWnd();
  if (library != nullptr && library->GetCurrentFileforLockandDonotplay() != nullptr) {
    library->DoNotPlayCurrentFile(0);
  }
}

void CPMPCommandHandler::ON_ECMD_PMP_REMOVE_SELECTED(void*) {
  ILibraryPMP* library = mPMP->GetLibWnd();
  if (library != nullptr && library->GetCurrentFile() != nullptr) library->RemoveCurrentFile();
}

void CPMPCommandHandler::ON_ECMD_PMP_LOCK_UNLOCK(void*) {
  DBG_LINE(kPMPLogBit, "PMPCommandHandler::ON_ECMD_PMP_LOCK_UNLOCK Protection Update : Mode(%d)",
           mPMP->mCommandStack.PlayMode());
  if (IsModemClip()) {
    mPMP->Lock(mPMP->mCommandStack.Clip(), mPMP->mCommandStack.PlayMode());
    return;
  }
  ILibraryPMP* library = mPMP->GetLibWnd();
  if (library != nullptr && library->GetCurrentFileforLockandDonotplay() != nullptr) {
    library->LockCurrentFile(true);
    mPMP->mOptionState.mUpdateForce = TRUE;
  }
}

void CPMPCommandHandler::SettingsPause(const char* aLog) {
  if (mPMP->mCAppID != EAppVideoPlayer || !IsPlayingState(mPMP->mPMPState)) return;
  mPMP->mPMPState = PMP_STATE_PAUSE;
  const INT32 result = VEI_playPause();
  if (aLog != nullptr) DBG_LINE(kPMPLogBit, aLog, static_cast<int>(result), mPMP->mPMPState);
  mPMP->mCommandStack.SetSub(ECMD_PMP_PLAY);
}

void CPMPCommandHandler::ON_ECMD_PMP_SETTINGS(void*) {
  SettingsPause(nullptr);
  mPMP->ShowSettingWnd();
}

void CPMPCommandHandler::ON_ECMD_PMP_OPEN_PLAYLIST(void*) {
  SettingsPause("[PMP Player] command : Libray Window's PMP Pause(%d), PMP State : [%d]");
  mPMP->ShowLibraryWnd(TRUE);
}

void CPMPCommandHandler::ON_ECMD_PMP_NEXT(void* aData) {
  const bool byUser = aData == nullptr || *static_cast<const UINT8*>(aData) == 1;
  CCommandStack& stack = mPMP->mCommandStack;
  mPMP->mPrePMPState = mPMP->mPMPState;
  if (IsPlayingState(mPMP->mPMPState) || mPMP->mPMPState == PMP_STATE_PAUSE) {
    // The stop's acknowledgement finds the pending next and goes on with it.
    stack.SetSub(ECMD_PMP_NEXT);
    UNSIGNED sub = ECMD_PMP_NEXT;
    ON_ECMD_PMP_STOP(&sub);
    mPMP->mKeyClick = FALSE;
    return;
  }
  if (IsModemClip()) {
    mPMP->mAppLock = FALSE;
    mPMP->mKeyClick = FALSE;
    return;
  }
  ILibraryPMP* library = mPMP->GetLibWnd();
  if (library == nullptr) {
    mPMP->mAppLock = FALSE;
    return;
  }
  if (stack.PlayMode() == AP_FILE_IPC_TO_AP_PLAY && mPMP->mProfileMusic) {
    const UNICHAR* next = library->GetNextFile(-1, FALSE);
    if (next == nullptr || next[0] == 0) {
      mPMP->mAppLock = FALSE;
      return;
    }
    mPMP->mEndStatus = 1;
    mPMP->mAppLock = TRUE;
    stack.ResetStack(TRUE);
    mPMP->CloseApplication();
    return;
  }
  const UNICHAR* next = library->GetNextFile(-1, byUser);
  if (byUser) {
    if (mPMP->mControlPanel != nullptr) mPMP->mControlPanel->ShowControlPanel(PMP_STATE_NEXT, TRUE);
    NU_Sleep(100);
    if (mPMP->mControlPanel != nullptr) {
      mPMP->mControlPanel->ShowControlPanel(mPMP->mPrePMPState, TRUE);
    }
  } else if (next == nullptr || next[0] == 0) {
    mPMP->mAppLock = FALSE;
    return;
  }
  if (next == nullptr || next[0] == 0) next = library->GetCurrentFile();
  if (next == nullptr || next[0] == 0) {
    mPMP->mAppLock = FALSE;
    return;
  }
  stack.SetData(next, 0, GENERAL);
  mPMP->mShowLib = FALSE;
  if (byUser) {
    ON_ECMD_PMP_PLAY(nullptr);
  } else {
    PlayNextPassingOver(library);
  }
  mPMP->mKeyClick = FALSE;
}

void CPMPCommandHandler::PlayNextPassingOver(ILibraryPMP* aLibrary) {
  CCommandStack& stack = mPMP->mCommandStack;
  const UINT16 count = aLibrary->GetCurrentListCount();
  mPassingOver = true;
  for (UINT16 tried = 1;; ++tried) {
    mCannotPlay = false;
    ON_ECMD_PMP_PLAY(nullptr);
    if (!mCannotPlay || tried >= count) break;
    DBG_LINE(kPMPLogBit, "[PMP Player] passes over a file it cannot play");
    const UNICHAR* next = aLibrary->GetNextFile(-1, FALSE);
    if (next == nullptr || next[0] == 0) break;
    stack.SetData(next, 0, GENERAL);
  }
  mPassingOver = false;
  if (mCannotPlay) FileCannotBePlayed();
}

void CPMPCommandHandler::FileCannotBePlayed() {
  mCannotPlay = true;
  mPMP->mAppLock = FALSE;
  PMPOption_flag = FALSE;
  mPMP->mShowLib = TRUE;
  if (mPassingOver) return;
  // The player's own screen would show the last file's panel over nothing: the library comes
  // back, as when a person sweeps to it, and the message stands over it. A file of the modem
  // side and the album's clips have no library of the player to go back to.
  if (mPMP->mCAppID != EAppAlbum && mPMP->mCommandStack.PlayMode() == AP_FILE_DEFAULT_AP_PLAY &&
      mPMP->mLibraryWnd != nullptr && !gLibraryWndOpend) {
    mPMP->RemoveTitle();
    mPMP->ShowLibraryWnd(FALSE);
    gLibraryWndOpend = 1;
  }
  UNICHAR text[kDlgTextUnits];
  UTF8toUCS2(text, kDlgTextUnits, get_text(LDOC_UNSUPPORTED_TYPE, TheSetting.GetData(DATA_LANGUAGE)));
  CAppInterface::RegisterAppDlg(nullptr, EDlgWarning, ECmdNone, text, kUnsupportedWarningMs, 0);
}

void CPMPCommandHandler::ON_ECMD_PMP_PREVIOUS(void*) {
  CCommandStack& stack = mPMP->mCommandStack;
  mPMP->mPrePMPState = mPMP->mPMPState;
  if (IsPlayingState(mPMP->mPMPState) || mPMP->mPMPState == PMP_STATE_PAUSE) {
    stack.SetSub(ECMD_PMP_PREVIOUS);
    UNSIGNED sub = ECMD_PMP_PREVIOUS;
    ON_ECMD_PMP_STOP(&sub);
    mPMP->mKeyClick = FALSE;
    return;
  }
  ILibraryPMP* library = mPMP->GetLibWnd();
  if (IsModemClip() || library == nullptr) {
    mPMP->mAppLock = FALSE;
    return;
  }
  if (mPMP->mControlPanel != nullptr) {
    mPMP->mControlPanel->ShowControlPanel(PMP_STATE_PREVIOUS, TRUE);
  }
  NU_Sleep(100);
  if (mPMP->mControlPanel != nullptr) {
    mPMP->mControlPanel->ShowControlPanel(mPMP->mPrePMPState, TRUE);
  }
  const UNICHAR* previous = library->GetPreviousFile(-1);
  if (previous == nullptr || previous[0] == 0) previous = library->GetCurrentFile();
  if (previous == nullptr || previous[0] == 0) {
    mPMP->mAppLock = FALSE;
    return;
  }
  stack.SetData(previous, 0, GENERAL);
  ON_ECMD_PMP_PLAY(const_cast<UNICHAR*>(stack.Clip()));
}
