// The phone's events during the camera: calls, alarms, Bluetooth requests and messages, the
// self shot handed to the modem side, and the camera window's IPCLockProcess for the screen
// going to the modem side and coming back.

#include "Apps/Camera/inc/CameraIPCHandler.h"

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Camera/inc/CamcorderWnd.h"
#include "Apps/Camera/inc/CameraFrameGuideWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/loading_wnd.h"
#include "BRISVEL/camera/CI_Camera.h"
#include "MsgRouter/src/IPCL/screen_socket.h"
#include "BRISVEL/camera/CMR_VD_Service.h"
#include "BRISVEL/camera/Cam_Interface.h"
#include "base/ipc_categories.h"
#include "VOZarod/src/movie_display.h"
#include "base/DBGUTL/debug.h"
#include "base/base/superpage.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/video/osd.h"

UINT8 gSwitchKeyON = 0;

namespace {
constexpr UINT kCameraBit = 0x200000;
constexpr UINT kEventBit = 0x8;
constexpr UINT16 kSwitchScreens = 4;

bool Camcorder(CCameraModel* aModel) { return aModel != nullptr && aModel->GetPreviewSettings()->CamMode == 1; }
}  // namespace

void CCameraIPCHandler::PrepareObject(CCameraWnd* pCameraWnd, CCameraModel* pCameraModel) {
  mCameraWnd = pCameraWnd;
  mCameraModel = pCameraModel;
  mDialogID = 0;
}

CCamcorderWnd* CCameraIPCHandler::Camcorder() const {
  return mCameraWnd != nullptr ? mCameraWnd->mCamcorderWnd : mCamcorderWnd;
}

void CCameraIPCHandler::Restart() {
  const CamSetting_t* p = mCameraModel->GetPreviewSettings();
  CI_ReStartPreview(0, static_cast<UINT16>(p->ZoomIndex), static_cast<UINT16>(p->Brightness));
}

void CCameraIPCHandler::PowerOnAfterSleep() {
  if (!gPowerStatus || !gCameraSleepStatus) return;
  CI_PowerOn(::Camcorder(mCameraModel) ? CMR_INITSETTING_CAMCORDER : CMR_INITSETTING_CAMERA);
  gPowerStatus = 1;
  gCameraSleepStatus = 0;
}

void CCameraIPCHandler::StepAside(bool aPause) {
  if (::Camcorder(mCameraModel)) {
    CCamcorderWnd* cam = Camcorder();
    const CamcorderState state = mCameraModel->GetCamcorderState();
    if (state == ECAMVIEWFINDER) {
      CI_PreviewStop();
      mCameraModel->SetCamcorderState(ECAMVIEWSTOP);
      if (cam != nullptr) cam->Timer120Sec(FALSE);
    } else if ((state == ECAMRECORDING || state == ECAMRESUME) && cam != nullptr) {
      if (aPause) {
        cam->ControlRecording();
        CI_PreviewStop();
      } else {
        // A pairing ends the recording: the clip is kept for Bluetooth, and the screen's return
        // opens the post view of it.
        CI_PreviewStop();
        mSelectedCommand = ECMDBT;
        mCameraModel->SetCamcorderState(ECAMRECSTOP);
        Cam_Stop();
      }
    }
    return;
  }
  if (mCameraModel->GetCameraState() == EPREVIEW) {
    CI_PreviewStop();
    mCameraModel->SetCameraState(EPREVIEWSTOP);
    mCameraWnd->Timer120Sec(FALSE);
  }
}

void CCameraIPCHandler::CallHandleCommand(CallStatus aStatus) {
  DBG_LINE(kCameraBit, "[Camera] IPCCallProcess");
  if (aStatus == ECALLDISCONNECT) {
    if (gSwitchKeyON) return;
    if (::Camcorder(mCameraModel)) {
      CCamcorderWnd* cam = Camcorder();
      if (cam != nullptr && mCameraModel->GetCamcorderState() == ECAMPAUSE) {
        cam->StopAndPReview();
      } else {
        mCameraWnd->IPCLockProcess(1);
      }
    } else if (mCameraModel->GetCameraState() == ESAVING) {
      mCameraWnd->MultiShotBreak();
    } else {
      mCameraWnd->IPCLockProcess(1);
    }
    return;
  }
  if (aStatus == ECALLOFFERING) StepAside(true);
}

void CCameraIPCHandler::AlarmHandleCommand(AlarmStatus aStatus) {
  AlarmDialogAckState = 1;
  DBG_LINE(kEventBit, "[CCameraIPCHandler::AlarmHandleCommand aStatus:%d tmpMode[%d]CameraState[%d] tmpCamcorderStatus[%d]]",
           aStatus, ::Camcorder(mCameraModel) ? 1 : 0, mCameraModel->GetCameraState(), mCameraModel->GetCamcorderState());
  if (aStatus == EAlarm) {
    StepAside(true);
    return;
  }
  if (::Camcorder(mCameraModel)) {
    if (mCameraModel->GetCamcorderState() != ECAMVIEWSTOP) return;
    gAlarmstatus = 0;
    if (gSettingOpened) return;
    PowerOnAfterSleep();
    CCamcorderWnd* cam = Camcorder();
    if (cam != nullptr) {
      cam->CamcorderwndDelete();
      cam->CamcorderOptionDelete();
    }
    Restart();
    mCameraModel->SetCamcorderState(ECAMVIEWFINDER);
    mCameraWnd->Timer120Sec(TRUE);
    if (cam != nullptr) cam->DrawAndPreview();
    return;
  }
  const CameraState state = mCameraModel->GetCameraState();
  if (state == EPREVIEWSTOP) {
    gAlarmstatus = 0;
    if (gSettingOpened) return;
    PowerOnAfterSleep();
    mCameraWnd->CameraOptionwndDelete();
    Restart();
    mCameraModel->SetCameraState(EPREVIEW);
    mCameraWnd->Timer120Sec(TRUE);
    mCameraWnd->UpdatePreviewWindow(TRUE);
  } else if (state == ESAVING) {
    mCameraWnd->MultiShotBreak();
  }
}

void CCameraIPCHandler::Bt_Pairing_HandleCommand() {
  AlarmDialogAckState = 1;
  DBG_LINE(kEventBit, "[CCameraIPCHandler::Bt_Pairing_HandleCommand tmpMode[%d]CameraState[%d] tmpCamcorderStatus[%d]]",
           ::Camcorder(mCameraModel) ? 1 : 0, mCameraModel->GetCameraState(), mCameraModel->GetCamcorderState());
  StepAside(false);
}

void CCameraIPCHandler::Bt_HandleCommand() {
  DBG_LINE(kEventBit, "[CCameraIPCHandler::Bt_HandleCommand tmpMode[%d]CameraState[%d] tmpCamcorderStatus[%d]]",
           ::Camcorder(mCameraModel) ? 1 : 0, mCameraModel->GetCameraState(), mCameraModel->GetCamcorderState());
  AlarmDialogAckState = 1;
  StepAside(true);
}

void CCameraIPCHandler::MessageHandleCommand(UINT8 aType, UINT8) {
  // A message does not interrupt the camera.
  DBG_LINE(kEventBit, "[CCameraIPCHandler::MessageHandleCommand() ,%d", aType);
}

void CCameraIPCHandler::StartSelfShot() {
  CBacklightManager::getInstance()->setExceptionState("UI_Camera!", true);
  if (mCameraWnd->mSEAgent != nullptr) {
    mCameraWnd->mSEAgent->SendMessage(IPC_SEND_CMD_CAMERA, IPC_SEND_SUB_CMD_SELF_CAMERA_START, nullptr, 0);
  }
  mDialogID = CAppInterface::RequestSysDlg(kSwitchScreens, nullptr);
  NU_Sleep(500);
  if (gLockStatus == 1 && mCameraWnd->mSEAgent != nullptr) {
    mCameraWnd->mSEAgent->SendMessage(IPC_SEND_CMD_UI_EVENT, IPC_SEND_SUB_CMD_AUTO_SWITCH_REQ, nullptr, 0);
  }
}

void CCameraIPCHandler::ConnectSelfShotSocket() {
  constexpr UINT32 kWindow = 0xA2C000, kFrameBursts = 0x974, kFrames = 3;
  constexpr INT32 kTries = 10;
  constexpr UNSIGNED kTryTicks = 100;
  if (TheSuperPage.Camera.isSelfshotsocketConnectState) {
    DBG_LINE(0x1, "[SELF_CAMERA] no action : selfshot screen socket already connected  !!");
    return;
  }
  for (INT32 i = 0; i < kTries; ++i) {
    if (i > 0) NU_Sleep(kTryTicks);
    if (g_SelfshotScreenSocket.Connect(kWindow, kFrameBursts, kFrames)) {
      TheSuperPage.Camera.isSelfshotsocketConnectState = true;
      DBG_LINE(0x1, "[SELF_CAMERA] selfshot screen socket connect. [T:%d]", static_cast<int>(NU_Retrieve_Clock()));
      return;
    }
  }
  DBG_LINE(0x1, "[SELF_CAMERA] error : selfshot screen socket connect time out !!");
}

void CCameraIPCHandler::StopSelfShot() { CBacklightManager::getInstance()->setExceptionState("UI_Camera!", false); }

INT32 CCameraIPCHandler::DeleteSysDlg() {
  if (mDialogID != 0) CAppInterface::RequestSysDlgDelete(mDialogID);
  mDialogID = 0;
  return 0;
}

// ---- The screen to the modem side and back ----

CCameraIPCHandler* CCameraWnd::IPCHandler() {
  if (mIPCHandler == nullptr) {
    mIPCHandler = new CCameraIPCHandler;
    mIPCHandler->PrepareObject(this, mCameraModel);
  }
  return mIPCHandler;
}

void CCameraWnd::SelfShotTeardown() {
  mSelfShotActive = FALSE;
  CCamViewfinderOptions* v = mCameraModel->GetViewfinderOptions();
  v->ShootingMode = 0;
  mCameraModel->GetCameraSettings()->SingleShotMode = OldselfshotMode;
  v->SingleSotMode = OldselfshotMode;
  TheSuperPage.Camera.isSelfCameraPreviewState = false;
  TheSuperPage.Camera.isSelfcameramodeInCPstate = false;
  if (TheSuperPage.Camera.isSelfshotsocketConnectState) {
    g_SelfshotScreenSocket.Close();
    TheSuperPage.Camera.isSelfshotsocketConnectState = false;
    DBG_LINE(0x1, "[SELF_CAMERA] selfshot screen socket close. [T:%d]", static_cast<int>(NU_Retrieve_Clock()));
  } else {
    DBG_LINE(0x1, "[SELF_CAMERA] no action : selfshot screen socket already closed !! [T:%d]",
             static_cast<int>(NU_Retrieve_Clock()));
  }
  CI_PreviewStop();
  IPCHandler()->StopSelfShot();
}

void CCameraWnd::CounterRefresh() {
  if (mTimerActive && (mMultiShotToggle || mMosaicShotToggle)) {
    ShowCountBarAtZero();
  } else if (mFrameGuideWnd != nullptr && mFrameGuideWnd->IsHidden() == EGRIDCENTER && !mFrameSelect) {
    mMulitCount = 0;
    mCommonImpl->HideCountBar();
  } else {
    UpdatePreviewWindow(TRUE);
  }
}

void CCameraWnd::IPCLockProcess(UINT8 aMode) {
  if (mWaitWnd != nullptr && mWaitWnd->IsActiveWnd()) {
    DBG_LINE(0x200000, "[Camera] Loading Animation Aleady Start. So Return");
    return;
  }
  const bool camcorder = mCameraModel->GetPreviewSettings()->CamMode == 1;
  if (aMode == 0) {
    DBG_LINE(0x200000, "[Camera] IPCLockProcess_AP->CP");
    if (!camcorder) {
      if (mTimerActive) {
        mTimerCancel = FALSE;
        mTimerBreak = FALSE;
      }
      const CameraState state = mCameraModel->GetCameraState();
      if (state == EGridActive || state == EAlbumView) return;
      CameraOptionwndDelete();
      if (state == EPREVIEW) {
        OSDON(FALSE);
        if (mSelfShotActive) IPCHandler()->DeleteSysDlg();
      } else if (state == ECAPTURING && mMultiShotToggle) {
        TheSuperPage.Camera.bCamStopOpp = true;
      } else if (state == ESAVING && mMultiShotToggle) {
        MultiShotBreak();
      }
      return;
    }
    CCamcorderWnd* cam = mCamcorderWnd;
    if (cam != nullptr) {
      cam->DeleteOptionWnd();
      cam->CamcorderOptionDelete();
    }
    const CamcorderState state = mCameraModel->GetCamcorderState();
    if (state == ECAMVIEWFINDER) {
      if (cam != nullptr) cam->OSDON(FALSE);
    } else if ((state == ECAMRECORDING || state == ECAMPAUSE || state == ECAMRESUME) && cam != nullptr) {
      // The clip is kept; its completion announces it to the modem side once it is written.
      if (gCallStatus != 0) {
        cam->StopAndPReview();
      } else {
        cam->StopRecording();
      }
      H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
    }
    return;
  }
  if (gCallStatus == 1 || gAlarmstatus == 1) {
    DBG_LINE(0x200000, "[Camera] Still Call Operation. So Return");
    return;
  }
  mKeyBlocking = TRUE;
  DBG_LINE(0x200000, "[Camera] IPCLockProcess_CP->AP");
  if (!camcorder) {
    if (mSelfShotActive) {
      SaveScrPort();
      PaintWindow();
      ShowWindow(nullptr);
      RestoreScrPort();
    }
    if (mCameraModel->GetCameraState() != EPREVIEWSTOP) {
      // A self shot the modem side never took: the viewfinder still runs and the self shot is
      // over, so the keys shoot again.
      if (mSelfShotActive && !TheSuperPage.Camera.isSelfcameramodeInCPstate) {
        mSelfShotActive = FALSE;
        IPCHandler()->DeleteSysDlg();
        IPCHandler()->StopSelfShot();
      }
      mKeyBlocking = FALSE;
      return;
    }
    if (gSettingOpened) return;
    if (mSelfShotActive) SelfShotTeardown();
    if (gPowerStatus && gCameraSleepStatus) {
      // The phone slept with the sensor on and switched it off: it is powered again first.
      CI_PowerOff();
      if (CI_PowerOn(CMR_INITSETTING_CAMERA) != UICAM_OK) {
        ErrReportCamera(EPOWERONFAIL);
        return;
      }
      gPowerStatus = 1;
      CI_StartPreview(*mCameraModel->GetPreviewSettings());
      gCameraSleepStatus = 0;
      if (mFrameSelect || mTimerActive) CounterRefresh();
      gSettingOpened = FALSE;
      HideWaitWnd();
      OSDON(TRUE);
    } else {
      IPCHandler()->Restart();
      OSDON(TRUE);
      NU_Sleep(200);
      CounterRefresh();
      gSettingOpened = FALSE;
    }
    Timer120Sec(TRUE);
    if (mFrameGuideWnd != nullptr && mFrameGuideWnd->IsHidden() == EGRIDCENTER && !mFrameSelect) {
      mCameraKeyProc = EFrameWnd;
    }
    mKeyBlocking = FALSE;
    return;
  }
  CCamcorderWnd* cam = mCamcorderWnd;
  switch (mCameraModel->GetCamcorderState()) {
    case ECAMVIEWSTOP: {
      NU_Set_Events(&evGrafixDefaultEvent, ~EV_TMP_AP_LAUNCH, NU_AND);
      CamSetting_t* p = mCameraModel->GetPreviewSettings();
      if (gPowerStatus && gCameraSleepStatus) {
        if (gSettingOpened) return;
        CI_PowerOff();
        gPowerStatus = 0;
        if (CI_PowerOn(CMR_INITSETTING_CAMCORDER) != UICAM_OK) {
          ErrReportCamera(EPOWERONFAIL);
          return;
        }
        gPowerStatus = 1;
        CI_StartPreview(*p);
        gCameraSleepStatus = 0;
        HideWaitWnd();
        Timer120Sec(TRUE);
        H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
        if (cam != nullptr) cam->DrawAndPreview();
      }
      if (cam != nullptr) {
        if (gSettingOpened) return;
        H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
        cam->OSDON(TRUE);
        cam->DrawAndPreview();
      }
      gSettingOpened = FALSE;
      mCameraModel->SetCamcorderState(ECAMVIEWFINDER);
      HideWaitWnd();
      break;
    }
    case ECAMRECSTOP:
      DBG_LINE(0x200000, "[Camera] IPCLockProcess_02");
      if (BT_pairing_state && cam != nullptr) cam->Lock_Key_OpenPlayer();
      break;
    case ECAMSTANDBY:
      // The post view's clip: its play on the TV output ends, and the video window is laid out
      // for the output in use with the clip's first picture.
      TVoutVideoStop(1);
      break;
    default: break;
  }
  mKeyBlocking = FALSE;
}

void CCameraWnd::Bt_DialogHandleCommand(UINT8) {
  const bool camcorder = mCameraModel->GetPreviewSettings()->CamMode == 1;
  DBG_LINE(kEventBit, "[CCameraWnd::Bt_DialogHandleCommand() tmpMode[%d]CameraState[%d] tmpCamcorderStatus[%d]]",
           camcorder ? 1 : 0, mCameraModel->GetCameraState(), mCameraModel->GetCamcorderState());
  if (gSettingOpened) return;
  CCameraIPCHandler* handler = IPCHandler();
  if (camcorder) {
    const CamcorderState state = mCameraModel->GetCamcorderState();
    if (state == ECAMVIEWSTOP) {
      handler->PowerOnAfterSleep();
      if (mCamcorderWnd != nullptr) mCamcorderWnd->CamcorderwndDelete();
      handler->Restart();
      mCameraModel->SetCamcorderState(ECAMVIEWFINDER);
      if (mCamcorderWnd != nullptr) mCamcorderWnd->RotateMode(TheSuperPage.HallSensing != 0 ? 1 : 0);
      Timer120Sec(TRUE);
      if (mCamcorderWnd != nullptr) mCamcorderWnd->DrawAndPreview();
      mKeyBlocking = FALSE;
    } else if (state == ECAMRECORDING || state == ECAMPAUSE) {
      // The request paused the recording: it ends now and the clip is kept.
      if (mCamcorderWnd != nullptr) {
        mCameraModel->SetCamcorderState(ECAMSAVING);
        mSelectedCommand = ECMDSAVE;
      }
      Cam_Stop();
    }
    return;
  }
  if (mCameraModel->GetCameraState() != EPREVIEWSTOP) return;
  handler->PowerOnAfterSleep();
  delete mOptionWnd;
  mOptionWnd = nullptr;
  if (TheSuperPage.HallSensing != 0) TheSuperPage.Available3_4key = 1;
  handler->Restart();
  mCameraModel->SetCameraState(EPREVIEW);
  Timer120Sec(TRUE);
  UpdatePreviewWindow(TRUE);
  if (mFrameGuideWnd != nullptr && mFrameGuideWnd->GetMode() == 1) mCameraKeyProc = EFrameWnd;
  if (TheSuperPage.HallSensing == 0) RotateMode(0);
  if (mTimerActive) mTimerCancel = FALSE;
  mKeyBlocking = FALSE;
}
