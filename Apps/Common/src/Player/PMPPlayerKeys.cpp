// The player's own keys and sweeps: touch pad, ear set, hall sensor and the Bluetooth
// headset's remote turn into player commands, volume steps and the option, library and
// settings windows.

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/PMPCommandHandler.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "base/key_events.h"
#include "VOZarod/src/vei.h"
#include "base/ipc_categories.h"
#include "base/DBGUTL/debug.h"
#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "base/base/key.h"
#include "base/base/panic.h"
#include "base/base/superpage.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/lcd/lcdc_task.h"
#include "Apps/Album/AppUI/inc/album_command.h"

namespace {
CAudioManager* Audio() { return CAudioManager::pSelf; }

SILENT_PLAY_MODE SilentMode() {
  return Audio() != nullptr ? Audio()->GetSilentPlayMode() : NORMAL_MODE;
}

void LcdOn() {
  UNSIGNED message[1] = {LCD_ON};
  const STATUS status = NU_Send_To_Queue(LCDC_GetQueue(), message, 1, NU_SUSPEND);
  // Only a broken queue refuses a waiting send.
  ASSERT(status == NU_SUCCESS);
}
}  // namespace

void CPMPPlayer::PostCommand(UNSIGNED aSub) {
  CommandProc(ECMD_MAIN_PMP_UIEVENT, aSub, nullptr, 0);
}

INT32 CPMPPlayer::GrafixWndCommandProc(rsEvent* pEvent) {
  DBG_LINE(kPMPLogBit, "[PMP Player] key type(%#x) button(%d)", pEvent->eventType,
           pEvent->eventButtons);
  // Any key of the user's keeps the player from being sent back as idle.
  if (theAppMsgTask != nullptr) theAppMsgTask->ResetAppIdleTimer();
  const bool remote = pEvent->eventType == avrcKeyPressed;
  if (!remote) LcdOn();
  const bool embedded = gAppCommand == EAppEmbeded;
  if (embedded && pEvent->eventType == tkeyClick) {
    if (pEvent->eventButtons == EKEYCPHALLSENSINGON || pEvent->eventButtons == EKEYCPHALLSENSINGOFF) {
      TheSuperPage.HallSensing = pEvent->eventButtons == EKEYCPHALLSENSINGON ? 1 : 0;
      ShowPanel();
      return 0;
    }
  }
  const bool btSearching = TheSuperPage.BtAVAudioPath && IsSearchingState(mPMPState);
  UNSIGNED cmd = 0;

  if (embedded && TheSuperPage.HallSensing == 1) {
    // Turned to landscape: only the camera key and the back key count.
    if (pEvent->eventType != tkeyClick) return 0;
    if (Is_lcd_off()) {
      LcdOn();
      return 0;
    }
    if (pEvent->eventButtons == EKEYCAMERA) {
      if (!btSearching) {
        SoundOnPlayButton();
        cmd = ECMD_PMP_PLAY;
      }
    } else if (pEvent->eventButtons == EKEYCP1) {
      mEndStatus = 1;
      mWakeUpMode = FALSE;
      SoundOnKeyDown();
      cmd = ECMD_PMP_BACK;
    }
    if (cmd != 0) PostCommand(cmd);
    return 0;
  }

  const INT16 key = pEvent->eventButtons;
  switch (pEvent->eventType) {
    case tkeyClick:
      switch (key) {
        case EKEYLEFTUP:
        case EKEYRIGHTUP:
          VolumeStep(true, false);
          break;
        case EKEYLEFTDOWN:
        case EKEYRIGHTDOWN:
          VolumeStep(false, false);
          break;
        case EKEYLEFT:
        case EKEYEARLEFT:
          if (!btSearching) {
            SoundOnRewButton();
            cmd = ECMD_PMP_PREVIOUS;
          }
          break;
        case EKEYRIGHT:
        case EKEYEARRIGHT:
          if (!btSearching) {
            SoundOnFFButton();
            cmd = ECMD_PMP_NEXT;
          }
          break;
        case EKEYCENTER:
        case EKEYEAROK:
          if (!btSearching) {
            SoundOnPlayButton();
            cmd = ECMD_PMP_PLAY;
          }
          break;
        case EKEYDOWN:
          if (!btSearching) {
            mEndStatus = 1;
            mWakeUpMode = FALSE;
            PlayMediaPlayerSound(BIN_SOUND_COMMON_7_BACK);
            cmd = ECMD_PMP_BACK;
          }
          break;
        case EKEYUP:
          if (btSearching) break;
          if (!mShowLib) {
            SoundOnErrorKey();
            break;
          }
          if (mCAppID == EAppVideoPlayer || mCAppID == EAppAlbum) {
            if (IsPlayingState(mPMPState)) {
              AutoPause();
              mCommandStack.SetSub(ECMD_PMP_PLAY);
            }
            // The option window would cover the caption's lines.
            if (mCmdHandler != nullptr) mCmdHandler->HideCaption();
          }
          if (PMPOption_flag) {
            if (mCAppID != EAppAlbum) RemoveTitle();
            if (mPMPState != PMP_STATE_BACK_IN_PROGRESS) PopOptionWnd();
          } else {
            SoundOnErrorKey();
          }
          break;
        default:
          break;
      }
      break;
    case tkeySweep:
      if (mSweeper != nullptr) mSweeper->SweepProcess(pEvent, false);
      break;
    case tkeyLongPressNHold: {
      const bool seekable = mCmdHandler != nullptr && mCmdHandler->mFFAvailable &&
                            (!mCmdHandler->mUseVideoEngine || VEI_GetSeekableState() != 0);
      if (key == EKEYLEFT && seekable && IsPlayingState(mPMPState)) {
        SoundOnRewButton();
        cmd = ECMD_PMP_REW;
      } else if (key == EKEYRIGHT && seekable && IsPlayingState(mPMPState)) {
        SoundOnFFButton();
        cmd = ECMD_PMP_FF;
      } else if (key == EKEYDOWN) {
        SoundOnKeyDown();
        cmd = ECMD_KEY_BACK;
      }
      break;
    }
    case tkeyLongPressRelease:
      if (mCmdHandler != nullptr && (mCmdHandler->mSearchFlag == static_cast<INT32>(ECMD_PMP_REW) ||
                                     mCmdHandler->mSearchFlag == static_cast<INT32>(ECMD_PMP_FF))) {
        cmd = ECMD_PMP_SEARCH_RESUME;
      }
      break;
    case avrcKeyPressed: {
      if (mCAppID != EAppMusicPlayer && !ApOwnsScreen()) break;
      UNSIGNED first = 0;
      AvrcpKey(static_cast<UINT8>(key & 0xFF), cmd, first);
      if (first != 0) PostCommand(first);
      break;
    }
    default:
      break;
  }
  if (cmd != 0) PostCommand(cmd);
  return 0;
}

void CPMPPlayer::AvrcpKey(UINT8 aKey, UNSIGNED& aCmd, UNSIGNED& aFirst) {
  const bool searching = IsSearchingState(mPMPState);
  if (TheSuperPage.BtAVAudioPath) {
    switch (aKey) {
      case AVRC_ID_VOL_UP:
      case AVRC_ID_VOL_DOWN:
        break;
      case AVRC_ID_PLAY:
      case AVRC_ID_PAUSE:
        TheBluetooth.SetAVRCMode(false);
        aCmd = searching ? ECMD_PMP_SEARCH_RESUME : ECMD_PMP_PLAY;
        break;
      case AVRC_ID_STOP:
        if (Audio() != nullptr) Audio()->AmpPowerOff();
        if (searching) aFirst = ECMD_PMP_SEARCH_RESUME;
        TheBluetooth.DisconnectAV();
        aCmd = ECMD_PMP_STOP;
        break;
      case AVRC_ID_REWIND:
      case AVRC_ID_FAST_FOR:
        TheBluetooth.SetAVRCMode(true);
        if (searching) {
          aCmd = ECMD_PMP_SEARCH_RESUME;
        } else if (IsPlayingState(mPMPState)) {
          aCmd = aKey == AVRC_ID_REWIND ? ECMD_PMP_REW : ECMD_PMP_FF;
        }
        break;
      case AVRC_ID_FORWARD:
      case AVRC_ID_BACKWARD:
        if (searching) aFirst = ECMD_PMP_SEARCH_RESUME;
        aCmd = aKey == AVRC_ID_FORWARD ? ECMD_PMP_NEXT : ECMD_PMP_PREVIOUS;
        break;
      case AVRC_ID_RELEASED:
        TheBluetooth.SetAVRCMode(false);
        if (searching) aCmd = ECMD_PMP_SEARCH_RESUME;
        break;
      default:
        // A headset's key id is outside data: logged and ignored, never a fault report.
        DBG_LINE(kPMPLogBit, "[PMP Player][ERROR] AVRCP key is invalid.(%02x)", aKey);
        break;
    }
  } else if (TheBluetooth.IsAVConnected()) {
    LcdOn();
    if (aKey == AVRC_ID_PLAY) {
      if (Audio() != nullptr) Audio()->SetBluetooth(true);
      if (searching) {
        aCmd = ECMD_PMP_SEARCH_RESUME;
      } else if (mPMPState == PMP_STATE_STOP || mPMPState == PMP_STATE_PAUSE) {
        aCmd = ECMD_PMP_PLAY;
      }
    } else {
      DBG_LINE(kPMPLogBit, "[PMP Player][BT][WARN] AV headset key is ignored.(%02x)", aKey);
    }
  } else {
    DBG_LINE(kPMPLogBit, "[PMP Player][ERROR] invalid AVRCP key event!");
  }
}

void CPMPPlayer::VolumeStep(bool aUp, bool aFromSweep) {
  if (TheSuperPage.BtAVAudioPath || SilentMode() == SILENT_MODE) return;
  SoundOnMoveFocus();
  if (mControlPanel == nullptr) return;
  if (mEnableVol == 0) {
    mVolume = 0;
    mControlPanel->SetVolumeLevel(0, TRUE);
    mControlPanel->ShowVolume();
    return;
  }
  mVolume = Audio() != nullptr ? Audio()->GetVolume(AUDIO_CONTENT_NONE) : mVolume;
  const bool canMove = aUp ? mVolume < mControlPanel->GetVolumeMaxLevel() : mVolume > 0;
  if (canMove) {
    mControlPanel->SetVolumeLevel(static_cast<INT16>(mVolume), FALSE);
    mVolume += aUp ? 1 : -1;
    if (Audio() != nullptr) Audio()->SetVolume(mVolume, AUDIO_CONTENT_MOVIE);
    if (mCAppID == EAppMusicPlayer && mSEAgent != nullptr) {
      const UINT8 level = static_cast<UINT8>(mVolume);
      mSEAgent->SendMessage(IPC_SEND_CMD_MP3, IPC_SEND_SUB_CMD_MP3_VOLUME, &level, 1);
    }
  }
  if (aFromSweep && !mControlPanel->HasVolumeControl()) return;
  if (aUp) {
    mControlPanel->VolumeUp();
  } else {
    mControlPanel->VolumeDown();
  }
}

void CPMPPlayer::SweepProc(INT16 aDirection) {
  const bool ownFile = mCommandStack.PlayMode() == AP_FILE_DEFAULT_AP_PLAY;
  switch (aDirection) {
    case ESweepUpperLeftToRight:
    case ESweepLowerLeftToRight:
      if (gLibraryWndOpend) return;
      if (mCAppID == EAppAlbum || !ownFile || !mShowLib) {
        SoundOnErrorKey();
        return;
      }
      if (mCAppID == EAppVideoPlayer && IsPlayingState(mPMPState)) {
        DBG_LINE(kPMPLogBit, "[PMP Player] Auto pause by showing library window");
        AutoPause();
        mCommandStack.SetSub(ECMD_PMP_PLAY);
      }
      RemoveTitle();
      if (mPMPState == PMP_STATE_START && mControlPanel != nullptr) {
        mControlPanel->StopEQAnimmation();
      }
      SoundOnSlideLibraryWnd();
      ShowLibraryWnd(FALSE);
      gLibraryWndOpend = 1;
      break;
    case ESweepUpperRightToLeft:
    case ESweepLowerRightToLeft:
      if (!ownFile || !mShowLib) {
        SoundOnErrorKey();
        return;
      }
      if ((mCAppID == EAppVideoPlayer || mCAppID == EAppAlbum) && IsPlayingState(mPMPState)) {
        DBG_LINE(kPMPLogBit, "[PMP Player] Auto pause by showing setting window");
        AutoPause();
      }
      RemoveTitle();
      SoundOnSlideSettingWnd();
      ShowSettingWnd();
      break;
    case ESweepLeftTopToBottom:
    case ESweepRightTopToBottom:
      VolumeStep(false, true);
      break;
    case ESweepLeftBottomToTop:
    case ESweepRightBottomToTop:
      VolumeStep(true, true);
      break;
    default:
      break;
  }
}
