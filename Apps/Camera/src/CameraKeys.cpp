// The camera's keys: the dispatcher's event goes to the camera task as a copy, the viewfinder
// acts on it, the modem side's keypad keys map onto the same steps, and sweeps become zoom and
// brightness steps through the sweeper.

#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "base/key_events.h"
#include "Apps/Common/inc/loading_wnd.h"
#include "Apps/Common/inc/spin_control.h"
#include "base/DBGUTL/debug.h"
#include "base/base/superpage.h"
#include "drivers/lcd/backlight_manager.h"

namespace {
// An untouched slider goes after three seconds.
constexpr UNSIGNED kSliderTicks = 3000;

bool IsSweepForViewfinder(UINT8 aType) {
  return aType == tkeySweep || aType == tkeySweepNHold || aType == tkeySweepNPress || aType == tkeySweepRelease;
}
}  // namespace

INT32 CCameraWnd::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  mKeyBlocking = FALSE;
  DBG_LINE(KGRAFIX, "[CAMERA UI,GrafixWndProc]:[KEY Receieved:%d]", pEvent->eventButtons);
  if (mCameraClosing) {
    DBG_LINE(KGRAFIX, "[CAMERA UI,GrafixWndProc]:[CameraWnd is Deleting....");
    return 0;
  }
  const bool multiShotCapturing = mMultiShotToggle && mCameraModel->GetCameraState() == ECAPTURING;
  if (multiShotCapturing || mTimerCancel) {
    // The camera task is busy shooting or counting: the stop keys only set flags, here.
    DBG_LINE(KGRAFIX, "[CAMERA UI,GrafixWndProc]:[Direct call GrafixWndCommandProc() ");
    GrafixWndCommandProc(aWnd, pEvent, aCommand);
    return 0;
  }
  if (mCmdEventProcessing || (mWaitWnd != nullptr && mWaitWnd->IsNowShowing())) {
    DBG_LINE(KGRAFIX, "[CAMERA UI,GrafixWndProc]:[key Block]");
    return 0;
  }
  CameraKeyOperation op{};
  op.target = 0;
  op.window = 0;
  op.event = *pEvent;
  op.command = static_cast<UINT32>(aCommand);
  SetCommand(ECMD_MAIN_CAMERA_MUI, ECMD_KEY_OPERATION, &op, sizeof op, CMODE_PRIORITY_BASE);
  return 0;
}

INT32 CCameraWnd::GrafixWndCommandProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  mKeyBlocking = FALSE;
  mKeyBlocking2 = FALSE;
  const INT16 key = pEvent->eventButtons;
  DBG_LINE(KGRAFIX, "[CAMERA UI,GrafixWndCommandProc]:[KEY Receieved:%d]", key);
  if (mSelfShotActive && key == EKEYCAMERA && TheSuperPage.Camera.isSelfCameraPreviewState) {
    if (mPostExpWnd != nullptr) mPostExpWnd->SelfShotCaptureStart();
    return 0;
  }
  // The option menu over the viewfinder takes the keys it knows first.
  if (mOption != nullptr && !mOption->IsHidden() &&
      mOption->ControlProc(pEvent, aCommand, 0) == EKeyConsumed) {
    return 0;
  }
  SoundProc(pEvent, aCommand);
  const bool click = pEvent->eventType == tkeyClick;
  if (!click && !IsSweepForViewfinder(pEvent->eventType)) return 0;
  const bool guarded = (mMultiShotToggle && mCameraModel->GetCameraState() == ECAPTURING) || mTimerCancel;
  if (!click) {
    if (!guarded && mpSweeper != nullptr) mpSweeper->SweepProcess(pEvent, false);
    return 0;
  }
  CpKeyProcessing(key);
  switch (key) {
    case EKEYLEFTUP:
    case EKEYLEFTDOWN:
    case EKEYRIGHTUP:
    case EKEYRIGHTDOWN:
      if (!guarded && mpSweeper != nullptr) mpSweeper->SweepProcess(pEvent, false);
      break;
    case EKEYLEFT:
      if (guarded || (MosaicShooting() && mMosaicNum > 1)) break;
      CBacklightManager::getInstance()->setExceptionState("UI_Camera!", false);
      GoToAlbum();
      break;
    case EKEYUP:
      if (!guarded) PopOptionWnd();
      break;
    case EKEYCENTER:
    case EKEYCAMERA:
      if (mSelfShotActive || guarded) break;
      mKeyBlocking = TRUE;
      if (SliderShown()) {
        SpinControl();
        Timer120Sec(TRUE);
        mKeyBlocking = FALSE;
        break;
      }
      if (mCameraModel->GetPreviewSettings()->CamMode != 0) {
        mKeyBlocking = FALSE;
        break;
      }
      if (mTimerActive) {
        StartSelfTimer();
      } else if (mCameraModel->GetCameraState() == EPREVIEW) {
        CaptureModeStart();
        mKeyBlocking = FALSE;
      }
      break;
    case EKEYDOWN:
      mKeyBlocking = TRUE;
      if (mMultiShotToggle && mCameraModel->GetCameraState() == ECAPTURING) {
        TheSuperPage.Camera.bCamStopOpp = true;
      } else if (mTimerCancel) {
        mTimerBreak = TRUE;
      } else if (MosaicShooting() && mMosaicNum > 1) {
        MosaicBackOneSlice();
      } else {
        gEndStatus = TRUE;
        CloseCameraApp();
      }
      mKeyBlocking = FALSE;
      break;
    case EKEYRIGHT:
      if (guarded || (MosaicShooting() && mMosaicNum > 1)) break;
      SetCommand(ECMD_MAIN_CAMERA_MUI, ECMD_CAMERA_TO_SWITCH, nullptr, 0, CMODE_SUSPEND);
      break;
    default: break;
  }
  return 0;
}

void CCameraWnd::StartSelfTimer() {
  mTimerTime = 1000;
  ResetTimer(10, 1000, NU_DISABLE_TIMER);
  StartTimer();
  mTimerMode = 2;
  mKeyBlocking = FALSE;
  mTimerCancel = TRUE;
  if (mMulitCount == 0) mTimerBreak = FALSE;
}

void CCameraWnd::CpKeyProcessing(INT16 aKey) {
  DBG_LINE(KGRAFIX, "[CCameraWnd::CpKeyProcessing(),%d]", aKey);
  const bool guarded = (mMultiShotToggle && mCameraModel->GetCameraState() == ECAPTURING) || mTimerCancel;
  switch (aKey) {
    case EKEYCP1:
      if (guarded) break;
      CBacklightManager::getInstance()->setExceptionState("UI_Camera!", false);
      GoToAlbum();
      break;
    case EKEYCP2:
    case EKEYCPSIDEDOWN:
      if (!guarded) SweepProc(ESweepLeftTopToBottom);
      break;
    case EKEYCP3:
    case EKEYCPSIDEUP:
      if (!guarded) SweepProc(ESweepLeftBottomToTop);
      break;
    case EKEYCP0:
      if (!guarded) SweepProc(ESweepRightTopToBottom);
      break;
    case EKEYCPPOUND:
      if (!guarded) SweepProc(ESweepRightBottomToTop);
      break;
    case EKEYCPSIDEUPLONG:
    case EKEYCPSIDEDOWNLONG:
    case EKEYCPPOUNDLONG:
      if (guarded) break;
      [[fallthrough]];
    case EKEYCP0LONG:
      // A held key is noted; its repeat is the modem side's key parser's (gLongZoomON).
      mLongKeyType = static_cast<UINT16>(aKey);
      break;
    case EKEYCPRelease: mLongKeyType = 99; break;
    case EKEYCPHALLSENSINGOFF: RotationChange(0); break;
    case EKEYCPHALLSENSINGON:
      TheSuperPage.Available3_4key = 1;
      RotationChange(1);
      break;
    default: break;
  }
}

void CCameraWnd::RotationChange(UINT16 aMode) {
  if (mTimerActive && mMulitCount != 0) mTimerBreak = TRUE;
  SaveScrPort();
  if (SliderShown()) SpinControl();
  PaintWindow();
  RotateMode(aMode);
  PaintWindow();
  ShowWindow(nullptr);
  RestoreScrPort();
}

void CCameraWnd::SweepProc(INT16 aSweepState) {
  if (!mKeyBlocking) ViewfinderSweep(aSweepState);
}

// The side hints of a slider's kind go while it is shown and come back when it goes (none in
// the guide-line view).
void CCameraWnd::SliderHints(UINT8 aType, CamIndicator aAction) {
  if (mCameraModel->GetViewfinderOptions()->ViewfinderMode == FULL_SCREEN_GUIDELINES && aAction == EUNHIDE) return;
  const bool zoom = aType == EZoom;
  if (mRotateMode) {
    INT hint[] = {zoom ? EID_RZoom : EID_RBright, EID_NULL};
    INT keys[] = {zoom ? EID_RKey2 : EID_RKey0, zoom ? EID_RKey3 : EID_RKeyPound, EID_NULL};
    mCommonImpl->UpdateIndicator(hint, aAction, this);
    mCommonImpl->UpdateIndicator(keys, aAction, this);
  } else {
    INT hints[] = {zoom ? EID_ArrowL : EID_ArrowR, zoom ? EID_Zoom : EID_Bright, EID_NULL};
    mCommonImpl->UpdateIndicator(hints, aAction, this);
  }
}

BOOL CCameraWnd::SliderShown() const { return mSpinControl != nullptr && !mSpinControl->IsHide() ? TRUE : FALSE; }

// A sweep on a side strip: the first one shows the slider of its kind at the current value,
// the next ones step it while it stays; the window timer hides it three seconds after the last.
void CCameraWnd::SpinControlProc(SpinType aType, INT16 aState) {
  mTimerMode = 1;
  mKeyBlocking = TRUE;
  SaveScrPort();
  mSpinType = aType;
  if (mOldSpinType == ESpinNone) mOldSpinType = aType;
  const bool sameKind = mOldSpinType == aType;
  const bool stepped = sameKind && SliderShown();
  if (!sameKind && SliderShown()) {
    SliderHints(mOldSpinType, EUNHIDE);
    mSpinControl->HideControl();
    ResetTimer(kSliderTicks, 0, NU_DISABLE_TIMER);
  }
  if (stepped) {
    ResetTimer(kSliderTicks, 0, NU_DISABLE_TIMER);
    BOOL changed = FALSE;
    if (aState == ESweepLeftTopToBottom || aState == ESweepRightTopToBottom) {
      changed = mSpinControl->Down();
    } else if (aState == ESweepLeftBottomToTop || aState == ESweepRightBottomToTop) {
      changed = mSpinControl->Up();
    }
    mSpinControl->UpdateSpinRect();
    RestoreScrPort();
    SpinCTRL(changed);
  } else if (sameKind && mSpinControl != nullptr) {
    // Shown again at the value the preview runs with now: the camcorder shares it.
    ResetTimer(kSliderTicks, 0, NU_DISABLE_TIMER);
    SliderHints(aType, EHIDE);
    DrawControl();
    PaintWindow();
    ShowWindow(nullptr);
    RestoreScrPort();
    StartTimer();
  } else {
    SliderHints(aType, EHIDE);
    DrawControl();
    PaintWindow();
    ShowWindow(nullptr);
    RestoreScrPort();
    mTimerTime = kSliderTicks;
    ResetTimer(kSliderTicks, 0, NU_DISABLE_TIMER);
    StartTimer();
    mOldSpinType = aType;
  }
  if (!stepped) DBG_LINE(KGRAFIX, "[CCameraWnd] slider shown");
  mKeyBlocking = FALSE;
}

void CCameraWnd::DrawControl() {
  if (mSpinControl == nullptr) mSpinControl = new CSpinControl(this, nullptr);
  const CamSetting_t* p = mCameraModel->GetPreviewSettings();
  if (mSpinType == EBrigthess) {
    mSpinControl->SetData(CRect{266, 80, 51, 118}, ECamcorderBrightenessSpinStyle);
    mSpinControl->SetInitValue(static_cast<INT32>(p->Brightness));
  } else if (mSpinType == EZoom) {
    mSpinControl->SetData(CRect{2, 80, 51, 125}, ECamcorderZoomSpinStyle);
    mSpinControl->SetInitValue(static_cast<INT32>(p->ZoomIndex));
  } else {
    return;
  }
  mSpinControl->InitControl();
  mSpinControl->UnHideControl();
  mSpinControl->UpdateSpinRect();
  mSpinControl->SetTimer(0);
}

void CCameraWnd::SpinCTRL(BOOL aChanged) {
  CCamViewfinderOptions* v = mCameraModel->GetViewfinderOptions();
  CamSetting_t* p = mCameraModel->GetPreviewSettings();
  const bool zoom = mSpinType == EZoom;
  BrightZoomvalue = static_cast<UINT8>(mSpinControl->GetCurrentValue());
  if (zoom) {
    p->ZoomIndex = BrightZoomvalue;
    v->Zoom = BrightZoomvalue;
    CI_Control(CMR_CONF_ZOOM, static_cast<UINT16>(BrightZoomvalue));
  } else {
    p->Brightness = BrightZoomvalue;
    v->Brightness = BrightZoomvalue;
    CI_Control(CMR_CONF_BRIGHTNESS, static_cast<UINT16>(BrightZoomvalue));
  }
  DBG_LINE(KGRAFIX, "[CCameraWnd] %s %d", zoom ? "zoom" : "brightness", static_cast<int>(BrightZoomvalue));
  const CCamSettings* s = mCameraModel->GetCameraSettings();
  if ((zoom ? s->ZoomSound : s->BrightnessSound) == 0) {
    // A held zoom sweep repeats its steps; its long sound plays once for the whole hold.
    if (!mLongSoundON || !gLongZoomON || gShotkeyPressed) {
      if (aChanged) PlayCameraSound(mZoomBrightSound, true);
      mLongSoundON = FALSE;
      gShotkeyPressed = 0;
      DBG_LINE(KGRAFIX, "[Camera App] CameraSound ON~~~~");
    }
    if (gLongZoomON) {
      DBG_LINE(KGRAFIX, "[Camera App] CameraSound OFF~~~~");
      mLongSoundON = TRUE;
    }
  }
  mTimerTime = 3000;
  ResetTimer(mTimerTime, 0, NU_DISABLE_TIMER);
  StartTimer();
}
