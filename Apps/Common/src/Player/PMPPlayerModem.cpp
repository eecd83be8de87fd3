// The player's command procedure: queued keys, the child windows' commands and the modem
// side's events (calls, alarms, ear jack, profile, lock key, Bluetooth, files handed over), and
// the answers to the player's own questions.
//
// Modem-side payloads are outside input: each handler checks the bytes it reads against the
// payload's length, drops a short message with a log line and logs and ignores values it
// does not know, so nothing the modem side sends can stop the phone.

#include <cstring>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/PMPCommandHandler.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "Apps/Common/inc/bluetooth_question.h"
#include "Apps/Common/inc/setting_page.h"
#include "Apps/Common/inc/text_table.h"
#include "base/ipc_categories.h"
#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"
#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "base/Settings/setting_manager.h"
#include "base/base/key.h"
#include "base/base/panic.h"
#include "base/base/superpage.h"
#include "drivers/audio/audio_manager.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "base/app_notices.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "SysUtil/byte_stream.h"

namespace {
constexpr INT32 kDialogMs = 3000;
constexpr UINT16 kSysDlgSwitchScreens = 4;
// Fixed offsets of the messages the player reads.
constexpr UINT kCallKindByte = 86;
constexpr UINT kPathUnits = kCommandClipChars;
// The device name shown in the pairing question, and the line that carries it.
constexpr UINT kPairNameMax = 33;
constexpr UINT kPairTextUnits = 61;

CAudioManager* Audio() { return CAudioManager::pSelf; }

SILENT_PLAY_MODE SilentMode() {
  return Audio() != nullptr ? Audio()->GetSilentPlayMode() : NORMAL_MODE;
}

void SetPlayInSilent(bool aPlay) {
  if (Audio() != nullptr) Audio()->SetPlayInSilent(aPlay);
}

// A modem-side message shorter than what its handler reads is dropped.
bool Short(UINT aSize, UINT aNeed, const char* aWhat) {
  if (aSize >= aNeed) return false;
  DBG_LINE(kPMPLogBit, "[PMP Player] %s: %u bytes, %u needed: dropped", aWhat, aSize, aNeed);
  return true;
}

using bytes::Le16;
using bytes::Le32;

void CommonText(UNICHAR* aOut, int aCapacity, ENUM_LCommon aId) {
  UTF8toUCS2(aOut, aCapacity, get_text(aId, TheSetting.GetData(DATA_LANGUAGE)));
}
// Sleeps with every level of the UI lock this task holds given back, and takes them again.
void WaitWithoutUILock(UNSIGNED aTicks) {
  UINT32 held = 0;
  while (TheUILock->m_level > 0 && TheUILock->m_pCurTask == TCC_Current_Task_Pointer()) {
    MGrafixProc::ReleaseUILock();
    ++held;
  }
  NU_Sleep(aTicks);
  for (; held > 0; --held) MGrafixProc::ObtainUILock();
}
}  // namespace

UINT32 PackFatDateTime(UINT16 year, UINT16 month, UINT16 day, UINT16 hour, UINT16 minute,
                       UINT16 second) {
  // FAT counts years from 1980 in 7 bits; anything outside cannot be stored.
  if (year < 1980 || year > 1980 + 127) return 0;
  const UINT32 date = (static_cast<UINT32>(year - 1980) << 9) | ((month & 0xFu) << 5) | (day & 0x1Fu);
  const UINT32 time = ((hour & 0x1Fu) << 11) | ((minute & 0x3Fu) << 5) | ((second / 2) & 0x1Fu);
  return (date << 16) | time;
}

void PayloadPath(UNICHAR* aOut, UINT32 aCapacity, const UINT8* aData, UINT aBytes) {
  UINT32 n = 0;
  for (UINT i = 0; i + 1 < aBytes && n + 1 < aCapacity; i += 2) {
    const UNICHAR c = Le16(aData + i);
    if (c == 0) break;
    aOut[n++] = c;
  }
  aOut[n] = 0;
}

void CPMPPlayer::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (aMainCmd == ECMD_MAIN_PMP_MUI && aSubCmd == kPMPQueuedKeySub) {
    if (aData != nullptr && aSize >= sizeof(rsEvent)) {
      rsEvent event;
      std::memcpy(&event, aData, sizeof event);
      GrafixWndCommandProc(&event);
    }
    return;
  }
  if (mPMPState == PMP_STATE_EXIT) return;

  ILibraryPMP* library = GetLibWnd();
  CDetailWnd* detail = library != nullptr ? library->GetDetailWnd() : nullptr;
  if (mOptionWnd != nullptr && !mOptionWnd->IsHidden()) {
    mOptionWnd->CommandProc(aMainCmd, aSubCmd, aData, aSize);
  } else if (mSettingPage != nullptr && !mSettingPage->IsHidden()) {
    mSettingPage->CommandProc(aMainCmd, aSubCmd, aData, aSize);
  } else if (library != nullptr &&
             (library->GetWindowVisibility() || (mLibraryStatus & ELIB_HAS_FOCUS) != 0)) {
    if (mCAppID != EAppAlbum && mLibraryWnd != nullptr) {
      mLibraryWnd->CommandProc(aMainCmd, aSubCmd, aData, aSize);
    }
  } else if (detail != nullptr && !detail->IsHidden()) {
    detail->CommandProc(aMainCmd, aSubCmd, aData, aSize);
  } else {
    CControlGrafixWnd::CommandProc(aMainCmd, aSubCmd, aData, aSize);
  }
  if ((aMainCmd & kCommandBits) != 0) return;
  const UINT size = aData != nullptr ? aSize : 0;
  HandleModemEvent(aMainCmd, aSubCmd, static_cast<const UINT8*>(aData), size);
}

void CPMPPlayer::HandleModemEvent(UNSIGNED aMainCmd, UNSIGNED aSubCmd, const UINT8* d, UINT n) {
  switch (aMainCmd) {
    case IPC_CMD_INFO:
      if (aSubCmd == IPC_SUB_CMD_BATT_LEVEL && !Short(n, 1, "battery level")) {
        if (d[0] == 0 && gTAConnStatus == 0 && IsPlayingState(mPMPState)) Toggle();
      }
      break;
    case IPC_CMD_UI_EVENT:
      if (aSubCmd == IPC_SUB_CMD_CALL_OFFERING) {
        OnCallOffering(d, n);
      } else if (aSubCmd == IPC_SUB_CMD_ALARM) {
        OnAlarm();
      } else if (aSubCmd == IPC_SUB_CMD_ALARM_END) {
        if (mPMPState == PMP_STATE_PAUSE && mCommandStack.Sub() == ECMD_PMP_PLAY &&
            gCallStatus == 0) {
          Toggle();
          mCommandStack.ResetStack(FALSE);
        }
      }
      break;
    case IPC_CMD_POWER:
      if (aSubCmd == IPC_SUB_CMD_SLEEP_RESPONSE && mPMPState == PMP_STATE_PAUSE) {
        mWakeUpMode = TRUE;
      }
      break;
    case IPC_CMD_SYS_CONTROL:
      if (aSubCmd == IPC_SUB_CMD_EXTERNAL_EVENT) {
        if (!Short(n, 1, "ear jack")) OnEarJack(d[0]);
      } else if (aSubCmd == IPC_SUB_CMD_AP_APP_RESUME) {
        if (!Short(n, 1, "application resume")) OnAppResume(d[0]);
      }
      break;
    case IPC_CMD_SETTING:
      if (aSubCmd == IPC_SUB_CMD_PROFILE) {
        if (!Short(n, 1, "profile")) OnProfile(d[0]);
      } else if (aSubCmd == IPC_SUB_CMD_LOCK_KEY) {
        OnLockKey(d, n);
      }
      break;
    case IPC_CMD_FILE:
      switch (aSubCmd) {
        case IPC_SUB_CMD_PLAY_FILE:
          OnPlayFile(d, n);
          break;
        case IPC_SUB_CMD_DIRECT_FILE_PLAY:
          OnDirectFilePlay(d, n);
          break;
        case IPC_SUB_CMD_RESPONSE_BROWSING:
          OnResponseBrowsing(d, n);
          break;
        case IPC_SUB_CMD_MEMORY_CONFIRM:
          ProcessMemoryConfirm(d, n);
          break;
        case IPC_SUB_CMD_FILE_DETAIL:
          OnFileDetail(d, n);
          break;
        case IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE:
          OnAttributeChange(d, n);
          break;
        default:
          break;
      }
      break;
    case IPC_CMD_BLUETOOTH:
      OnBluetooth(aSubCmd, d, n);
      break;
    case IPC_CMD_MP3:
      OnMp3(aSubCmd, d, n);
      break;
    case APP_DEFINED_EVENT:
      if (aSubCmd >= 1 && aSubCmd <= 9 && mLibraryWnd != nullptr && !mLibraryWnd->IsHidden()) {
        mLibraryWnd->RefreshLibrary(TRUE);
      }
      break;
    default:
      break;
  }
}

void CPMPPlayer::OnCallOffering(const UINT8* d, UINT n) {
  if (Short(n, kCallKindByte + 1, "call offering")) return;
  const UINT8 kind = d[kCallKindByte];
  if (kind == 0) {
    if (mCAppID == EAppMusicPlayer) {
      if (IsPlayingState(mPMPState)) {
        Toggle();
        StackResume();
      } else if (IsSearchingState(mPMPState)) {
        if (GetMusicOverriderValue() == 0) CAppInterface::SetBGMMode(EBgmActive);
        EndSearch();
        Toggle();
      }
    } else if (IsPlayingState(mPMPState)) {
      Toggle();
      StackResume();
    }
  } else if (kind == 1) {
    // A video call takes the screen and the sound: nothing is resumed afterwards.
    mCommandStack.ResetStack(TRUE);
  } else {
    DBG_LINE(kPMPLogBit, "[PMP Player] Error : IPC_SUB_CMD_CALL_OFFERING : Undefined Parameter(%d) ",
             kind);
  }
}

void CPMPPlayer::OnAlarm() {
  if (IsPlayingState(mPMPState)) {
    DBG_LINE(kPMPLogBit, "[PMP Player] VEI_playPause Start");
    Toggle();
    StackResume();
  }
  if (mCAppID == EAppMusicPlayer && IsSearchingState(mPMPState)) {
    BreakOffSearch();
  } else if (mCAppID == EAppVideoPlayer && IsSearchingState(mPMPState)) {
    StopVideoSearch();
  }
}

// A music search the modem side breaks off: with the overrider set the music stops where it is,
// else it goes on in the background.
void CPMPPlayer::BreakOffSearch() {
  if (GetMusicOverriderValue() != 0) {
    EndSearch();
    Toggle();
  } else {
    CAppInterface::SetBGMMode(EBgmActive);
    EndSearch();
  }
}

void CPMPPlayer::OnEarJack(UINT8 aInserted) {
  if (aInserted == 0) {
    DBG_LINE(kPMPLogBit, "[PMP Player] Earjack Off : Mode(%d),Pmp_Sts(%d)", SilentMode(),
             mPMPState);
    gSilentPlayUserConfirm = 0;
    if (IsPlayingState(mPMPState)) {
      CheckDisplaySilentPlayDialog(EPmpDlgSilentResume);
    } else if (IsSearchingState(mPMPState)) {
      EndSearch();
      CheckDisplaySilentPlayDialog(EPmpDlgSilentResume);
    }
  } else if (aInserted == 1) {
    if (gCallStatus != 0 || gAlarmstatus != 0) return;
    if (PmpDialogCmd == EPmpDlgSilentPlay || PmpDialogCmd == EPmpDlgSilentResume) {
      CAppInterface::RequestWaitingDlgDelete(mSilentChkDlgID);
      mSilentChkDlgID = 0;
      if (PmpDialogCmd == EPmpDlgSilentPlay) {
        if (mCommandStack.Clip() != nullptr && mCmdHandler != nullptr) {
          mCmdHandler->PlayMedia(const_cast<UNICHAR*>(mCommandStack.Clip()), mCommandStack.Size(),
                                 mCommandStack.FileType());
        }
      } else if (mPMPState == PMP_STATE_PAUSE) {
        Toggle();
      }
      PmpDialogCmd = 0;
    }
  } else {
    DBG_LINE(kPMPLogBit, "[PMP Player] Unknown ear jack value(%d): ignored", aInserted);
  }
}

void CPMPPlayer::OnAppResume(UINT8 aValue) {
  if (aValue == 0) {
    mCommandStack.ResetStack(FALSE);
  } else if (aValue == 1) {
    if (SilentMode() == SILENT_MODE) {
      SetPlayInSilent(true);
      gSilentPlayUserConfirm = 1;
    }
    if (mCAppID == EAppVideoPlayer && gLockStatus != 1) return;
    if (mPMPState == PMP_STATE_PAUSE && CAppInterface::GetBGMMode() != EBgmOff) {
      Toggle();
      mCommandStack.ResetStack(FALSE);
    }
  } else {
    DBG_LINE(kPMPLogBit,
             "[PMP Player] Error : Unknown Data From CP : IPC_SUB_CMD_AP_APP_RESUME(%d)", aValue);
  }
}

void CPMPPlayer::OnProfile(UINT8 aValue) {
  if (aValue == 1) {
    if (mCAppID == EAppMusicPlayer) {
      if (IsPlayingState(mPMPState) && !TheSuperPage.EarJack && !TheSuperPage.BtAVAudioPath) {
        Toggle();
        StackResume();
      }
    } else {
      DBG_LINE(kPMPLogBit, "[PMP Player] This Case could not exist : App(%d)", mCAppID);
    }
  } else if (mSilentChkDlgID != 0) {
    CAppInterface::RequestWaitingDlgDelete(mSilentChkDlgID);
    mSilentChkDlgID = 0;
  }
}

void CPMPPlayer::OnLockKey(const UINT8* d, UINT n) {
  if (Short(n, 2, "lock key")) return;
  DBG_LINE(kPMPLogBit, "[PMP Player] lock key(%d), screen(%#x)", d[0], d[1]);
  const UINT8 screen = d[1];
  if (screen == 0x10) {
    if (mIsDisplayDlg) RequestWaitingSysDlgDelete(-1);
    const bool attachment = mFileOpenTarget == 1 || mFileOpenTarget == 2;
    if (mCAppID != EAppMusicPlayer) {
      if (attachment) {
        mCommandStack.ResetStack(FALSE);
        mEndStatus = 1;
        CloseApplication();
      }
      if (IsPlayingState(mPMPState)) {
        if (mAppLock) {
          mCommandStack.SetSub(ECMD_PMP_PAUSE);
        } else {
          AutoPause();
        }
      } else if (mPMPState == PMP_STATE_PAUSE) {
        mCommandStack.ResetStack(FALSE);
      } else if (IsSearchingState(mPMPState)) {
        StopVideoSearch();
      } else if (mPMPState == PMP_STATE_STOP && mEndStatus == 1 && mCAppID != EAppAlbum) {
        CloseApplication();
      }
    } else {
      if (attachment) {
        mEndStatus = 1;
        CloseApplication();
      }
      if (IsPlayingState(mPMPState)) {
        if (GetMusicOverriderValue() != 0) {
          mAppLock = TRUE;
          Toggle();
        } else {
          CAppInterface::SetBGMMode(EBgmActive);
        }
      } else if (IsSearchingState(mPMPState)) {
        BreakOffSearch();
      } else if (mPMPState == PMP_STATE_STOP && mEndStatus == 1) {
        CloseApplication();
      }
    }
  } else if (screen == 0x11) {
    if (mCAppID == EAppVideoPlayer) {
      if (ApOwnsScreen()) {
        if (mLibraryWnd != nullptr) mLibraryWnd->GetInitialPlaylist(true);
        if (!mWakeUpMode && mCommandStack.IsStacked()) {
          mCommandStack.ResetStack(FALSE);
          mCmdHandler->ProcessCommand(mCommandStack.Sub(), nullptr);
        }
        if (gInitBrightMode) InitDisplayBrightness();
        gInitBrightMode = FALSE;
      }
    } else if (mCAppID == EAppMusicPlayer) {
      if (mLibraryWnd != nullptr) mLibraryWnd->GetInitialPlaylist(true);
      if (CAppInterface::GetBGMMode() == EBgmActive) CAppInterface::SetBGMMode(EBgmEnabled);
      if (mCommandStack.IsStacked() && mAppLock != 1) {
        mCommandStack.ResetStack(FALSE);
        if (mPMPState == PMP_STATE_STOP || mIsRemotePlayFirstTime) {
          mCmdHandler->ProcessCommand(mCommandStack.Sub(), nullptr);
        }
      }
    } else if (mCommandStack.IsStacked()) {
      mCmdHandler->ProcessCommand(mCommandStack.Sub(), nullptr);
      mCommandStack.ResetStack(FALSE);
    }
    mIsRemotePlayFirstTime = FALSE;
  } else {
    DBG_LINE(kPMPLogBit, "[PMP Player] Unknown lock key screen value(%#x): ignored", screen);
  }
  // A Bluetooth exchange cannot be confirmed while the screen changes hands: it is refused.
  if (mBtConfirmDlgID != 0) {
    const INT32 id = mBtConfirmDlgID;
    CAppInterface::RequestWaitingDlgDelete(id);
    HandleDialogWndEvent(EDlgWndClose, EIDNO, id);
  }
}

void CPMPPlayer::OnPlayFile(const UINT8* d, UINT n) {
  if (mAppLock) return;
  // Reserved byte, target, mode, at least an empty path unit, and the browsing byte.
  if (Short(n, 4, "play file")) return;
  const UINT8 target = d[1];
  const UINT8 mode = d[2];
  if (target != 1 && target != 2) {
    DBG_LINE(kPMPLogBit, "[PMP Player] play file for unknown target(%d): ignored", target);
    return;
  }
  if ((target == 1 && mode > 1) || (target == 2 && mode > 2)) {
    DBG_LINE(kPMPLogBit, "[PMP Player] play file with unknown mode(%d): ignored", mode);
    return;
  }
  mAttachfile = false;
  mFileOpenTarget = 0;
  mWakeUpMode = FALSE;
  mBrowsing = d[n - 1] == 1;
  const INT32 source = CAppInterface::GetTargetToPlayFile();
  if (source == 3) {
    mAttachfile = true;
    mFileOpenTarget = 2;
    DBG_LINE(kPMPLogBit, "[PMP Player] This File is E-Mail Temp File");
  } else if (source == 2) {
    mAttachfile = true;
    mFileOpenTarget = 1;
    DBG_LINE(kPMPLogBit, "[PMP Player] This File is MMS Temp File");
  }
  UNICHAR path[kPathUnits];
  PayloadPath(path, kPathUnits, d + 3, n - 4);
  mCommandStack.SetData(path, 0, GENERAL);
  mCommandStack.SetPlayMode(mAttachfile ? CP_FILE_IPC_TO_AP_PLAY : AP_FILE_IPC_TO_AP_PLAY);
  HideChildWindows();
  if (mAttachfile) mProfileMusic = TRUE;
  mCommandStack.SetSub(ECMD_PMP_PLAY_VIA_PHONE);
  if (target == 1) {
    gInitBrightMode = TRUE;
  } else {
    if (mode == 1 && SilentMode() == SILENT_MODE) {
      SetPlayInSilent(true);
      gSilentPlayUserConfirm = 1;
    }
    mIsRemotePlayFirstTime = TRUE;
    if (mode == 2) mProfileMusic = TRUE;
  }
  if (ApOwnsScreen() && mCommandStack.IsStacked()) {
    mCommandStack.ResetStack(FALSE);
    if (mLibraryWnd != nullptr) mLibraryWnd->GetInitialPlaylist(true);
    mCmdHandler->ON_ECMD_PMP_PLAY_VIA_PHONE(const_cast<UNICHAR*>(mCommandStack.Clip()),
                                            mCommandStack.Size(), mCommandStack.FileType());
  }
}

void CPMPPlayer::OnDirectFilePlay(const UINT8* d, UINT n) {
  DBG_LINE(kPMPLogBit, "[PMP player] CPMPPlayer::CommandProc >>>>> IPC_SUB_CMD_DIRECT_FILE_PLAY");
  if (mAppLock) return;
  // Reserved, target, size (4), path, then 8 trailing bytes with the lock, visibility and
  // browsing flags at their fixed places from the end.
  if (Short(n, 14, "direct file play")) return;
  const UINT8 target = d[1];
  if (target != 1 && target != 2) {
    DBG_LINE(kPMPLogBit, "[PMP Player] direct play for unknown target(%d): ignored", target);
    return;
  }
  mWakeUpMode = FALSE;
  const UINT32 size = Le32(d + 2);
  UNICHAR path[kPathUnits];
  PayloadPath(path, kPathUnits, d + 6, n - 14);
  mCommandStack.SetData(path, size, GENERAL);
  mCommandStack.SetPlayMode(CP_FILE_IPC_TO_AP_PLAY);
  mCPFileInfo.IsCPFile = TRUE;
  mCPFileInfo.FileSize = size;
  mCPFileInfo.FilePath = reinterpret_cast<const char16_t*>(path);
  mCPFileInfo.Locked = static_cast<INT8>(d[n - 8] == 1);
  mCPFileInfo.BTVisibility = d[n - 7] == 1;
  mBrowsing = d[n - 1] == 1;
  HideChildWindows();
  mCommandStack.SetSub(ECMD_PMP_PLAY_VIA_PHONE);
  if (target == 1) {
    gInitBrightMode = TRUE;
    mCPFileInfo.FileType = EVideo;
  } else {
    mCPFileInfo.FileType = ESound;
    mIsRemotePlayFirstTime = TRUE;
  }
  if (ApOwnsScreen() && mCommandStack.IsStacked()) {
    mCommandStack.ResetStack(FALSE);
    mCmdHandler->ON_ECMD_PMP_PLAY_VIA_PHONE(const_cast<UNICHAR*>(mCommandStack.Clip()),
                                            mCommandStack.Size(), mCommandStack.FileType());
  }
}

void CPMPPlayer::OnResponseBrowsing(const UINT8* d, UINT n) {
  if (mAppLock) return;
  if (Short(n, 9, "browsing answer")) return;
  if (!IsOwnTaskPlayer(mCAppID)) {
    DBG_LINE(kPMPLogBit, "[PMP Player] browsing answer for player(%d): ignored", mCAppID);
    return;
  }
  UNICHAR path[kPathUnits];
  PayloadPath(path, kPathUnits, d + 5, n - 9);
  mCommandStack.SetData(path, Le32(d + 1), GENERAL);
  mCommandStack.SetPlayMode(CP_FILE_IPC_TO_AP_PLAY);
  mCmdHandler->ON_ECMD_PMP_PLAY_VIA_PHONE(const_cast<UNICHAR*>(mCommandStack.Clip()),
                                          mCommandStack.Size(), mCommandStack.FileType());
}

void CPMPPlayer::OnFileDetail(const UINT8* d, UINT n) {
  if (mSEAgent != nullptr) mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL);
  if (mAppLock) return;
  if (Short(n, 12, "file detail")) return;
  mCPFileInfo.CreatedDate =
      PackFatDateTime(Le16(d), Le16(d + 2), Le16(d + 4), Le16(d + 6), Le16(d + 8), Le16(d + 10));
  ILibraryPMP* library = GetLibWnd();
  if (library != nullptr) library->ShowDetailsFromExternal(this);
}

void CPMPPlayer::OnAttributeChange(const UINT8* d, UINT n) {
  if (Short(n, 2, "attribute change")) return;
  UNICHAR path[kPathUnits];
  PayloadPath(path, kPathUnits, d + 2, n - 2);
  if (mCPFileInfo.FilePath != reinterpret_cast<const char16_t*>(path)) {
    DBG_LINE(kPMPLogBit, "[File Viewer] File Path is NOT Correct");
    return;
  }
  switch (d[1]) {
    case 0x00:
    case 0x01:
      mCPFileInfo.Locked = static_cast<INT8>(d[1]);
      break;
    case 0x10:
    case 0x11:
      mCPFileInfo.BTVisibility = d[1] == 0x11;
      break;
    case 0x20:
      break;
    default:
      // Outside data: logged and ignored rather than a fault report.
      DBG_LINE(kPMPLogBit, "[File Viewer] Current File is NOT CP File!!! (change %#x)", d[1]);
      break;
  }
}

void CPMPPlayer::OnBluetooth(UNSIGNED aSubCmd, const UINT8* d, UINT n) {
  switch (aSubCmd) {
    case IPC_SUB_CMD_RESP_CONNECT: {
      if (Short(n, 2, "headset connect")) return;
      DBG_LINE(kPMPLogBit, "[PMP Player][BT] connect: dlg(%d) %d %d", mIsDisplayDlg, d[0], d[1]);
      const bool idle = mPMPState == PMP_STATE_STOP || mPMPState == PMP_STATE_PAUSE ||
                        mPMPState == PMP_STATE_NONE;
      if (d[0] != 1 || (d[1] & 1) == 0 || !idle || mCmdHandler == nullptr) return;
      if ((mCAppID == EAppVideoPlayer || mCAppID == EAppAlbum) && gLockStatus != 1) {
        mCommandStack.SetSub(mCmdHandler->mBTCmdPlayMode == 0 ? ECMD_PMP_PLAY_VIA_BT_HEADSET
                                                              : ECMD_PMP_PLAY);
      } else if (mCmdHandler->mBTCmdPlayMode != 0) {
        Toggle();
      } else {
        mCmdHandler->ON_ECMD_PMP_PLAY_VIA_PHONE(const_cast<UNICHAR*>(mCommandStack.Clip()),
                                                mCommandStack.Size(), mCommandStack.FileType());
      }
      break;
    }
    case IPC_SUB_CMD_RESP_DISCONNECT:
      DBG_LINE(kPMPLogBit, "[PMP Player][BT] disconnect answer");
      break;
    case IPC_SUB_CMD_NOTIFY_EVENT: {
      if (mPMPState == PMP_STATE_BACK_IN_PROGRESS || mPMPState == PMP_STATE_EXIT) return;
      if (Short(n, 2, "headset event")) return;
      if (d[0] != 1 || d[1] != 3) return;
      gSilentPlayUserConfirm = 0;
      if (!IsPlayingState(mPMPState)) return;
      Toggle();
      UNICHAR text[kDlgTextUnits];
      CommonText(text, kDlgTextUnits, LDLG_BT_DISCONNECTED);
      CAppInterface::RegisterAppDlg(this, EDlgConfirmation, ECmdNone, text, 1000, 0);
      // Let the notice show before the question, without holding the UI lock meanwhile so
      // that the dialog and the keys go on.
      WaitWithoutUILock(1000);
      if (CheckDisplaySilentPlayDialog(EPmpDlgSilentResume)) {
        PmpDialogCmd = EPmpDlgBTResume;
        CommonText(text, kDlgTextUnits, LDLG_PLAY_VIA_PHONE);
        CAppInterface::RegisterAppDlg(this, EDlgQuestion, ECmdYesNo, text, kDialogMs, 0);
      }
      break;
    }
    case IPC_SUB_CMD_REQ_PAIRING: {
      if (Short(n, 1, "pairing request")) return;
      const UINT8 length = d[0];
      DBG_LINE(kPMPLogBit, "[PMP Player][BT] pairing, name length %d", length);
      if (mCAppID != EAppMusicPlayer && IsPlayingState(mPMPState)) Toggle();
      char name[kPairNameMax + 1] = "Other Device";
      if (length >= 1 && length <= kPairNameMax && n >= 1u + length) {
        std::memcpy(name, d + 1, length);
        name[length] = 0;
      }
      UNICHAR format[kPairTextUnits];
      CommonText(format, kPairTextUnits, LDLG_BT_SWITCH_TO_PAIR);
      UNICHAR wideName[kPairNameMax + 1];
      UTF8toUCS2(wideName, kPairNameMax + 1, name);
      // "...\n%s": the name replaces the one placeholder.
      static UNICHAR text[kPairTextUnits];
      UINT32 o = 0;
      for (UINT32 i = 0; format[i] != 0 && o + 1 < kPairTextUnits; ++i) {
        if (format[i] == u'%' && format[i + 1] == u's') {
          for (UINT32 k = 0; wideName[k] != 0 && o + 1 < kPairTextUnits; ++k) text[o++] = wideName[k];
          ++i;
        } else {
          text[o++] = format[i];
        }
      }
      text[o] = 0;
      mDialogID = RequestSysDlg(kSysDlgSwitchScreens, text);
      break;
    }
    case IPC_SUB_CMD_REQ_CONFIRM: {
      if (Short(n, 2, "confirm request")) return;
      const UINT8 timeout = d[0];
      const UINT8 chars = d[1];
      DBG_LINE(kPMPLogBit, "[PMP Player][BT] confirm: time-out %d, text %d", timeout, chars);
      if (n < 2u + 2u * chars) {
        Short(n, 2u + 2u * chars, "confirm request text");
        return;
      }
      if (mCAppID != EAppMusicPlayer && IsPlayingState(mPMPState)) Toggle();
      if (mCAppID == EAppVideoPlayer && IsSearchingState(mPMPState)) {
        if (mPMPState == PMP_STATE_FF) {
          DBG_LINE(kPMPLogBit, "[PMP Player][BT] =========== PMP_STATE_FF ========== ");
        }
        StopVideoSearch();
      }
      UNICHAR text[kDlgTextUnits];
      if (chars == 0) {
        UTF8toUCS2(text, kDlgTextUnits, get_text(LPMP_EXCHANGE_DATA, TheSetting.GetData(DATA_LANGUAGE)));
      } else {
        PayloadPath(text, kDlgTextUnits, d + 2, 2u * chars);
      }
      PmpDialogCmd = EPmpDlgBTRequestConfirm;
      mBtConfirmDlgID = CAppInterface::RegisterAppDlg(this, EDlgQuestionTimelimit, ECmdYesNo, text,
                                                      static_cast<INT32>(timeout) * 1000, 0);
      break;
    }
    case IPC_SUB_CMD_AVRCP_PLAY:
      DBG_LINE(kPMPLogBit, "[PMP Player][BT] AV Play!");
      if (!IsOwnTaskPlayer(mCAppID)) return;
      if (mPMPState != PMP_STATE_STOP && mPMPState != PMP_STATE_PAUSE) return;
      if (TheBluetooth.IsAVConnected()) {
        Toggle();
      } else {
        DBG_LINE(kPMPLogBit, "[PMP Player][BT][WARN] AV is not connected.");
      }
      break;
    case IPC_SUB_CMD_INFORM_MSG: {
      if (PmpDialogCmd == EPmpDlgSilentPlay || PmpDialogCmd == EPmpDlgSilentResume ||
          PmpDialogCmd == EPmpDlgBTResume) {
        DBG_LINE(kPMPLogBit, "[PMP Player][BT] but already the inform_popup was showed.");
        return;
      }
      if (Short(n, 1, "inform message")) return;
      const UINT8 chars = d[0];
      if (chars == 0) {
        DBG_LINE(kPMPLogBit, "[PMP Player][ERROR] invalid text length : %d", chars);
        return;
      }
      if (Short(n, 1u + 2u * chars, "inform message text")) return;
      UNICHAR text[kDlgTextUnits];
      PayloadPath(text, kDlgTextUnits, d + 1, 2u * chars);
      CAppInterface::RegisterAppDlg(this, EDlgConfirmation, ECmdNone, text, kDialogMs, 0);
      break;
    }
    default:
      break;
  }
}

void CPMPPlayer::OnMp3(UNSIGNED aSubCmd, const UINT8* d, UINT n) {
  if (aSubCmd == IPC_SUB_CMD_MP3_OFF) {
    mEndStatus = 1;
    mAppLock = TRUE;
    CloseApplication();
  } else if (aSubCmd == IPC_SUB_CMD_MP3_VOLUME) {
    if (Short(n, 1, "music volume")) return;
    const INT32 maxLevel = mControlPanel != nullptr ? mControlPanel->GetVolumeMaxLevel() : 14;
    if (d[0] > maxLevel) return;
    mVolume = d[0];
    if (Audio() != nullptr) Audio()->SetVolume(mVolume, AUDIO_CONTENT_MOVIE);
    if (mControlPanel != nullptr) mControlPanel->SetVolumeLevel(static_cast<INT16>(mVolume), FALSE);
  } else if (aSubCmd == IPC_SUB_CMD_MP3_PAUSE) {
    if (IsPlayingState(mPMPState)) Toggle();
  }
}

void CPMPPlayer::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  DBG_LINE(kPMPLogBit, "[PMP Player] dialog answer: question(%d) event(%d) op(%d) id(%d)",
           PmpDialogCmd, aDlgEvent, aOpCode, static_cast<int>(aAppDlgId));
  const bool unansweredConfirm = aDlgEvent == EDlgWndAutoClose && mBtConfirmDlgID != 0 &&
                                 aAppDlgId == mBtConfirmDlgID &&
                                 PmpDialogCmd == EPmpDlgBTRequestConfirm;
  if (unansweredConfirm) {
    // The confirm ran out of time: the headset hears no, as from the No key, and no stale
    // question is left to take some later dialog's answer.
    aDlgEvent = EDlgWndClose;
    aOpCode = EIDNO;
  }
  if (aDlgEvent == EDlgWndAutoClose) {
    if (mListNeedtoUpdate) {
      mListNeedtoUpdate = FALSE;
      if (mCommandStack.Sub() == ECMD_PMP_PREVIOUS) {
        mCmdHandler->ON_ECMD_PMP_PREVIOUS(nullptr);
      } else {
        mCmdHandler->ON_ECMD_PMP_NEXT(nullptr);
      }
    }
    return;
  }
  const bool music = mCAppID == EAppMusicPlayer;
  switch (PmpDialogCmd) {
    case EPmpDlgSilentPlay:
      gSilentPlayUserConfirm = 1;
      if (aOpCode == EIDYES) {
        SetPlayInSilent(true);
        if (mCommandStack.Clip() != nullptr) {
          mCmdHandler->PlayMedia(const_cast<UNICHAR*>(mCommandStack.Clip()), mCommandStack.Size(),
                                 mCommandStack.FileType());
        }
      } else if (aOpCode == EIDNO) {
        if (music) {
          gSilentPlayUserConfirm = 0;
        } else {
          SetPlayInSilent(false);
          if (mCommandStack.Clip() != nullptr) {
            mCmdHandler->PlayMedia(const_cast<UNICHAR*>(mCommandStack.Clip()),
                                   mCommandStack.Size(), mCommandStack.FileType());
          }
        }
      } else if ((aOpCode == EIDHALLSEINGON || aOpCode == EIDHALLSEINGOFF) &&
                 gAppCommand == EAppEmbeded) {
        UNICHAR text[kDlgTextUnits];
        CommonText(text, kDlgTextUnits, LDLG_PLAY_WITHOUT_SOUND);
        mSilentChkDlgID = CAppInterface::RegisterAppDlg(
            this, EDlgQuestion, aOpCode == EIDHALLSEINGON ? ECmdRotateYesNo : ECmdYesNo, text,
            kDialogMs, 0);
      }
      break;
    case EPmpDlgSilentResume:
      gSilentPlayUserConfirm = 1;
      if (aOpCode == EIDYES) {
        SetPlayInSilent(true);
        if (mPMPState == PMP_STATE_PAUSE) Toggle();
      } else if (aOpCode == EIDNO) {
        if (music) {
          gSilentPlayUserConfirm = 0;
          mCmdHandler->ON_ECMD_PMP_STOP(nullptr);
        } else {
          SetPlayInSilent(false);
          if (mPMPState == PMP_STATE_PAUSE) Toggle();
        }
      }
      break;
    case EPmpDlgBTResume:
      if (aOpCode == EIDYES && mPMPState == PMP_STATE_PAUSE) Toggle();
      break;
    case EPmpDlgBTRequestConfirm:
      mBtConfirmDlgID = 0;
      AnswerBluetoothQuestion(aOpCode == EIDYES);
      if (!music && mVideoMainActive && ApOwnsScreen() && mPMPState == PMP_STATE_PAUSE) Toggle();
      break;
    default:
      break;
  }
  const bool keep = aOpCode == EIDHALLSEINGOFF ||
                    (aOpCode == EIDHALLSEINGON && PmpDialogCmd == EPmpDlgSilentPlay);
  if (!keep) {
    PmpDialogCmd = 0;
    mSilentChkDlgID = 0;
  }
}
