// The camera's command table: what each message of "QCamera" does in the camera task, from
// the window's own keys and timer, the engines, the application manager and the modem side.
// Modem-side payloads are checked against what each entry reads: a short one is logged and
// dropped, and a text ends at the payload's end whatever length it claims.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/inc/CamcorderWnd.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/command_bar.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "UIFramework/inc/sound_proc.h"
#include "Apps/Common/inc/text_table.h"
#include "base/ipc_categories.h"
#include "base/DBGUTL/debug.h"
#include "base/Settings/setting_manager.h"
#include "base/base/superpage.h"
#include "base/key.h"
#include "drivers/video/osd.h"
#include "drivers/video/tvout.h"
#include "Apps/Camera/inc/CameraIPCHandler.h"
#include "SysUtil/byte_stream.h"

namespace {
constexpr UINT8 kCableOut = 16, kCableIn = 17;
constexpr UINT8 kScreenToModemSide = 16, kScreenBack = 17;
constexpr UINT kCallTypeByte = 86;
constexpr size_t kPairNameMax = 33;
constexpr size_t kPairTextMax = 60;

// True when the payload holds at least aNeed bytes; otherwise the message is logged and dropped.
bool Holds(UNSIGNED aMain, UNSIGNED aSub, UINT aSize, UINT aNeed) {
  if (aSize >= aNeed) return true;
  DBG_LINE(KGRAFIX, "[CAMERA] message %d/%d dropped: %d bytes, %d needed", static_cast<int>(aMain),
           static_cast<int>(aSub), static_cast<int>(aSize), static_cast<int>(aNeed));
  return false;
}

UINT32 ApActive() {
  UINT32 active = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &active, sizeof active);
  return active;
}

// n UCS-2 characters from aFrom, as many as the payload holds.
std::u16string Ucs2At(const UINT8* aData, UINT aSize, UINT aFrom, UINT aCount) {
  std::u16string text;
  for (UINT i = 0; i < aCount && aFrom + 2 * i + 1 < aSize; ++i) {
    text.push_back(static_cast<char16_t>(bytes::Le16(aData + aFrom + 2 * i)));
  }
  return text;
}
}  // namespace

void CCameraWnd::_CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  const auto* data = static_cast<const UINT8*>(aData);
  if (data == nullptr) aSize = 0;
  if (aMainCmd == ECMD_MAIN_CAMERA_MUI) {
    switch (aSubCmd) {
      case ECMD_SET_POWERON_ACK: CI_StartPreview(*mCameraModel->GetPreviewSettings()); break;
      case ECMD_SET_PREVIVE_ACK: PreviewAck(); break;
      case ECMD_SET_POWEROFF_ACK:
        if (gRecordMode == 2 || gRecordMode == 4) {
          // Closing while recording: the clip is kept, and its completion closes the camera.
          if (mCamcorderWnd != nullptr) EmergencyClose();
          gRecordMode = 9;
        } else {
          gRecordMode = 7;
          CloseCameraApp();
        }
        break;
      case ECMD_SET_TIMER_ACK: TimerExpirationRoutineB(); break;
      case ECMD_SET_CAPTURE_ACK:
        if (mPostExpWnd != nullptr) mPostExpWnd->SavedFileAck();
        break;
      case kBackToPreviewEvent:
        if (mPostExpWnd != nullptr) mPostExpWnd->BackToPreview();
        break;
      case ECMD_SET_CAMCORDER_TO_ALBUM_ACK:
        // The camcorder window goes; the camera stays in camcorder mode, so that the album's
        // return builds the camcorder again.
        TerminateCamcorder();
        GoToAlbum();
        break;
      case ECMD_CAMERA_TO_SWITCH: GoRecord(); break;
      case ECMD_SET_RECORD_COMPLETE_ACK:
        if (mCamcorderWnd != nullptr && aSize >= 1) {
          const CamcorderState state = mCameraModel->GetCamcorderState();
          if (state == ECAMSAVING || state == ECAMRECSTOP || state == ECAMRECORDING || state == ECAMPAUSE) {
            mCamcorderWnd->RecordComplete(data[0]);
            if (!mCancel_ECAMRECORDING) NU_Set_Events(&evGrafixDefaultEvent, EV_TMP_AP_LAUNCH, NU_OR);
            mCancel_ECAMRECORDING = FALSE;
          }
        }
        break;
      case ECMD_SET_RECORD_TIME:
        if (mCamcorderWnd != nullptr && aSize >= 4) {
          const CamcorderState state = mCameraModel->GetCamcorderState();
          UINT32 seconds = 0;
          std::memcpy(&seconds, data, 4);
          if (state == ECAMRECORDING || state == ECAMPAUSE || state == ECAMRESUME) mCamcorderWnd->RecordingTime(seconds);
        }
        break;
      case ECMD_FRAMEWND_TO_PREVIEW: frameWndToPreview(); break;
      case ECMD_HANDLE_DIALOGWND:
        if (aSize >= 1) Bt_DialogHandleCommand(data[0]);
        break;
      case ECMD_SET_RECORD_ICON_TIMER:
        if (mCamcorderWnd != nullptr && mCameraModel->GetCamcorderState() == ECAMRECORDING) mCamcorderWnd->RecordingIconTimer();
        break;
      case ECMD_OPTION_WND_CLOSE:
      case ECMD_HANDLE_OPTIONWND:
      case ECMD_HANDLE_CAM_OPTION:
      case ECMD_HANDLE_SETTINGPAGE:
        if (!OptionCommand(aSubCmd, data, aSize)) DBG_LINE(KGRAFIX, "[CAMERA] report %d dropped: %d bytes", static_cast<int>(aSubCmd), static_cast<int>(aSize));
        break;
      case ECMD_KEY_OPERATION: {
        CameraKeyOperation op{};
        if (!Holds(aMainCmd, aSubCmd, aSize, sizeof op)) break;
        std::memcpy(&op, data, sizeof op);
        if (op.target == 0) {
          GrafixWndCommandProc(mWindow, &op.event, static_cast<INT32>(op.command));
        } else if (op.target == 1) {
          if (mPostExpWnd != nullptr) mPostExpWnd->GrafixWndCommandProc(mPostExpWnd->mWindow, &op.event,
                                                                        static_cast<INT32>(op.command));
        } else if (op.target == 2) {
          if (mCamcorderWnd != nullptr) mCamcorderWnd->GrafixWndCommandProc(mCamcorderWnd->mWindow, &op.event,
                                                                            static_cast<INT32>(op.command));
        } else {
          DBG_LINE(KGRAFIX, "[Camera UI] Unknown key event, Check it please!!");
        }
        break;
      }
      default: break;
    }
    return;
  }
  if (aMainCmd == ECMD_MAIN_CAMCORDER_UIEVENT) {
    if (mCamcorderWnd != nullptr) mCamcorderWnd->CommandProc(aMainCmd, aSubCmd, aData, aSize);
    return;
  }
  if (aMainCmd == ECMD_MAIN_CAMERA_POST_MUI) {
    if (mPostExpWnd != nullptr) mPostExpWnd->CommandProc(aMainCmd, aSubCmd, aData, aSize);
    return;
  }
  if (aMainCmd == ECMD_MAIN_CAMERA_UIEVENT && aSubCmd == ECMD_CAMERA_CAPTURE) {
    UINT8 shots = 0;
    const INT32 result = MultiShotStart(&shots);
    if (shots != 0) {
      // The grid has the screen: the live picture stops behind it.
      CI_PreviewStop();
      OSDON(FALSE);
    } else if (mCameraModel->GetCameraState() == ESAVING && (gCallStatus != 0 || gAlarmstatus != 0)) {
      // Held back until the call or the alarm ends.
    } else if (result == 1) {
      CloseCameraApp();
    } else {
      CI_StartPreview(*mCameraModel->GetPreviewSettings());
      Timer120Sec(TRUE);
      mCameraModel->SetCameraState(EPREVIEW);
      UpdatePreviewWindow(TRUE);
    }
    return;
  }
  if (aMainCmd == ECMD_MAIN_CAMERA_OPTION && aSubCmd == ECMD_CAMERA_VIEWFINDER_MODE) {
    ReturnFromAlbum();
    return;
  }
  if (aMainCmd == ECMD_MAIN_SYS_CMD && aSubCmd == ECMD_SYS_ALRAM) {
    AlarmAnswer(data, aSize);
    return;
  }
  switch (aMainCmd) {
    case IPC_CMD_UI_EVENT: ModemCall(aSubCmd, data, aSize); break;
    case IPC_CMD_SYS_CONTROL:
      if (aSubCmd == IPC_SUB_CMD_EXTERNAL_EVENT) {
        if (Holds(aMainCmd, aSubCmd, aSize, 1)) ModemTvOut(data, aSize);
      } else if (aSubCmd == 6) {
        if (!Holds(aMainCmd, aSubCmd, aSize, 1)) break;
        // The card is gone: nothing may be saved to it any more.
        if (data[0] == 0) {
          if (mCameraModel->GetCameraSettings()->DefaultStorage == 1) mCameraModel->GetCameraSettings()->DefaultStorage = 0;
          CRecordSettings* record = mCameraModel->GetRecordSettings();
          if (record != nullptr && record->DefaultStorage == 1) record->DefaultStorage = 0;
          gSelectedTflash = 0;
          checkTFMemory();
        }
      }
      break;
    case IPC_CMD_SETTING:
      if (aSubCmd == IPC_SUB_CMD_LOCK_KEY && Holds(aMainCmd, aSubCmd, aSize, 2)) ModemLockKey(data, aSize);
      break;
    case IPC_CMD_FILE:
      if (aSubCmd == IPC_SUB_CMD_MEMORY_CONFIRM) ProcessMemoryConfirm(data, aSize);
      if (aSubCmd == IPC_SUB_CMD_RESPONSE_INPUTED_STRING) {
        if (mDefaultname != nullptr) {
          DefaultNameAnswered(data, aSize);
        } else if (mPostExpWnd != nullptr) {
          mPostExpWnd->RenameAnswered(aSize, data);
        }
      }
      break;
    case IPC_CMD_BLUETOOTH: ModemBluetooth(aSubCmd, data, aSize); break;
    case IPC_CMD_CAMERA: ModemSelfCamera(aSubCmd); break;
    default: break;
  }
}

void CCameraWnd::ModemCall(UNSIGNED aSub, const UINT8* aData, UINT aSize) {
  switch (aSub) {
    case 1:
      // Byte 86 tells a video call; a shorter report is a voice call.
      if (aSize <= kCallTypeByte || aData[kCallTypeByte] == 0) IPCHandler()->CallHandleCommand(ECALLOFFERING);
      break;
    case 3:
      gCallStatus = 0;
      gCallStatus_VT = 0;
      // A disconnection too short to name a video call ends a voice call.
      if (aSize <= kCallTypeByte || aData[kCallTypeByte] == 0) IPCHandler()->CallHandleCommand(ECALLDISCONNECT);
      // A series held back by the call is saved now.
      if (mCameraModel->GetCameraState() == ESAVING) MultiShotBreak();
      break;
    case 4:
      if (Holds(IPC_CMD_UI_EVENT, aSub, aSize, 2)) IPCHandler()->MessageHandleCommand(aData[0], aData[1]);
      break;
    case 5:
      IPCHandler()->AlarmHandleCommand(EAlarm);
      if (mTimerActive) {
        mTimerCancel = FALSE;
        mTimerBreak = FALSE;
      }
      break;
    case 6:
      IPCHandler()->AlarmHandleCommand(EAlarm_End);
      if (mCameraModel->GetCameraState() == ESAVING) MultiShotBreak();
      break;
    default: break;
  }
}

void CCameraWnd::ModemTvOut(const UINT8* aData, UINT) {
  DBG_LINE(KGRAFIX, "<<<TVout>>> TVout event arrived. CameraWnd. uiState = %d. TheSuperPage.Camera.isSelfCameraState = %d",
           static_cast<int>(mCameraModel->GetCameraState()), TheSuperPage.Camera.isSelfCameraPreviewState ? 1 : 0);
  const bool active = ApActive() == 1;
  if (aData[0] == kCableOut) {
    if (active) {
      TVoutStop(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
    } else {
      if (gTVoutSet == 1) TVoutStop(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
      TVoutStopActiveCP(TVOUT_UI_BMP);
    }
  } else if (aData[0] == kCableIn && active) {
    const CameraState state = mCameraModel->GetCameraState();
    TVoutStart(state == EGridActive || state == ESAVING ? TVOUT_VID_WIN_OFF : TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
  }
}

void CCameraWnd::ModemLockKey(const UINT8* aData, UINT) {
  DBG_LINE(KGRAFIX, "[CAMERA] Async Command IPC_SUB_CMD_LOCK_KEY %d   -- %d", aData[0], aData[1]);
  if (gAlarmstatus == 1) {
    if (gDialogManager != nullptr) gDialogManager->DeletedSysDialogID();
    gAlarmstatus = 0;
    const UINT8 zero = 0;
    SendToModem(IPC_SEND_CMD_UI_EVENT, 1, &zero, 1);
  }
  // A confirmation still open is answered "no": the modem side has taken over.
  if (mBtConfirmDlgID > 0) {
    const INT32 id = mBtConfirmDlgID;
    if (gDialogManager != nullptr) gDialogManager->WaitingDlgDelete(id);
    HandleDialogWndEvent(EDlgWndClose, EIDNO, id);
  }
  if (aData[1] == kScreenToModemSide) {
    DBG_LINE(KGRAFIX, "[CAMERA] Async Command IPC_SUB_CMD_LOCK_KEY");
    gSwitchKeyON = 1;
    IPCLockProcess(0);
    if (mCommand != 84 && dialogID > 0) {
      if (gDialogManager != nullptr) gDialogManager->WaitSysDlgDelete(dialogID);
      mIsDisplayDlg = FALSE;
      dialogID = 0;
    }
  } else if (aData[1] == kScreenBack) {
    gSwitchKeyON = 0;
    IPCLockProcess(1);
    DefaultNameScreenBack();
  }
}

void CCameraWnd::EditDefaultName(CSettingPage* aPage, INT32 aMode, CameraSettingDB* aCameraTable,
                                 CamcorderSettingDB* aCamcorderTable) {
  delete mDefaultname;
  mDefaultname = new CDefaultname(mSEAgent, aPage, aCameraTable, aCamcorderTable, mCameraModel->GetCameraSettings(),
                                  mCameraModel->GetRecordSettings());
  mDefaultname->setMode(aMode);
  mDefaultname->request();
}

void CCameraWnd::DefaultNameAnswered(const UINT8* aData, UINT aSize) {
  // The name ends inside the message, whatever the modem side left after it.
  std::u16string name(aData != nullptr ? aSize / 2 : 0, u'\0');
  if (!name.empty()) std::memcpy(name.data(), aData, name.size() * 2);
  name = name.c_str();
  mDefaultname->receiveIPC(reinterpret_cast<const UNICHAR*>(name.c_str()));
  if (mDefaultname->IsComplete()) {
    delete mDefaultname;
    mDefaultname = nullptr;
  }
}

void CCameraWnd::DefaultNameScreenBack() {
  if (mDefaultname == nullptr) return;
  mDefaultname->receiveLOCK();
  if (mDefaultname->IsComplete()) {
    delete mDefaultname;
    mDefaultname = nullptr;
  }
}

void CCameraWnd::ModemBluetooth(UNSIGNED aSub, const UINT8* aData, UINT aSize) {
  if (aSub == 9) {
    if (!Holds(IPC_CMD_BLUETOOTH, aSub, aSize, 1)) return;
    DBG_LINE(KGRAFIX, "[CAMERA][BT] Pairing Request (name length:%d)", aData[0]);
    mCommand = 5;
    IPCHandler()->Bt_Pairing_HandleCommand();
    std::string name = "Other Device";
    const size_t length = aData[0];
    // A name that claims more than the payload holds is not one.
    if (length >= 1 && length <= kPairNameMax && aSize >= 1 + length)
      name.assign(reinterpret_cast<const char*>(aData + 1), length);
    char text[kPairTextMax * 4 + 1] = {};
    std::snprintf(text, sizeof text, get_text(LDLG_BT_SWITCH_TO_PAIR, TheSetting.GetData(DATA_LANGUAGE)), name.c_str());
    UNICHAR* wide = UTF8toUCS2_String(text);
    std::u16string shown(reinterpret_cast<const char16_t*>(wide));
    delete[] wide;
    if (shown.size() > kPairTextMax) shown.resize(kPairTextMax);
    if (!mIsDisplayDlg) {
      dialogID = CAppInterface::RequestSysDlg(SUB_CMD_FLIP_IT, shown.data());
      mIsDisplayDlg = TRUE;
    }
    return;
  }
  if (aSub == 10) {
    if (!Holds(IPC_CMD_BLUETOOTH, aSub, aSize, 2)) return;
    DBG_LINE(KGRAFIX, "[CAMERA][BT] Confirm Request (timeout:%d, text length:%d)", aData[0], aData[1]);
    IPCHandler()->Bt_HandleCommand();
    std::u16string text = Ucs2At(aData, aSize, 2, aData[1]);
    if (aData[1] == 0) {
      UNICHAR* wide = UTF8toUCS2_String(get_text(LPMP_EXCHANGE_DATA, TheSetting.GetData(DATA_LANGUAGE)));
      text = reinterpret_cast<const char16_t*>(wide);
      delete[] wide;
    }
    ShowAppDialog(EDlgQuestionTimelimit, TheSuperPage.HallSensing == 1 ? ECmdRotateYesNo : ECmdYesNo, text,
                  aData[0] * 1000, &mBtConfirmDlgID);
    return;
  }
  if (aSub == 12) {
    if (!Holds(IPC_CMD_BLUETOOTH, aSub, aSize, 1)) return;
    DBG_LINE(KGRAFIX, "[CAMERA][BT] Information Message (name length:%d)", aData[0]);
    IPCHandler()->Bt_HandleCommand();
    if (aData[0] == 0) {
      DBG_LINE(KGRAFIX, "[CAMERA][ERROR] invalid text length : %d", aData[0]);
      return;
    }
    ShowAppDialog(EDlgConfirmation, ECmdNone, Ucs2At(aData, aSize, 1, aData[0]), 3000, nullptr);
  }
}

void CCameraWnd::ModemSelfCamera(UNSIGNED aSub) {
  static const char* const kNames[] = {"START", "STOP", "ZOOM_UP", "ZOOM_DOWN", "BRIGHTNESS_UP", "BRIGHTNESS_DOWN"};
  const bool modemOwnsScreen = aSub == 7 || (aSub >= 9 && aSub <= 12);
  if (modemOwnsScreen && ApActive() == 1) {
    DBG_LINE(KGRAFIX,
             "[SELF_CAMERA] ignored : received IPC_CMD_CAMERA:IPC_SUB_CMD_SELF_CAMERA_%s IPC. but, AP Active state  !!",
             kNames[aSub - 7]);
    return;
  }
  const CCamSettings* settings = mCameraModel->GetCameraSettings();
  switch (aSub) {
    case 7:
      IPCHandler()->ConnectSelfShotSocket();
      if (CI_SelfStartPreview(static_cast<UINT16>(mSelfShotZoomLavel), static_cast<UINT16>(mSelfShotBRLavel)) == UICAM_OK ||
          CI_SelfStartPreview(static_cast<UINT16>(mSelfShotZoomLavel), static_cast<UINT16>(mSelfShotBRLavel)) == UICAM_OK) {
        TheSuperPage.Camera.isSelfCameraPreviewState = true;
        TheSuperPage.Camera.isSelfcameramodeInCPstate = true;
        mSelfShotActive = TRUE;
      } else {
        DBG_LINE(KGRAFIX, "\n[SELF_CAMERA]:SelfShotCaptureStart  Preview fail ");
      }
      break;
    case 8:
      TheSuperPage.Camera.isSelfCameraPreviewState = false;
      TheSuperPage.Camera.isSelfcameramodeInCPstate = false;
      if (mSelfShotActive) {
        CI_PreviewStop();
        IPCHandler()->StopSelfShot();
        mSelfShotActive = FALSE;
      }
      break;
    case 9:
    case 10: {
      const INT32 next = std::clamp(mSelfShotZoomLavel + (aSub == 9 ? 1 : -1), 0, kZoomSteps);
      if (next == mSelfShotZoomLavel) break;
      mSelfShotZoomLavel = next;
      if (settings->ZoomSound == 0)
        PlayCameraSound(aSub == 9 ? BIN_SOUND_CAMERA_0_5S_ZOOM_IN : BIN_SOUND_CAMERA_0_5S_ZOOM_OUT, true);
      CI_Control(CMR_CONF_ZOOM, static_cast<UINT16>(next));
      break;
    }
    case 11:
    case 12: {
      const INT32 next = std::clamp(mSelfShotBRLavel + (aSub == 11 ? 1 : -1), 0, kBrightnessSteps);
      if (next == mSelfShotBRLavel) break;
      mSelfShotBRLavel = next;
      if (settings->BrightnessSound == 0)
        PlayCameraSound(aSub == 11 ? BIN_SOUND_CAMERA_BRIGHTNESS_LIGHT : BIN_SOUND_CAMERA_BRIGHTNESS_DARK, true);
      CI_Control(CMR_CONF_BRIGHTNESS, static_cast<UINT16>(next));
      break;
    }
    case 14:
      if (TheSuperPage.Camera.isSelfCameraPreviewState) {
        if (mPostExpWnd != nullptr) mPostExpWnd->SelfShotCaptureStart();
      } else {
        DBG_LINE(KGRAFIX, "[SELF_CAMERA]:selfshot not ready preview");
      }
      break;
    default: break;
  }
}

void CCameraWnd::AlarmAnswer(const UINT8* aData, UINT aSize) {
  if (!Holds(ECMD_MAIN_SYS_CMD, ECMD_SYS_ALRAM, aSize, 1)) return;
  const UINT8 key = aData[0];
  if (key != EIDOK && key != EIDHALLSEINGON && key != EIDHALLSEINGOFF && key != EIDSNOOZE) {
    DBG_LINE(KGRAFIX, "[ECMD_SYS_ALRAM >> invaild a data = %d ", key);
  }
  gAlarmstatus = 0;
  const CameraState state = mCameraModel->GetCameraState();
  if (state != EPREVIEWSTOP) return;
  if (gPowerStatus && gCameraSleepStatus) {
    CI_PowerOff();
    if (CI_PowerOn(CMR_INITSETTING_CAMERA) == UICAM_OK) {
      gPowerStatus = 1;
      gCameraSleepStatus = 0;
    }
  }
  const CCamViewfinderOptions* v = mCameraModel->GetViewfinderOptions();
  CI_ReStartPreview(v->ViewfinderMode, v->Zoom, v->Brightness);
  if (TheSuperPage.HallSensing != 0) TheSuperPage.Available3_4key = 1;
  mCameraModel->SetCameraState(EPREVIEW);
  Timer120Sec(TRUE);
  UpdatePreviewWindow(TRUE);
  if (TheSuperPage.HallSensing == 0) RotateMode(0);
  mKeyBlocking = FALSE;
}

void CCameraWnd::ReturnFromAlbum() {
  while (AppRunning(EAppAlbum)) {
    MGrafixProc::ReleaseUILock();
    NU_Sleep(10);
    MGrafixProc::ObtainUILock();
  }
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_APPLICATION_EXIT, NU_AND);
  DBG_LINE(KGRAFIX, "CCameraWnd::_CommandProc :exit album");
  IPCONOFF(TRUE);
  CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppCamera));
  if (mCameraModel->GetCurrentCamMode() == ECamcorder) {
    // Back into the camcorder: a window left over goes, the keys are this side's again, and the
    // switch builds the camcorder's viewfinder over a sensor powered for it.
    TerminateCamcorder();
    SendToModem(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_REQUEST_KEY_SEND, nullptr, 0);
    GoRecord();
    return;
  }
  MoveToFront();
  if (!AlbumToPreview()) return;
  SendToModem(IPC_SEND_CMD_SYS_CONTROL, IPC_SEND_SUB_REQUEST_KEY_SEND, nullptr, 0);
}

// The viewfinder after the album: the sensor was powered off for it, so it is powered again in
// the preview's mode and the preview restarts with the 120-second timer.
BOOL CCameraWnd::AlbumToPreview() {
  DBG_LINE(0x1, "CCameraWnd::AlbumToPreview()");
  const CamSetting_t* preview = mCameraModel->GetPreviewSettings();
  if (CI_PowerOn(preview->CamMode == 1 ? CMR_INITSETTING_CAMCORDER : CMR_INITSETTING_CAMERA) != UICAM_OK) {
    ErrReportCamera(EPOWERONFAIL);
    return FALSE;
  }
  gPowerStatus = 1;
  MGrafixProc::UpdateUILock();
  CI_StartPreview(*preview);
  NU_Sleep(200);
  OSDON(TRUE);
  Timer120Sec(TRUE);
  mCameraModel->SetCameraState(EPREVIEW);
  SaveScrPort();
  UpdatePreviewWindow(TRUE);
  MGrafixProc::UpdateUILock();
  mRotateMode = TheSuperPage.HallSensing;
  if (TheSuperPage.HallSensing == 0) RotateMode(0);
  RestoreScrPort();
  return TRUE;
}

void CCameraWnd::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  DBG_LINE(KGRAFIX, "[CAMERA] dialog %d event %d op %d", static_cast<int>(aAppDlgId), static_cast<int>(aDlgEvent),
           static_cast<int>(aOpCode));
  if (aAppDlgId == mBtConfirmDlgID) {
    mBtConfirmDlgID = 0;
    const UINT8 answer = aOpCode == EIDOK ? 1 : 0;
    SendToModem(IPC_SEND_CMD_UI_EVENT, 10, &answer, 1);
    // The viewfinder comes back in the camera task.
    const UINT8 value = aOpCode == EIDYES || aOpCode == EIDOK ? EIDYES : EIDNO;
    if (GetAppQueue() != nullptr) SetCommand(ECMD_MAIN_CAMERA_MUI, ECMD_HANDLE_DIALOGWND, &value, 1, CMODE_SUSPEND);
  }
  if (aAppDlgId == mFlitItAppDlgID) mFlitItAppDlgID = 0;
  mMemoryFullDlgOpened = FALSE;
}

void CCameraWnd::TimerExpirationRoutineA(UNSIGNED) {
  SetCommand(ECMD_MAIN_CAMERA_MUI, ECMD_SET_TIMER_ACK, nullptr, 0, CMODE_SUSPEND);
}
