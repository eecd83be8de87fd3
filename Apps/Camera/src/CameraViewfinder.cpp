// The viewfinder: which indicators each display mode shows over the live preview, the night
// shot, card and self-timer indicators, the rotated (keypad-side) layout, and showing and
// hiding the preview.

#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/spin_control.h"
#include "base/DBGUTL/debug.h"
#include "base/base/superpage.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/video/osd.h"

namespace {
INT kFixed[] = {EID_Dot1, EID_Dot2, EID_Dot3, EID_Dot4, EID_Dot5, EID_Dot6, EID_Dot7, EID_TapOption, EID_TapArrowL,
                EID_TapSetting, EID_TapArrowR, EID_ArrowL, EID_ArrowR, EID_Bright, EID_Zoom, EID_SweepL, EID_SweepR,
                EID_NULL};
INT kTopIndicators[] = {EID_Dot1, EID_Dot2, EID_Dot3, EID_Dot4, EID_Dot5, EID_Dot6, EID_Dot7, EID_TapOption,
                        EID_TapArrowL, EID_TapSetting, EID_TapArrowR, EID_NULL};
INT kSideHints[] = {EID_ArrowL, EID_ArrowR, EID_Bright, EID_Zoom, EID_SweepL, EID_SweepR, EID_NULL};
INT kTapBar[] = {EID_TapOption, EID_TapArrowL, EID_TapSetting, EID_TapArrowR, EID_NULL};
INT kGuides[] = {EDI_GuidelineH1, EDI_GuidelineH2, EDI_GuidelineV1, EDI_GuidelineV2, EID_NULL};
INT kRotated[] = {EID_RBright, EID_RZoom, EID_NULL};
INT kKeypad[] = {EID_RKey0, EID_RKey1, EID_RKey2, EID_RKey3, EID_RKeyStar, EID_RKeyPound, EID_NULL};
INT kKeypadGuide[] = {EID_RKey1, EID_RKeyStar, EID_NULL};
INT kCard[] = {EID_Dot9, EID_TFCard, EID_NULL};
INT kNight[] = {EID_Dot8, EID_NightShot, EID_NULL};
INT kSweeps[] = {EID_SweepL, EID_SweepR, EID_NULL};
INT kAllToggles[] = {EID_Cam_Mode, EID_Size, EID_Quality, EID_ISO, EID_ExpMetering, EID_WB, EID_Shooting_Mode,
                     EID_Timer, EID_BotPicL, EID_BotPicR, EID_BotPicC, EID_Tog_NULL};
INT kTopToggles[] = {EID_Cam_Mode, EID_Size, EID_Quality, EID_ISO, EID_ExpMetering, EID_WB, EID_Shooting_Mode,
                     EID_Timer, EID_Tog_NULL};
INT kBottomToggles[] = {EID_BotPicL, EID_BotPicR, EID_BotPicC, EID_Tog_NULL};
INT kCentreToggle[] = {EID_BotPicC, EID_Tog_NULL};
}  // namespace

void CCameraWnd::DrawPreviewWindow() {
  mCommonImpl->UpdateIndicator(kFixed, EDELETE, this);
  DeletePictureGroup(CameraPicA);
  DeletePictureGroup(mToggleCamPic);
  mCommonImpl->DrawIndicator(mCameraModel->GetCameraSettings(), CameraPicA, this, kFixed);
  mCommonImpl->DrawToggleIndicator(mCameraModel->GetCameraSettings(), mToggleCamPic, this, kAllToggles);
  ViewFindMode(mCameraModel->GetViewfinderOptions()->ViewfinderMode);
}

void CCameraWnd::ViewFindMode(UINT16 aMode) {
  const CCamViewfinderOptions* v = mCameraModel->GetViewfinderOptions();
  switch (aMode) {
    case FULL_SCREEN:
      mCommonImpl->UpdateIndicator(kTopIndicators, EHIDE, this);
      if (mCardDrawn) mCommonImpl->UpdateIndicator(kCard, EHIDE, this);
      mCommonImpl->UpdateIndicator(kGuides, EHIDE, this);
      mCommonImpl->UpdateIndicator(kSideHints, EUNHIDE, this);
      mCommonImpl->UpdateIndicator(kTapBar, EUNHIDE, this);
      mCommonImpl->UpdateToggleIndicator(kTopToggles, 0, ETOGGLEHIDE, mToggleCamPic);
      mCommonImpl->UpdateToggleIndicator(kBottomToggles, 0, ETOGGLEUNHIDE, mToggleCamPic);
      break;
    case FULL_SCREEN_INDICATOR: {
      if (v->ShootingMode == MOSAICSHOT) break;
      mCommonImpl->UpdateIndicator(kGuides, EHIDE, this);
      mCommonImpl->UpdateIndicator(kFixed, EUNHIDE, this);
      mCommonImpl->UpdateToggleIndicator(kAllToggles, 0, ETOGGLEUNHIDE, mToggleCamPic);
      INT quality[] = {EID_Quality, EID_Tog_NULL};
      mCommonImpl->UpdateToggleIndicator(quality, mCameraModel->GetCameraSettings()->Quality, ETOGGLE, mToggleCamPic);
      CheckNightShot();
      checkTFMemory();
      CheckTimerIndicator();
      break;
    }
    case FULL_SCREEN_GUIDELINES:
      mCommonImpl->UpdateIndicator(kFixed, EHIDE, this);
      if (mCardDrawn) mCommonImpl->UpdateIndicator(kCard, EHIDE, this);
      mCommonImpl->UpdateIndicator(kSweeps, EUNHIDE, this);
      mCommonImpl->UpdateIndicator(kTapBar, EUNHIDE, this);
      if (!mGuidelinesDrawn) {
        for (int i = 0; i < 4; ++i) {
          CPictureStruct pic = gCameraPic[EDI_GuidelineH1 + i];
          mCommonImpl->drawIndicator2(&pic, &mGuidelinePic[i], this, EDI_GuidelineH1 + i);
        }
        mGuidelinesDrawn = TRUE;
      }
      mCommonImpl->UpdateIndicator(kGuides, EUNHIDE, this);
      mCommonImpl->UpdateToggleIndicator(kTopToggles, 0, ETOGGLEHIDE, mToggleCamPic);
      {
        INT botL[] = {EID_BotPicL, EID_Tog_NULL};
        mCommonImpl->UpdateToggleIndicator(botL, 0, ETOGGLEHIDE, mToggleCamPic);
      }
      mCommonImpl->UpdateToggleIndicator(kBottomToggles, 0, ETOGGLEUNHIDE, mToggleCamPic);
      break;
    default: break;
  }
  if (TheSuperPage.HallSensing == 1) {
    mRotateMode = TRUE;
    RotateMode(1);
  }
}

void CCameraWnd::CheckNightShot() {
  const CCamSettings* s = mCameraModel->GetCameraSettings();
  INT dot7[] = {EID_Dot7, EID_NULL};
  if (s->NightShot == 0) {
    INT metering[] = {EID_ExpMetering, EID_Tog_NULL};
    mCommonImpl->UpdateToggleIndicator(metering, s->ExposureMetering, ETOGGLE, mToggleCamPic);
    if (mNightDrawn) mCommonImpl->UpdateIndicator(kNight, EHIDE, this);
    return;
  }
  CPictureStruct dot = gCameraPic[EID_Dot8];
  if (!mNightDrawn) mCommonImpl->drawIndicator2(&dot, &mNightShotBGPic[0], this, EID_Dot8);
  INT dot8[] = {EID_Dot8, EID_NULL};
  mCommonImpl->UpdateIndicator(dot8, mCameraModel->GetViewfinderOptions()->CAMTimer != Timer_OFF ? EUNHIDE : EHIDE, this);
  mCommonImpl->UpdateIndicator(dot7, EUNHIDE, this);
  mCommonImpl->ChangeNightShotMode(TRUE, mToggleCamPic, this);
  CPictureStruct night = gCameraPic[EID_NightShot];
  if (!mNightDrawn) mCommonImpl->drawIndicator2(&night, &mNightShotPic[0], this, EID_NightShot);
  INT nightPic[] = {EID_NightShot, EID_NULL};
  mCommonImpl->UpdateIndicator(nightPic, EUNHIDE, this);
  mNightDrawn = TRUE;
}

void CCameraWnd::checkTFMemory() {
  if (mCameraModel->GetViewfinderOptions()->ViewfinderMode != FULL_SCREEN_INDICATOR) return;
  INT32 x = mCameraModel->GetCameraSettings()->NightShot != 0 ? 254 : 228;
  if (mCameraModel->GetViewfinderOptions()->CAMTimer != Timer_OFF) x += 32;
  if (mCardDrawn) {
    mCommonImpl->UpdateIndicator(kCard, EDELETE, this);
    mCardDrawn = FALSE;
  }
  CPictureStruct line{BMP_IMG_CAMERA_TOP_DOTBG_LINE, x, 2, 2, 25};
  CPictureStruct card{BMP_IMG_CAMERA_TOP_TF_MEMORY, x + 2, 2, 28, 25};
  mCommonImpl->drawIndicator2(&line, &mTFCardPic[0], this, EID_Dot9);
  mCommonImpl->drawIndicator2(&card, &mTFCardPic[1], this, EID_TFCard);
  mCardDrawn = TRUE;
  DBG_LINE(KGRAFIX, "[CAMERA UI] TFMemory = %d\n", x);
  mCommonImpl->UpdateIndicator(kCard, CheckMMC() ? EUNHIDE : EHIDE, this);
}

void CCameraWnd::CheckTimerIndicator() {
  const UINT8 timer = mCameraModel->GetViewfinderOptions()->CAMTimer;
  INT timerToggle[] = {EID_Timer, EID_Tog_NULL};
  if (timer == Timer_OFF) {
    INT dot[] = {mCameraModel->GetCameraSettings()->NightShot != 0 ? EID_Dot8 : EID_Dot7, EID_NULL};
    mCommonImpl->UpdateIndicator(dot, EHIDE, this);
    mCommonImpl->UpdateToggleIndicator(timerToggle, 0, ETOGGLEHIDE, mToggleCamPic);
    return;
  }
  INT dot7[] = {EID_Dot7, EID_NULL};
  mCommonImpl->UpdateIndicator(dot7, EUNHIDE, this);
  mCommonImpl->UpdateToggleIndicator(timerToggle, static_cast<UINT8>(timer - 1), ETOGGLE, mToggleCamPic);
  mCommonImpl->UpdateToggleIndicator(timerToggle, 0, ETOGGLEUNHIDE, mToggleCamPic);
}

void CCameraWnd::UpdatePreviewWindow(BOOL aUpdateNow) {
  SaveScrPort();
  MoveToFront();
  mMulitCount = 0;
  if (mTimerActive) {
    mCommonImpl->UnhideCountBar();
    mCommonImpl->UpdateCountBar(0, mTimerCountTal);
  } else if (mMultiShotToggle) {
    mCommonImpl->UnhideCountBar();
    mCommonImpl->UpdateCountBar(0, mMultiCountNum);
  }
  if (SliderShown()) {
    SpinControl();
    Timer120Sec(TRUE);
  }
  const CCamViewfinderOptions* v = mCameraModel->GetViewfinderOptions();
  ViewFindMode(v->ViewfinderMode);
  if (aUpdateNow) {
    PaintWindow();
    if (v->ViewfinderMode == FULL_SCREEN_INDICATOR) {
      INT wb[] = {EID_WB, EID_Tog_NULL};
      INT metering[] = {EID_ExpMetering, EID_Tog_NULL};
      mCommonImpl->UpdateToggleIndicator(wb, v->WhiteBalance, ETOGGLE, mToggleCamPic);
      mCommonImpl->UpdateToggleIndicator(metering, mCameraModel->GetCameraSettings()->ExposureMetering, ETOGGLE,
                                         mToggleCamPic);
      if (!mFrameShotToggle && !mMultiShotToggle) {
        INT size[] = {EID_Size, EID_Tog_NULL};
        mCommonImpl->UpdateToggleIndicator(size, v->Size, ETOGGLE, mToggleCamPic);
      }
    }
    PaintWindow();
    ShowWindow(nullptr);
  }
  RestoreScrPort();
  mCameraKeyProc = v->ShootingMode == MOSAICSHOT ? EFrameWnd : ECameraWnd;
}

void CCameraWnd::DeleteRotatedHints() {
  mCommonImpl->UpdateIndicator(kKeypad, EDELETE, this);
  mCommonImpl->UpdateIndicator(kRotated, EDELETE, this);
  DeletePictureGroup(mKeyPic);
  DeletePictureGroup(mRotateKeyPic);
  mRotatedHintsDrawn = FALSE;
}

void CCameraWnd::DrawRotatedHints(bool aGuidelines) {
  if (!aGuidelines) {
    for (int i = 0; i < 2; ++i) {
      CPictureStruct pic = gCameraPic[EID_RBright + i];
      mCommonImpl->drawIndicator2(&pic, &mRotateKeyPic[i], this, EID_RBright + i);
    }
  }
  for (int i = 0; i < 6; ++i) {
    CPictureStruct pic = gCameraPic[EID_RKey0 + i];
    mCommonImpl->drawIndicator2(&pic, &mKeyPic[i], this, EID_RKey0 + i);
  }
  mRotatedHintsDrawn = TRUE;
}

void CCameraWnd::RotateMode(UINT16 aMode) {
  mRotateMode = aMode == 1;
  if (aMode == 1) {
    // Turned to the keypad side the screen stays lit.
    CBacklightManager::getInstance()->setExceptionState("UI_Camera!", true);
    mCommonImpl->UpdateIndicator(kTapBar, EHIDE, this);
    DeleteRotatedHints();
    mCommonImpl->UpdateIndicator(kSideHints, EHIDE, this);
    mCommonImpl->UpdateToggleIndicator(kCentreToggle, 0, ETOGGLEHIDE, mToggleCamPic);
    const UINT8 mode = mCameraModel->GetViewfinderOptions()->ViewfinderMode;
    if (mode == FULL_SCREEN || mode == FULL_SCREEN_INDICATOR) {
      DrawRotatedHints(false);
      mCommonImpl->UpdateIndicator(kRotated, EUNHIDE, this);
      mCommonImpl->UpdateIndicator(kKeypad, EUNHIDE, this);
    } else if (mode == FULL_SCREEN_GUIDELINES) {
      DrawRotatedHints(true);
      mCommonImpl->UpdateIndicator(kKeypad, EHIDE, this);
      mCommonImpl->UpdateIndicator(kKeypadGuide, EUNHIDE, this);
    }
    return;
  }
  CBacklightManager::getInstance()->setExceptionState("UI_Camera!", false);
  mRotateMode = FALSE;
  mCommonImpl->UpdateIndicator(kRotated, EHIDE, this);
  mCommonImpl->UpdateIndicator(kKeypad, EHIDE, this);
  // The viewfinder is redrawn for the normal layout, without turning again.
  const INT32 hall = TheSuperPage.HallSensing;
  TheSuperPage.HallSensing = 0;
  UpdatePreviewWindow(TRUE);
  TheSuperPage.HallSensing = hall;
}

void CCameraWnd::HideDefaultIndicator(CamIndicator aAction) {
  mCommonImpl->UpdateIndicator(kFixed, aAction, this);
  if (aAction == EHIDE) mCommonImpl->UpdateToggleIndicator(kAllToggles, 0, ETOGGLEHIDE, mToggleCamPic);
  if (aAction == EUNHIDE) mCommonImpl->UpdateToggleIndicator(kAllToggles, 0, ETOGGLEUNHIDE, mToggleCamPic);
  if (mTimerActive) mCommonImpl->HideCountBar();
}

void CCameraWnd::DeletePreviewIndicator() {
  HideDefaultIndicator(EDELETE);
  DBG_LINE(KGRAFIX, "CCameraWnd::DeletePreviewIndicator()");
  DeletePictureGroup(CameraPicA);
  mCommonImpl->UpdateIndicator(kNight, EDELETE, this);
  delete mNightShotPic[0];
  mNightShotPic[0] = nullptr;
  delete mNightShotBGPic[0];
  mNightShotBGPic[0] = nullptr;
  mNightDrawn = FALSE;
  if (mCardDrawn) {
    mCommonImpl->UpdateIndicator(kCard, EDELETE, this);
    DeletePictureGroup(mTFCardPic);
    mCardDrawn = FALSE;
  }
  DeletePictureGroup(mToggleCamPic);
}

void CCameraWnd::SpinControl() {
  mTimerMode = 0;
  ResetTimer(3000, 0, NU_DISABLE_TIMER);
  SaveScrPort();
  SliderHints(mSpinType, EUNHIDE);
  if (mSpinControl != nullptr) mSpinControl->HideControl();
  DBG_LINE(KGRAFIX, "[CCameraWnd] slider hidden");
  PaintWindow();
  ShowWindow(nullptr);
  RestoreScrPort();
}

void CCameraWnd::OSDON(BOOL aOn) {
  if (aOn) {
    Timer120Sec(TRUE);
    H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
    mCameraModel->SetCameraState(EPREVIEW);
    return;
  }
  Timer120Sec(FALSE);
  CI_PreviewStop();
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  mCameraModel->SetCameraState(EPREVIEWSTOP);
}

// The window shows again over the live preview, drawn into the saved port until its caller
// shows it: black is the see-through colour, so the preview shows beneath the indicators.
void CCameraWnd::OpenOverPreview() {
  theWndSetUp.cBack = 0;
  theWndSetUp.cBackChangeFlag = 1;
  WindowSetup();
  UnHideWindow(false);
  SaveScrPort();
  PaintWindow();
}

void CCameraWnd::PreviewAck() {
  OpenOverPreview();
  HideWaitWnd();
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
  DrawPreviewWindow();
  PaintWindow();
  ShowWindow(nullptr);
  RestoreScrPort();
  mCameraModel->SetCameraState(EPREVIEW);
}
