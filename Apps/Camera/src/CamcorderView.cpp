// The camcorder viewfinder's pictures by display mode, the rotated (keypad-side) layout, the
// keys and sweeps, the zoom and brightness slider, the self-timer countdown, and the option
// menu and settings page over the live video.

#include <algorithm>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Camera/inc/CamcorderWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/CamcorderControlPanel.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/app_interface.h"
#include "base/key_events.h"
#include "Apps/Common/inc/spin_control.h"
#include "base/DBGUTL/debug.h"
#include "base/base/superpage.h"
#include "drivers/video/osd.h"

namespace {
INT kAllPictures[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, EID_CamNULL};
INT kTapBar[] = {5, 6, 7, 8, EID_CamNULL};
INT kFullScreen[] = {9, 10, 11, 12, 13, 14, 15, 16, 17, EID_CamNULL};
INT kGuideBottom[] = {13, 14, 15, 16, 17, EID_CamNULL};
INT kGuides[] = {EID_CamGuidelineH1, EID_CamGuidelineH2, EID_CamGuidelineV1, EID_CamGuidelineV2, EID_CamNULL};
INT kCard[] = {EID_Dot9, EID_TFCard, EID_NULL};
INT kSideKeys[] = {EID_CamRKey0, EID_CamRKey2, EID_CamRKey3, EID_CamRKeyPound, EID_CamNULL};
INT kBottomKeys[] = {EID_CamRKey1, EID_CamRKeyStar, EID_CamNULL};
INT kRotatedHidden[] = {9, 11, 13, 14, 16, 5, 6, 7, 8, EID_CamNULL};
INT kAllToggles[] = {0, 1, 2, 3, 4, 5, 6, EID_CamTog_NULL};
constexpr UNSIGNED kSliderTicks = 3000;

bool IsSweep(UINT8 aType) {
  return aType == tkeySweep || aType == tkeySweepNHold || aType == tkeySweepNPress || aType == tkeySweepRelease;
}
}  // namespace

// ---- Pictures ----

void CCamcorderWnd::DrawPreviewWindow() {
  mCommonImpl->DrawIndicator(nullptr, mCamcorderPicA, this, kAllPictures);
  mCommonImpl->DrawToggleIndicator(nullptr, mCamcorderTogglePic, this, kAllToggles);
  mCommonImpl->InitCountIndicator(nullptr, this);
  mCommonImpl->HideCountBar();
}

void CCamcorderWnd::HideDefaultIndicator(CamIndicator aRequest) {
  mCommonImpl->UpdateIndicator(kAllPictures, aRequest, this);
  if (mTFCardPic[0] != nullptr) mCommonImpl->UpdateIndicator(kCard, aRequest, this);
  if (aRequest == EHIDE) mCommonImpl->UpdateToggleIndicator(kAllToggles, 0, ETOGGLEHIDE, mCamcorderTogglePic);
  if (aRequest == EUNHIDE) mCommonImpl->UpdateToggleIndicator(kAllToggles, 0, ETOGGLEUNHIDE, mCamcorderTogglePic);
}

void CCamcorderWnd::UpdatePreviewWindow() {
  const CRecordViewfinderOptions* v = mViewfinderOption;
  if (v->Timer != Timer_OFF) {
    static const UINT8 kTotals[] = {0, 3, 5, 10};
    mTimerActive = TRUE;
    mMulitCount = 0;
    mTimerCountTal = kTotals[std::min<UINT8>(v->Timer, 3)];
  }
  if (mSpinControl != nullptr && !mSpinControl->IsHide()) mSpinControl->HideControl();
  auto toggle = [&](INT aId, UINT8 aValue) {
    INT list[] = {aId, EID_CamTog_NULL};
    mCommonImpl->UpdateToggleIndicator(list, aValue, ETOGGLE, mCamcorderTogglePic);
  };
  switch (v->ViewfinderMode) {
    case FULL_SCREEN:
      HideDefaultIndicator(EHIDE);
      mCommonImpl->UpdateIndicator(kFullScreen, EUNHIDE, this);
      mCommonImpl->UpdateIndicator(kGuides, EHIDE, this);
      if (mTFCardPic[0] != nullptr) mCommonImpl->UpdateIndicator(kCard, EHIDE, this);
      mCommonImpl->UpdateIndicator(kTapBar, EUNHIDE, this);
      break;
    case FULL_SCREEN_INDICATOR: {
      HideDefaultIndicator(EUNHIDE);
      CheckTimerIndicator();
      INT rec[] = {EID_CamREC, EID_CamTog_NULL};
      mCommonImpl->UpdateToggleIndicator(rec, 0, ETOGGLEHIDE, mCamcorderTogglePic);
      mCommonImpl->UpdateIndicator(kGuides, EHIDE, this);
      toggle(EID_CamSize, v->Size);
      toggle(EID_CamWB, v->WhiteBalance);
      toggle(EID_CamAudio, v->RecordAudio);
      toggle(EID_CamSave, v->RecordingMode);
      checkTFMemory();
      break;
    }
    case FULL_SCREEN_GUIDELINES:
      HideDefaultIndicator(EHIDE);
      mCommonImpl->UpdateIndicator(kTapBar, EUNHIDE, this);
      mCommonImpl->UpdateIndicator(kGuideBottom, EUNHIDE, this);
      if (!mGuidelinesDrawn) {
        mCommonImpl->DrawIndicator(nullptr, mGuidelinePic, this, kGuides);
        mGuidelinesDrawn = TRUE;
      }
      mCommonImpl->UpdateIndicator(kGuides, EUNHIDE, this);
      if (mTFCardPic[0] != nullptr) mCommonImpl->UpdateIndicator(kCard, EHIDE, this);
      break;
    default: break;
  }
  if (mTimerActive) {
    SaveScrPort();
    mCommonImpl->UnhideCountBar();
    mCommonImpl->UpdateCountBar(mMulitCount, mTimerCountTal);
    RestoreScrPort();
  }
}

void CCamcorderWnd::CheckTimerIndicator() {
  INT dot[] = {EID_CamDot5, EID_CamNULL};
  INT timer[] = {EID_CamTimer, EID_CamTog_NULL};
  const UINT8 t = mViewfinderOption->Timer;
  if (t == Timer_OFF || t > TENSEC) {
    mCommonImpl->UpdateIndicator(dot, EHIDE, this);
    mCommonImpl->UpdateToggleIndicator(timer, 0, ETOGGLEHIDE, mCamcorderTogglePic);
    return;
  }
  mCommonImpl->UpdateIndicator(dot, EUNHIDE, this);
  mCommonImpl->UpdateToggleIndicator(timer, static_cast<UINT8>(t - 1), ETOGGLE, mCamcorderTogglePic);
  mCommonImpl->UpdateToggleIndicator(timer, 0, ETOGGLEUNHIDE, mCamcorderTogglePic);
}

void CCamcorderWnd::checkTFMemory() {
  if (mViewfinderOption->ViewfinderMode != FULL_SCREEN_INDICATOR) return;
  if (mTFCardPic[0] != nullptr || mTFCardPic[1] != nullptr) {
    mCommonImpl->UpdateIndicator(kCard, EDELETE, this);
    DeletePictureGroup(mTFCardPic);
  }
  const INT32 x = mViewfinderOption->Timer != Timer_OFF ? 190 : 158;
  CPictureStruct line{BMP_IMG_CAMERA_TOP_DOTBG_LINE, x, 2, 2, 25};
  CPictureStruct card{BMP_IMG_CAMERA_TOP_TF_MEMORY, x + 2, 2, 28, 25};
  mCommonImpl->drawIndicator2(&line, &mTFCardPic[0], this, EID_Dot9);
  mCommonImpl->drawIndicator2(&card, &mTFCardPic[1], this, EID_TFCard);
  mCommonImpl->UpdateIndicator(kCard, mSetting->DefaultStorage == 1 ? EUNHIDE : EHIDE, this);
}

void CCamcorderWnd::RotateMode(UINT16 aMode) {
  const CamcorderState state = mCameraModel->GetCamcorderState();
  if (state == ECAMVIEWFINDER || state == ECAMVIEWSTOP) {
    if (aMode == 1) {
      mRotateMode = TRUE;
      mCommonImpl->UpdateIndicator(kRotatedHidden, EHIDE, this);
      const UINT8 mode = mViewfinderOption->ViewfinderMode;
      if (mode == STANDAD_RATIO) return;
      if (!mRotatedHintsDrawn) {
        mCommonImpl->DrawIndicator(nullptr, mSideKeyPic, this, kSideKeys);
        mCommonImpl->DrawIndicator(nullptr, mBotKeyPic, this, kBottomKeys);
        mRotatedHintsDrawn = TRUE;
      }
      // The hints are made shown; the guide lines leave room for the bottom ones only.
      mCommonImpl->UpdateIndicator(kSideKeys, mode == FULL_SCREEN_GUIDELINES ? EHIDE : EUNHIDE, this);
      mCommonImpl->UpdateIndicator(kBottomKeys, EUNHIDE, this);
    } else {
      mRotateMode = FALSE;
      mCommonImpl->UpdateIndicator(kSideKeys, EHIDE, this);
      mCommonImpl->UpdateIndicator(kBottomKeys, EHIDE, this);
      UpdatePreviewWindow();
    }
    return;
  }
  if (state == ECAMRECORDING || state == ECAMPAUSE || state == ECAMRESUME) {
    mRotateMode = aMode == 1 ? TRUE : FALSE;
    if (mControlPanel != nullptr) mControlPanel->RedrawControls(ECamcorderRecording, mRotateMode);
  }
}

void CCamcorderWnd::TerminateRotatedMode() {
  DeletePictureGroup(mSideKeyPic);
  DeletePictureGroup(mBotKeyPic);
  DeletePictureGroup(mTFCardPic);
}

// ---- Keys ----

INT32 CCamcorderWnd::GrafixWndCommandProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  if (mSettingPage != nullptr && !mSettingPage->IsHidden()) {
    mSettingPage->GrafixWndProc(mSettingPage->mWindow, pEvent, aCommand);
    return 0;
  }
  if (mOption != nullptr && !mOption->IsHidden()) {
    mOption->ControlProc(pEvent, aCommand, 0);
    return 0;
  }
  const INT16 key = pEvent->eventButtons;
  const CamcorderState state = mCameraModel->GetCamcorderState();
  const bool hallKey = key == EKEYCPHALLSENSINGOFF || key == EKEYCPHALLSENSINGON;
  if (mAppLock || state == ECAMRECSTOP || state == ECAMSAVING || mKeyBlocking || (mTimerCancel && !hallKey)) {
    SoundOnErrorKey();
    return 0;
  }
  SoundProc(pEvent, aCommand);
  if (IsSweep(pEvent->eventType)) {
    const bool counting = mTimerActive && mMulitCount > 0;
    if (!counting && mpSweeper != nullptr) mpSweeper->SweepProcess(pEvent, false);
    return 0;
  }
  if (pEvent->eventType != tkeyClick) return 0;
  CpKeyProcessing(key);
  const bool counting = mTimerActive && mMulitCount > 0;
  if (state == ECAMVIEWFINDER) {
    if (key > EKEYCAMERA) return 0;
    if (counting && key != EKEYDOWN) return 0;
    switch (key) {
      case EKEYLEFT:
        NU_Set_Events(&evGrafixDefaultEvent, EV_APPLICATION_EXIT, NU_OR);
        if (mSpinControl != nullptr && !mSpinControl->IsHide()) ManageSpinControl(EBackToPrevious);
        mCameraModel->SetSettings();
        mCommonImpl->ChangeCountData();
        PostToCamera(ECMD_MAIN_CAMERA_MUI, ECMD_SET_CAMCORDER_TO_ALBUM_ACK, CMODE_SUSPEND);
        break;
      case EKEYUP: PopOptionWnd(); break;
      case EKEYCENTER:
      case EKEYCAMERA:
        if (mSpinControl != nullptr && !mSpinControl->IsHide()) {
          MSoundProc::SoundOnKeyCenter();
          ManageSpinControl(EBackToPrevious);
        } else if (mTimerActive) {
          mTimerTime = 1000;
          ResetTimer(10, 1000, NU_DISABLE_TIMER);
          StartTimer();
          mTimerMode = 2;
          mTimerCancel = FALSE;
        } else {
          NU_Sleep(500);
          StartRecording();
        }
        break;
      case EKEYDOWN:
        mKeyBlocking = TRUE;
        if (counting) {
          mTimerCancel = TRUE;
          mKeyBlocking = FALSE;
          break;
        }
        Timer120Sec(FALSE);
        gEndStatus = TRUE;
        PostToCamera(ECMD_MAIN_CAMERA_MUI, ECMD_SET_POWEROFF_ACK, CMODE_PRIORITY_URGENT | CMODE_SUSPEND);
        break;
      case EKEYRIGHT: PostToCamera(ECMD_MAIN_CAMERA_MUI, ECMD_CAMERA_TO_SWITCH, CMODE_SUSPEND); break;
      case EKEYLEFTUP:
      case EKEYLEFTDOWN:
      case EKEYRIGHTUP:
      case EKEYRIGHTDOWN:
        if (mpSweeper != nullptr) mpSweeper->SweepProcess(pEvent, false);
        break;
      default: break;
    }
    return 0;
  }
  if (state == ECAMRECORDING || state == ECAMPAUSE || state == ECAMRESUME) {
    switch (key) {
      case EKEYLEFT:
        mKeyBlocking = TRUE;
        NU_Set_Events(&evGrafixDefaultEvent, EV_TMP_AP_LAUNCH, NU_OR);
        StopWithSave();
        break;
      case EKEYRIGHT:
        mKeyBlocking = TRUE;
        mCancel_ECAMRECORDING = TRUE;
        StopWithDelete();
        mAppLock = TRUE;
        break;
      case EKEYCENTER:
      case EKEYCAMERA: ControlRecording(); break;
      default: break;
    }
  }
  return 0;
}

void CCamcorderWnd::CpKeyProcessing(INT16 aKey) {
  const CamcorderState state = mCameraModel->GetCamcorderState();
  if (aKey == EKEYCPHALLSENSINGOFF || aKey == EKEYCPHALLSENSINGON) {
    if (mTimerActive && mMulitCount > 0) mTimerCancel = TRUE;
    mKeyBlocking = FALSE;
    TheSuperPage.HallSensing = aKey == EKEYCPHALLSENSINGON ? 1 : 0;
    SaveScrPort();
    RotateMode(aKey == EKEYCPHALLSENSINGON ? 1 : 0);
    PaintWindow();
    ShowWindow(nullptr);
    RestoreScrPort();
    return;
  }
  const bool recording = state == ECAMRECORDING || state == ECAMPAUSE || state == ECAMRESUME;
  const bool viewfinder = state == ECAMVIEWFINDER && !(mTimerActive && mMulitCount > 0);
  if (!recording && !viewfinder) return;
  switch (aKey) {
    case EKEYCP1:
      if (recording) {
        StopWithSave();
      } else {
        NU_Set_Events(&evGrafixDefaultEvent, EV_APPLICATION_EXIT, NU_OR);
        PostToCamera(ECMD_MAIN_CAMERA_MUI, ECMD_SET_CAMCORDER_TO_ALBUM_ACK, CMODE_SUSPEND);
      }
      break;
    case EKEYCP2:
    case EKEYCPSIDEDOWN: SweepProc(ESweepLeftTopToBottom); break;
    case EKEYCP3:
    case EKEYCPSIDEUP: SweepProc(ESweepLeftBottomToTop); break;
    case EKEYCP0: SweepProc(ESweepRightTopToBottom); break;
    case EKEYCPPOUND: SweepProc(ESweepRightBottomToTop); break;
    case EKEYCPSTAR:
      if (recording) {
        StopWithDelete();
      } else {
        PostToCamera(ECMD_MAIN_CAMERA_MUI, ECMD_CAMERA_TO_SWITCH, CMODE_SUSPEND);
      }
      break;
    default: break;
  }
}

void CCamcorderWnd::SweepProc(INT16 aSweepState) {
  const CamcorderState state = mCameraModel->GetCamcorderState();
  if (state == ECAMVIEWFINDER) {
    ViewfinderSweep(aSweepState);
    return;
  }
  if (state != ECAMRECORDING && state != ECAMPAUSE && state != ECAMRESUME) return;
  // While recording each report is one step at once, without a slider.
  const bool zoom = aSweepState == ESweepLeftTopToBottom || aSweepState == ESweepLeftBottomToTop;
  const bool brightness = aSweepState == ESweepRightTopToBottom || aSweepState == ESweepRightBottomToTop;
  if (!zoom && !brightness) return;
  const bool up = aSweepState == ESweepLeftBottomToTop || aSweepState == ESweepRightBottomToTop;
  CamSetting_t* p = mCameraModel->GetPreviewSettings();
  UINT8& field = zoom ? mViewfinderOption->Zoom : mViewfinderOption->Brightness;
  const INT32 next = std::clamp(field + (up ? 1 : -1), 0, zoom ? kZoomSteps : kBrightnessSteps);
  if (next == field) return;
  field = static_cast<UINT8>(next);
  if (zoom) {
    p->ZoomIndex = field;
    mCameraModel->SetCommonPrevSettingZoom(field);
    CI_Control(CMR_CONF_ZOOM, field);
    mZoomValueChanged = TRUE;
  } else {
    p->Brightness = field;
    mCameraModel->SetCommonPrevSettingBrightness(field);
    CI_Control(CMR_CONF_BRIGHTNESS, field);
    mBrightnessValueChanged = TRUE;
  }
  DBG_LINE(KGRAFIX, "[CCamcorderWnd] %s %d", zoom ? "zoom" : "brightness", next);
}

// ---- The slider ----

void CCamcorderWnd::ShowMarks(UINT8 aType, bool aShow) {
  if (mViewfinderOption->ViewfinderMode == FULL_SCREEN_GUIDELINES && aShow) return;
  INT normal[] = {aType == EZoom ? 9 : 11, aType == EZoom ? 10 : 12, EID_CamNULL};
  INT rotated[] = {aType == EZoom ? EID_CamRKey2 : EID_CamRKey0, aType == EZoom ? EID_CamRKey3 : EID_CamRKeyPound,
                   aType == EZoom ? 10 : 12, EID_CamNULL};
  mCommonImpl->UpdateIndicator(mRotateMode ? rotated : normal, aShow ? EUNHIDE : EHIDE, this);
}

void CCamcorderWnd::SpinControlProc(SpinType aType, INT16 aState) {
  mTimerMode = 1;
  mSpinType = aType;
  if (mOldSpinType == ESpinNone) mOldSpinType = aType;
  const bool continues = (mOldSpinType == EBrigthess && aType == EBrigthess && !mBrightnessValueChanged) ||
                         (mOldSpinType == EZoom && aType == EZoom && !mZoomValueChanged);
  const bool shown = mSpinControl != nullptr && !mSpinControl->IsHide();
  if (!continues && shown) {
    ShowMarks(mOldSpinType, true);
    mSpinControl->HideControl();
    mTimerTime = kSliderTicks;
    ResetTimer(kSliderTicks, 0, NU_DISABLE_TIMER);
  }
  if (continues && shown) {
    ResetTimer(kSliderTicks, 0, NU_DISABLE_TIMER);
    const bool down = aState == ESweepLeftTopToBottom || aState == ESweepRightTopToBottom;
    const BOOL changed = down ? mSpinControl->Down() : mSpinControl->Up();
    mSpinControl->UpdateSpinRect();
    SpinCTRL(changed);
  } else if (continues && mSpinControl != nullptr) {
    ResetTimer(kSliderTicks, 0, NU_DISABLE_TIMER);
    ShowMarks(aType, false);
    mSpinControl->UnHideControl();
    PaintWindow();
    ShowWindow(nullptr);
    StartTimer();
  } else {
    ShowMarks(aType, false);
    DrawSpinControl();
    PaintWindow();
    ShowWindow(nullptr);
    mTimerTime = kSliderTicks;
    ResetTimer(kSliderTicks, 0, NU_DISABLE_TIMER);
    StartTimer();
    mOldSpinType = aType;
  }
}

void CCamcorderWnd::DrawSpinControl() {
  if (mSpinControl == nullptr) mSpinControl = new CSpinControl(this, nullptr);
  const CamSetting_t* p = mCameraModel->GetPreviewSettings();
  if (mSpinType == EBrigthess) {
    mSpinControl->SetData(CRect{266, 80, 51, 118}, ECamcorderBrightenessSpinStyle);
    mSpinControl->SetInitValue(static_cast<INT32>(p->Brightness));
  } else {
    mSpinControl->SetData(CRect{2, 80, 51, 125}, ECamcorderZoomSpinStyle);
    mSpinControl->SetInitValue(static_cast<INT32>(p->ZoomIndex));
  }
  mSpinControl->InitControl();
  mSpinControl->UnHideControl();
  mSpinControl->UpdateSpinRect();
  mSpinControl->SetTimer(0);
  if (mSpinType == EBrigthess) {
    mBrightnessValueChanged = FALSE;
  } else {
    mZoomValueChanged = FALSE;
  }
}

void CCamcorderWnd::SpinCTRL(BOOL aChanged) {
  const UINT8 value = static_cast<UINT8>(mSpinControl->GetCurrentValue());
  BrightZoomvalue = value;
  CamSetting_t* p = mCameraModel->GetPreviewSettings();
  if (mSpinType == EBrigthess) {
    p->Brightness = value;
    mViewfinderOption->Brightness = value;
    mCameraModel->SetCommonPrevSettingBrightness(value);
    CI_Control(CMR_CONF_BRIGHTNESS, value);
  } else {
    p->ZoomIndex = value;
    mViewfinderOption->Zoom = value;
    mCameraModel->SetCommonPrevSettingZoom(value);
    CI_Control(CMR_CONF_ZOOM, value);
  }
  DBG_LINE(KGRAFIX, "[CCamcorderWnd] slider %s %d", mSpinType == EBrigthess ? "brightness" : "zoom", value);
  if (mCameraModel->GetCamcorderState() == ECAMVIEWFINDER) {
    if (!(mLongSoundON && gLongZoomON && !gShotkeyPressed)) {
      if (aChanged) PlayCameraSound(mZoomBrightSound, true);
      mLongSoundON = FALSE;
      gShotkeyPressed = 0;
    }
    if (gLongZoomON) mLongSoundON = TRUE;
  }
  StartTimer();
}

void CCamcorderWnd::SpinTimeout() {
  Timer120Sec(TRUE);
  if (mSpinControl != nullptr) mSpinControl->HideControl();
  ShowMarks(mSpinType, true);
  PaintWindow();
  ShowWindow(nullptr);
}

void CCamcorderWnd::ManageSpinControl(SpinManageType aType) {
  if (aType == EBackToPrevious) ShowMarks(mSpinType, true);
  if (mSpinControl != nullptr) mSpinControl->HideControl();
  PaintWindow();
  ShowWindow(nullptr);
  Timer120Sec(TRUE);
}

// ---- The self-timer ----

void CCamcorderWnd::CountDownStep() {
  if (!mTimerActive) return;
  if (mTimerCancel) {
    ResetTimer(kSliderTicks, 0, NU_DISABLE_TIMER);
    mMulitCount = 0;
    mCommonImpl->UnhideCountBar();
    mCommonImpl->UpdateCountBar(0, mTimerCountTal);
    PaintWindow();
    ShowWindow(nullptr);
    mTimerCancel = FALSE;
    Timer120Sec(TRUE);
    DBG_LINE(KGRAFIX, "[CCamcorderWnd] self-timer cancelled");
    return;
  }
  if (mMulitCount == mTimerCountTal) Timer120Sec(FALSE);
  if (mMulitCount > 0) PlayCameraSound(BIN_SOUND_CAMERA_SELF_DING, true);
  mCommonImpl->UnhideCountBar();
  mCommonImpl->UpdateCountBar(mMulitCount, mTimerCountTal);
  DBG_LINE(KGRAFIX, "[CCamcorderWnd] self-timer %d/%d", mMulitCount, mTimerCountTal);
  ++mMulitCount;
  PaintWindow();
  ShowWindow(nullptr);
  if (mMulitCount == mTimerCountTal + 1) {
    NU_Sleep(500);
    StartRecording();
    mTimerCancel = FALSE;
  }
}

// ---- Menus and the settings page ----

// The viewfinder's pictures, a shown slider and the self-timer's bar give way to a menu.
void CCamcorderWnd::HideForMenu() {
  HideDefaultIndicator(EHIDE);
  if (mSpinControl != nullptr && !mSpinControl->IsHide()) {
    mSpinControl->HideControl();
    Timer120Sec(FALSE);
  }
  mCommonImpl->UpdateIndicator(kGuides, EHIDE, this);
  if (mTFCardPic[0] != nullptr) mCommonImpl->UpdateIndicator(kCard, EHIDE, this);
  if (mTimerActive) mCommonImpl->HideCountBar();
}

void CCamcorderWnd::PopOptionWnd() {
  mKeyBlocking = TRUE;
  HideForMenu();
  PaintWindow();
  ShowWindow(nullptr);
  delete mOptionWnd;
  mOptionWnd = OpenJumpMenuOnly(false, this, static_cast<UINT16>(EAppCamera), this);
  Timer120Sec(FALSE);
}

void CCamcorderWnd::HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                                         UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd) {
  if (theAppInterface == nullptr) return;
  const OptionWndReport r{static_cast<UINT32>(aEvent), aParentIndex, aChildIndex, PTR_TO_U32(aItemText),
                          PTR_TO_U32(aAdditionalText), aCmd};
  Post(ECMD_HANDLE_OPTIONWND, &r, sizeof r, CMODE_SUSPEND);
}

void CCamcorderWnd::_HandleOptionWndEvent(OptionWndEvent aEvent) {
  if (aEvent == EOptionWndClosed || aEvent == EOptionWndCanceled) _CloseOptionWnd();
}

void CCamcorderWnd::_CloseOptionWnd() {
  CamcorderwndDelete();
  RotateMode(TheSuperPage.HallSensing == 1 ? 1 : 0);
  DrawAndPreview();
  Timer120Sec(TRUE);
  mKeyBlocking = FALSE;
}

void CCamcorderWnd::CamcorderwndDelete() {
  delete mOptionWnd;
  mOptionWnd = nullptr;
}

void CCamcorderWnd::DeleteOptionWnd() {
  CamcorderwndDelete();
  mTimerCancel = FALSE;
}

void CCamcorderWnd::PopOption() {
  HideForMenu();
  delete mOption;
  mOption = new CCameraOption(this, mCommonImpl, this);
  mOption->PopCameraOption();
  Timer120Sec(FALSE);
}

void CCamcorderWnd::CamcorderOptionDelete() {
  delete mOption;
  mOption = nullptr;
}

void CCamcorderWnd::ApplySizeRule() {
  if (mViewfinderOption->RecordingMode != ELIMITFORMULTIMEDIAMESSAGE || mViewfinderOption->Size != RECORDSIZE_QVGA) return;
  mViewfinderOption->Size = RECORDSIZE_QCIF;
  mCameraModel->GetPreviewSettings()->Size = RECORDSIZE_QCIF;
  CI_Control(CMR_CONF_SIZE, RECORDSIZE_QCIF);
}

void CCamcorderWnd::_HandleCameraOptionEvent(CameraOptionEvent aEvent, INT32 aMenuIndex, INT32 aFirstIndex) {
  CRecordViewfinderOptions* v = mViewfinderOption;
  CamSetting_t* p = mCameraModel->GetPreviewSettings();
  const UINT8 n = static_cast<UINT8>(aFirstIndex);
  switch (aEvent) {
    case ECameraOptionClosed:
      ApplySizeRule();
      mCameraModel->SetOptionDB();
      CamcorderOptionDelete();
      RotateMode(TheSuperPage.HallSensing == 1 ? 1 : 0);
      DrawAndPreview();
      Timer120Sec(TRUE);
      break;
    case ECameraOptionSelected:
      ApplySizeRule();
      mCameraModel->SetOptionDB();
      CamcorderOptionDelete();
      UpdatePreviewWindow();
      PaintWindow();
      ShowWindow(nullptr);
      Timer120Sec(TRUE);
      if (aMenuIndex == 7) ShowSettingWnd();
      break;
    case ECameraOptionItemSelected:
      switch (aMenuIndex) {
        case 0: {
          // The message mode's list starts at 176 x 144.
          const UINT8 size = static_cast<UINT8>(v->RecordingMode == ELIMITFORMULTIMEDIAMESSAGE ? n + 1 : n);
          v->Size = size;
          p->Size = size;
          CI_Control(CMR_CONF_SIZE, size);
          break;
        }
        case 1: {
          static const UINT8 kTotals[] = {0, 3, 5, 10};
          v->Timer = n;
          mTimerActive = n >= 1 && n <= 3 ? TRUE : FALSE;
          mTimerCountTal = mTimerActive ? kTotals[n] : 0;
          break;
        }
        case 2:
          v->Effects = n;
          p->Effect = n;
          mCameraModel->SetCommonPrevSettingEffect(n);
          CI_Control(CMR_CONF_EFFECT, n);
          break;
        case 3:
          v->WhiteBalance = n;
          p->WhiteBalance = n;
          CI_Control(CMR_CONF_WHITEBALANCE, n);
          break;
        case 4: v->RecordAudio = n; break;
        case 5: v->RecordingMode = n; break;
        case 6: v->ViewfinderMode = n; break;
        default: break;
      }
      break;
    default: break;
  }
}

void CCamcorderWnd::ShowSettingWnd() {
  gSettingOpened = TRUE;
  if (mSettingPage != nullptr) {
    mSettingPage->UnHideWindow();
  } else {
    mSettingPage = new CSettingPage(this, this, nullptr);
    mSettingPage->CreateSettingWnd(EAppCamcorder);
    mSettingPage->InitSettingPage(FALSE);
  }
  StopPreviewForPage();
}

void CCamcorderWnd::StopPreviewForPage() {
  Timer120Sec(FALSE);
  CI_PreviewStop();
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  mCameraModel->SetCamcorderState(ECAMVIEWSTOP);
}

void CCamcorderWnd::_HandleSettingPageEvent(SettingPageEvent aEvent, INT32 aParentIndex, INT32 aChildIndex) {
  CamSetting_t* p = mCameraModel->GetPreviewSettings();
  switch (aEvent) {
    case ESettingPopupItemValueChanged:
    case ESettingPopupSavedAndClosed:
      if (aParentIndex == 0) {
        mSetting->Quality = static_cast<UINT8>(aChildIndex);
        p->Quality = static_cast<UINT8>(aChildIndex + 1);
      } else if (aParentIndex == 1) {
        // The card only while one is in.
        mSetting->DefaultStorage = gTflashStatus != 0 && aChildIndex == 1 ? 1 : 0;
      }
      break;
    case ESettingWndClosed: {
      mKeyBlocking = TRUE;
      CI_Control(CMR_CONF_QUALITY, p->Quality);
      const bool inCall = gCallStatus != 0;
      if (!inCall) {
        if (gPowerStatus && gCameraSleepStatus) {
          mCameraWnd->DrawLoadingWaitAlarm(TRUE);
          CI_PowerOff();
          CI_PowerOn(p->CamMode == 1 ? CMR_INITSETTING_CAMCORDER : CMR_INITSETTING_CAMERA);
          CI_StartPreview(*p);
          gCameraSleepStatus = 0;
          mCameraWnd->DrawLoadingWaitAlarm(FALSE);
        } else {
          CI_ReStartPreview(static_cast<UINT16>(p->SkinMode), static_cast<UINT16>(p->ZoomIndex),
                            static_cast<UINT16>(p->Brightness));
        }
      }
      H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
      if (!inCall) Timer120Sec(TRUE);
      if (mSettingPage != nullptr) {
        mSettingPage->HideWindow();
        delete mSettingPage;
        mSettingPage = nullptr;
      }
      checkTFMemory();
      if (TheSuperPage.HallSensing == 1) {
        mRotateMode = TRUE;
        RotateMode(1);
      }
      PaintWindow();
      ShowWindow(nullptr);
      mCameraWnd->HideWaitWnd();
      if (!inCall) mCameraModel->SetCamcorderState(ECAMVIEWFINDER);
      mKeyBlocking = FALSE;
      gSettingOpened = FALSE;
      break;
    }
    default: break;
  }
}

void CCamcorderWnd::OSDON(BOOL aOn) {
  if (!aOn) {
    StopPreviewForPage();
    return;
  }
  Timer120Sec(TRUE);
  const CamSetting_t* p = mCameraModel != nullptr ? mCameraModel->GetPreviewSettings() : nullptr;
  CI_ReStartPreview(0, p != nullptr ? static_cast<UINT16>(p->ZoomIndex) : 0,
                    p != nullptr ? static_cast<UINT16>(p->Brightness) : kMiddleBrightness);
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
  mCameraModel->SetCamcorderState(ECAMVIEWFINDER);
}
