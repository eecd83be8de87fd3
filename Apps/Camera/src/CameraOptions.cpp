// What the viewfinder does with the user's choices: the option menu's reports become fields of
// the camera model, indicator pictures and sensor settings; the settings page's reports the
// same for quality, metering, night shot, sounds and storage. The menu and the page report in
// whatever task they run in; the reports are queued and carried out here in "UI_Camera".

#include <cstring>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Camera/inc/CameraFrameGuideWnd.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/spin_control.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/loading_wnd.h"
#include "Apps/Common/inc/setting_page.h"
#include "base/DBGUTL/debug.h"
#include "drivers/video/osd.h"
#include "Apps/Camera/inc/CameraIPCHandler.h"

namespace {

INT kGuidelines[] = {EDI_GuidelineH1, EDI_GuidelineH2, EDI_GuidelineV1, EDI_GuidelineV2, EID_NULL};
INT kNightAndCard[] = {EID_Dot8, EID_NightShot, EID_Dot9, EID_TFCard, EID_NULL};
INT kMosaicBottom[] = {EID_M2SweepL, EID_MAlbum, EID_MPhoto, EID_MCamcorder, EID_M2SweepR, EID_NULL};

// The shooting-mode picture of a series: 6, 9 and 15 shots.
UINT8 MultiShotPicture(UINT8 aMode) {
  switch (aMode) {
    case 0: return 8;
    case 1: return 7;
    case 2: return 6;
    default: return 0;
  }
}

}  // namespace

BOOL gSettingOpened = FALSE;

// ---- The option menu ----

void CCameraWnd::PopOption() {
  mKeyBlocking = TRUE;
  DBG_LINE(KGRAFIX, "[CCameraWnd::PopOption()");
  HideDefaultIndicator(EHIDE);
  if (SliderShown()) {
    SpinControl();
    Timer120Sec(FALSE);
  }
  CCamViewfinderOptions* v = mCameraModel->GetViewfinderOptions();
  mCommonImpl->UpdateIndicator(kGuidelines, EHIDE, this);
  mCommonImpl->UpdateIndicator(kNightAndCard, EHIDE, this);
  if (v->ShootingMode == MOSAICSHOT) mCommonImpl->UpdateIndicator(kMosaicBottom, EHIDE, this);
  delete mOption;
  mOption = nullptr;
  if (mTimerActive || mMultiShotToggle) mCommonImpl->HideCountBar();
  // With a frame the menu shows the single shot it is taken as.
  if (mFrameShotToggle) {
    v->ShootingMode = SINGLESHOT;
    v->SingleSotMode = mCameraModel->GetCameraSettings()->SingleShotMode;
  }
  mOption = new CCameraOption(this, mCommonImpl, this);
  mOption->SetAgent(mSEAgent);
  mOption->PopCameraOption();
  Timer120Sec(FALSE);
  mKeyBlocking = FALSE;
}

void CCameraWnd::CameraOptionwndDelete() {
  DBG_LINE(KCOMMON, "CCameraWnd::CameraOptionwndDelete()");
  delete mOptionWnd;
  mOptionWnd = nullptr;
  delete mOption;
  mOption = nullptr;
}

// ---- The application jump menu ----

void CCameraWnd::PopOptionWnd() {
  mKeyBlocking = TRUE;
  SaveScrPort();
  DBG_LINE(KGRAFIX, "[CCameraWnd::PopOptionWnd()");
  HideDefaultIndicator(EHIDE);
  if (SliderShown()) {
    SpinControl();
    Timer120Sec(FALSE);
  }
  mCommonImpl->UpdateIndicator(kGuidelines, EHIDE, this);
  mCommonImpl->UpdateIndicator(kNightAndCard, EHIDE, this);
  if (mTimerActive) mCommonImpl->HideCountBar();
  PaintWindow();
  ShowWindow(nullptr);
  RestoreScrPort();
  delete mOptionWnd;
  // Icons only: the camera's own options are the sweep's menu.
  mOptionWnd = OpenJumpMenuOnly(false, this, static_cast<UINT16>(EAppCamera), this);
  Timer120Sec(FALSE);
}

void CCameraWnd::HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                                      UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd) {
  const OptionWndReport r{static_cast<UINT32>(aEvent), aParentIndex, aChildIndex, PTR_TO_U32(aItemText),
                          PTR_TO_U32(aAdditionalText), aCmd};
  if (GetAppQueue() != nullptr) SetCommand(ECMD_MAIN_CAMERA_MUI, ECMD_HANDLE_OPTIONWND, &r, sizeof r, CMODE_SUSPEND);
}

void CCameraWnd::_HandleOptionWndEvent(OptionWndEvent aEvent) {
  if (aEvent == EOptionWndClosed || aEvent == EOptionWndCanceled) CloseOptionWnd();
}

INT32 CCameraWnd::CloseOptionWnd() {
  delete mOptionWnd;
  mOptionWnd = nullptr;
  UpdatePreviewWindow(TRUE);
  Timer120Sec(TRUE);
  mKeyBlocking = FALSE;
  return 0;
}

void CCameraWnd::PostReport(UNSIGNED aSubCmd, const void* aData, UINT aSize) {
  SetCommand(ECMD_MAIN_CAMERA_MUI, aSubCmd, aData, aSize, CMODE_SUSPEND);
}

void CCameraWnd::_HandleCameraOptionEvent(CameraOptionEvent aEvent, INT32 aMenuIndex, INT32 aFirstIndex,
                                          INT32 aSecondIndex) {
  CCamViewfinderOptions* v = mCameraModel->GetViewfinderOptions();
  CCamSettings* s = mCameraModel->GetCameraSettings();
  CamSetting_t* p = mCameraModel->GetPreviewSettings();
  auto toggle = [&](INT aId, UINT8 aValue) {
    INT list[] = {aId, EID_Tog_NULL};
    mCommonImpl->UpdateToggleIndicator(list, aValue, ETOGGLE, mToggleCamPic);
  };
  const UINT8 first = static_cast<UINT8>(aFirstIndex);
  switch (aEvent) {
    case ECameraOptionItemSelected:
      switch (aMenuIndex) {
        case 0:
          v->ShootingMode = first;
          if (aFirstIndex == SINGLESHOT) {
            mMultiShotToggle = FALSE;
            mMosaicShotToggle = FALSE;
            mFrameShotToggle = FALSE;
            mFrameSelect = FALSE;
            OldselfshotMode = s->SingleShotMode;
            s->SingleShotMode = static_cast<UINT8>(aSecondIndex);
            v->SingleSotMode = static_cast<UINT8>(aSecondIndex);
            v->MultiShotMode = kNoMultiShot;
            toggle(EID_Size, v->Size);
            if (aSecondIndex == 2) {
              mSelfShotActive = TRUE;
              break;
            }
            mSelfShotActive = FALSE;
            toggle(EID_Shooting_Mode, static_cast<UINT8>(aSecondIndex));
          } else if (aFirstIndex == MULTISHOT) {
            mMultiShotToggle = TRUE;
            mMosaicShotToggle = FALSE;
            mSelfShotActive = FALSE;
            // A self shot is a single shot of its own: a series resets the sub-mode.
            if (s->SingleShotMode == 2) s->SingleShotMode = 0;
            if (v->SingleSotMode == 2) v->SingleSotMode = 0;
            mFrameShotToggle = FALSE;
            mFrameSelect = FALSE;
            v->MultiShotMode = static_cast<UINT8>(aSecondIndex);
            v->SingleSotMode = 255;
            if (aSecondIndex >= 0 && aSecondIndex <= 2) {
              const UINT8 counts[] = {6, 9, 15};
              mMultiCountNum = counts[aSecondIndex];
            }
          } else if (aFirstIndex == MOSAICSHOT) {
            mMosaicshotSelectLogin = TRUE;
            mMosaicShotToggle = TRUE;
            mMultiShotToggle = FALSE;
            mSelfShotActive = FALSE;
            if (s->SingleShotMode == 2) s->SingleShotMode = 0;
            if (v->SingleSotMode == 2) v->SingleSotMode = 0;
            mFrameShotToggle = FALSE;
            mFrameSelect = FALSE;
          }
          break;
        case 1:
          if (mFrameShotToggle || mMultiShotToggle || mMosaicShotToggle) break;
          v->Size = first;
          p->Size = first;
          toggle(EID_Size, first);
          CI_Control(CMR_CONF_SIZE, static_cast<UINT16>(aFirstIndex));
          break;
        case 2: {
          v->CAMTimer = first;
          const UINT8 seconds[] = {0, 3, 5, 10};
          mTimerActive = aFirstIndex >= 1 && aFirstIndex <= 3 ? TRUE : FALSE;
          mTimerCountTal = mTimerActive ? seconds[aFirstIndex] : 0;
          break;
        }
        case 3:
          v->Effects = first;
          p->Effect = first;
          CI_Control(CMR_CONF_EFFECT, static_cast<UINT16>(aFirstIndex));
          break;
        case 5:
          v->WhiteBalance = first;
          p->WhiteBalance = first;
          toggle(EID_WB, first);
          CI_Control(CMR_CONF_WHITEBALANCE, static_cast<UINT16>(aFirstIndex));
          break;
        case 6:
          v->ISO = first;
          p->ISO = first;
          toggle(EID_ISO, first);
          CI_Control(CMR_CONF_ISO, static_cast<UINT16>(aFirstIndex));
          break;
        case 9:
          if (!mMosaicShotToggle) v->ViewfinderMode = first;
          break;
        default: break;
      }
      break;

    case ECameraOptionSelected:
      CameraOptionwndDelete();
      UpdatePreviewWindow(mFrameShotToggle ? TRUE : FALSE);
      switch (aMenuIndex) {
        case 4:
          OSDON(FALSE);
          mMultiShotToggle = FALSE;
          mMosaicShotToggle = FALSE;
          mSelfShotActive = FALSE;
          mCommonImpl->HideCountBar();
          delete mSpinControl;
          mSpinControl = nullptr;
          v->Frames = 1;
          v->ShootingMode = SINGLESHOT;
          v->SingleSotMode = s->SingleShotMode;
          if (mFrameGuideWnd == nullptr) {
            PrepareFrameGuideWnd(0);
          } else if (mFrameGuideWnd->IsHidden() != EGRIDNONE) {
            RedrawGrid(0);
          }
          if (v->SingleSotMode == 2) s->SingleShotMode = 0;
          v->ShootingMode = 255;
          v->SingleSotMode = 255;
          v->MultiShotMode = 255;
          break;
        case 7:
        case 8:
          if (v->ShootingMode == MOSAICSHOT) {
            SaveScrPort();
            if (mTimerActive) {
              mCommonImpl->DeleteCounterControl();
              mCommonImpl->InitCountIndicator(nullptr, this);
              mCommonImpl->UpdateCountBar(mMulitCount, mTimerCountTal);
            }
            mCommonImpl->UpdateIndicator(kMosaicBottom, EUNHIDE, this);
            RestoreScrPort();
          } else {
            UpdatePreviewWindow(TRUE);
          }
          mZoomBrightSound = aMenuIndex == 7 ? BIN_SOUND_CAMERA_0_5S_ZOOM_IN : BIN_SOUND_CAMERA_BRIGHTNESS_LIGHT;
          SweepProc(aMenuIndex == 7 ? ESweepLeftBottomToTop : ESweepRightBottomToTop);
          break;
        case 10: ShowSettingWnd(); break;
        default: break;
      }
      break;

    case ECameraOptionClosed: {
      mKeyBlocking = TRUE;
      DBG_LINE(KCOMMON, "[CAMERA UI]:[KEY Blocking]");
      CameraOptionwndDelete();
      UpdatePreviewWindow(mFrameShotToggle ? TRUE : FALSE);
      SaveScrPort();
      if (mTimerActive) {
        if (mMosaicShotToggle || mFrameShotToggle) {
          mCommonImpl->UnhideCountBar();
          mCommonImpl->UpdateCountBar(mMulitCount, mTimerCountTal);
        } else {
          mCommonImpl->UnhideCountBar();
          mCommonImpl->UpdateCountBar(0, mTimerCountTal);
        }
      } else if (!mMultiShotToggle) {
        mCommonImpl->HideCountBar();
      }
      if (v->ShootingMode == MOSAICSHOT) mCommonImpl->UpdateIndicator(kMosaicBottom, EUNHIDE, this);
      switch (v->ShootingMode) {
        case SINGLESHOT:
          if (mFrameShotToggle || mMultiShotToggle || mMosaicShotToggle) break;
          if (mPostExpWnd != nullptr) mPostExpWnd->SetShotMode(GNONE);
          if (mSelfShotActive) {
            // The self shot starts as the menu goes; the viewfinder keeps the mode it had.
            v->ShootingMode = SINGLESHOT;
            s->SingleShotMode = OldselfshotMode;
            v->SingleSotMode = OldselfshotMode;
            toggle(EID_Shooting_Mode, 0);
            mSelfShotZoomLavel = static_cast<INT32>(p->ZoomIndex);
            mSelfShotBRLavel = static_cast<INT32>(p->Brightness);
            IPCHandler()->StartSelfShot();
          } else {
            if (mTimerActive) mCommonImpl->UpdateCountBar(0, mTimerCountTal);
            PaintWindow();
            ShowWindow(nullptr);
            Timer120Sec(TRUE);
            v->Frames = 0;
          }
          break;
        case MULTISHOT:
          if (mFrameShotToggle || mMosaicShotToggle) break;
          toggle(EID_Shooting_Mode, MultiShotPicture(v->MultiShotMode));
          toggle(EID_Size, SIZE_QVGA);
          PaintWindow();
          if (!mTimerActive) {
            mCommonImpl->UnhideCountBar();
            mCommonImpl->UpdateCountBar(mMulitCount, mMultiCountNum);
            // The counter's controls were hidden when the window was painted above.
            PaintWindow();
          }
          ShowWindow(nullptr);
          Timer120Sec(TRUE);
          v->Frames = 0;
          break;
        case MOSAICSHOT:
          if (mMosaicshotSelectLogin) {
            mMosaicshotSelectLogin = FALSE;
            v->SingleSotMode = 255;
            v->MultiShotMode = 255;
            OSDON(FALSE);
            if (mFrameGuideWnd == nullptr) {
              PrepareFrameGuideWnd(1);
            } else if (mFrameGuideWnd->IsHidden() != EGRIDNONE) {
              RedrawGrid(1);
            }
            v->Frames = 0;
          } else if (mFrameShotToggle) {
            PaintWindow();
          }
          break;
        default: break;
      }
      RestoreScrPort();
      mKeyBlocking = FALSE;
      DBG_LINE(KCOMMON, "[CAMERA UI]:[KEY Release]");
      break;
    }
    default: break;
  }
}

// ---- The settings page ----

void CCameraWnd::ShowSettingWnd() {
  mKeyBlocking = TRUE;
  gSettingOpened = TRUE;
  DBG_LINE(KCOMMON, "[CCameraWnd::ShowSettingWnd()");
  if (SliderShown()) {
    SpinControl();
    ResetTimer(3000, 0, NU_DISABLE_TIMER);
    StartTimer();
  }
  if (mSettingPage != nullptr) {
    mSettingPage->UnHideWindow();
  } else {
    mSettingPage = new CSettingPage(this, this, nullptr);
    mSettingPage->CreateSettingWnd(EAppCamera);
    mSettingPage->InitSettingPage(FALSE);
  }
  mKeyBlocking = FALSE;
  OSDON(FALSE);
}


void CCameraWnd::_HandleSettingPageEvent(rsEvent*, SettingPageEvent aEvent, INT32 aTabIndex, INT32 aParentIndex,
                                         INT32 aChildIndex) {
  DBG_LINE(KCAM, "[_HandleSettingPageEvent]:aEvnet[%d]", static_cast<int>(aEvent));
  CCamSettings* s = mCameraModel->GetCameraSettings();
  CamSetting_t* p = mCameraModel->GetPreviewSettings();
  const UINT8 value = static_cast<UINT8>(aChildIndex);
  switch (aEvent) {
    case ESettingPopupSavedAndClosed:
      Timer120Sec(TRUE);
      if (aTabIndex == 0) {
        switch (aParentIndex) {
          case 0:
            s->Quality = value;
            p->Quality = value;
            TmpQualityIndex = value;
            TmpQuality = TRUE;
            break;
          case 1:
            s->ExposureMetering = value;
            p->Metering_Exposure = value;
            TmpExposureIndex = value;
            TmpExposure = TRUE;
            break;
          case 2:
            s->NightShot = value;
            p->NightShot = value;
            break;
          case 3:
            s->ShutterSound = value;
            SetShutterSound();
            break;
          case 4: s->ZoomSound = value; break;
          case 5: s->BrightnessSound = value; break;
          case 6:
            // The card is offered only while one is in.
            if (value == 1 && gTflashStatus != 0) {
              s->DefaultStorage = 1;
              gSelectedTflash = 1;
            } else {
              s->DefaultStorage = 0;
              gSelectedTflash = 0;
            }
            break;
          default: break;
        }
      } else if (aTabIndex == 1) {
        CRecordSettings* r = mCameraModel->GetRecordSettings();
        if (r != nullptr && aParentIndex == 0) r->Quality = value;
        if (r != nullptr && aParentIndex == 1) r->DefaultStorage = value;
      }
      break;
    case ESettingPopupCancelAndClosed:
    case ESettingPopupWndClosed: Timer120Sec(TRUE); break;
    case ESettingWndClosed: {
      mKeyBlocking2 = TRUE;
      Timer120Sec(TRUE);
      const bool inCall = gCallStatus != 0;
      if (!inCall) {
        if (gPowerStatus && gCameraSleepStatus) {
          if (CI_PowerOn(CMR_INITSETTING_CAMERA) != UICAM_OK) {
            ErrReportCamera(2);
            mKeyBlocking2 = FALSE;
          } else {
            gCameraSleepStatus = 0;
            RestartPreview();
          }
        } else {
          RestartPreview();
        }
      }
      SaveScrPort();
      CI_Control(CMR_CONF_METERING_EXPOSURE, static_cast<UINT16>(p->Metering_Exposure));
      CI_Control(CMR_CONF_QUALITY, static_cast<UINT16>(p->Quality));
      CI_Control(CMR_CONF_NIGHTSHOT, static_cast<UINT16>(p->NightShot));
      if (!inCall) {
        INT quality[] = {EID_Quality, EID_Tog_NULL};
        INT metering[] = {EID_ExpMetering, EID_Tog_NULL};
        if (TmpQuality) mCommonImpl->UpdateToggleIndicator(quality, TmpQualityIndex, ETOGGLE, mToggleCamPic);
        if (TmpExposure) mCommonImpl->UpdateToggleIndicator(metering, TmpExposureIndex, ETOGGLE, mToggleCamPic);
        OSDON(TRUE);
      }
      if (mSettingPage != nullptr) {
        mSettingPage->HideWindow();
        delete mSettingPage;
        mSettingPage = nullptr;
      }
      if (mMosaicShotToggle && mCameraModel->GetViewfinderOptions()->ShootingMode == MOSAICSHOT) {
        if (mTimerActive) {
          DBG_LINE(KCOMMON, "[CCameraWnd]:[Settings-Mosaic]");
          mCommonImpl->UnhideCountBar();
          mCommonImpl->UpdateCountBar(mMulitCount, mTimerCountTal);
        }
        mCommonImpl->UpdateIndicator(kMosaicBottom, EUNHIDE, this);
      }
      if (mMosaicShotToggle) mCameraKeyProc = EFrameWnd;
      UpdatePreviewWindow(FALSE);
      PaintWindow();
      ShowWindow(nullptr);
      RestoreScrPort();
      TmpQuality = FALSE;
      TmpExposure = FALSE;
      TmpExposureIndex = 0;
      TmpQualityIndex = 0;
      mKeyBlocking2 = FALSE;
      gSettingOpened = FALSE;
      break;
    }
    default: break;
  }
}

void CCameraWnd::RestartPreview() {
  DBG_LINE(KCOMMON, "[CCameraWnd::RestartPreview()");
  if (mCameraModel != nullptr) {
    const CamSetting_t* p = mCameraModel->GetPreviewSettings();
    CI_ReStartPreview(0, static_cast<UINT16>(p->ZoomIndex), static_cast<UINT16>(p->Brightness));
  } else {
    CI_ReStartPreview(0, 0, kMiddleBrightness);
  }
  NU_Sleep(200);
}

// ---- The frame picker ----

void CCameraWnd::PrepareFrameGuideWnd(UINT8 aMode) {
  mCameraKeyProc = EFrameWnd;
  DBG_LINE(0x1, "[CCameraWnd::PrepareFrameGuideWnd()");
  if (mWaitWnd != nullptr) mWaitWnd->LoadingStop();
  mFrameGuideWnd = new CFrameGuideWnd(this, nullptr, mCommonImpl);
  mFrameGuideWnd->FramePrepareWindow(this, aMode);
  OSDON(FALSE);
  mFrameGuideWnd->GridDraw(aMode, aMode == 1 ? 19 : 15);
  mCameraModel->SetCameraState(EGridActive);
  HideWaitWnd();
  mCurrentShotMode = aMode;
}

void CCameraWnd::RedrawGrid(UINT8 aGridMode) {
  mCameraKeyProc = EFrameWnd;
  DBG_LINE(0x1, "[CCameraWnd::RedrawGrid(),%d]", aGridMode);
  if (mWaitWnd != nullptr) mWaitWnd->LoadingStop();
  if (aGridMode != mCurrentShotMode) {
    mFrameGuideWnd->DeleteGrid();
    mCurrentShotMode = aGridMode;
    mFrameGuideWnd->InitGridWnd(nullptr, nullptr, TRUE, ENoDeleteMode, 4);
    OSDON(FALSE);
    mFrameGuideWnd->GridDraw(aGridMode, aGridMode == 1 ? 19 : 15);
    mFrameGuideWnd->SetMode(aGridMode == 1 ? 1 : 0);
  }
  mFrameGuideWnd->GridWndReOpen(aGridMode);
  mCameraModel->SetCameraState(EGridActive);
  HideWaitWnd();
}

void CCameraWnd::DeleteFrameGuideWnd() {
  // A mosaic under way goes with its pattern.
  if (mFrameGuideWnd != nullptr && mCommonImpl != nullptr) DeleteMosaicImage(TRUE);
  mMosaicNum = 1;
  mMosaicSliceNum = 0;
  delete mFrameGuideWnd;
  mFrameGuideWnd = nullptr;
  mCameraKeyProc = ECameraWnd;
}

void CCameraWnd::frameWndToPreview() {
  DBG_LINE(KGRAFIX, "[CCameraWnd::frameWndToPreview()");
  if (!WakeOrRestartPreview()) return;
  DeleteFrameGuideWnd();
  OSDON(TRUE);
  UpdatePreviewWindow(TRUE);
  HideWaitWnd();
}

// ---- The commands ----

bool CCameraWnd::OptionCommand(UNSIGNED aSubCmd, const void* aData, UINT aSize) {
  if (aSubCmd == ECMD_OPTION_WND_CLOSE) {
    CloseOptionWnd();
    return true;
  }
  if (aSubCmd == ECMD_HANDLE_OPTIONWND && aSize >= sizeof(OptionWndReport)) {
    OptionWndReport r{};
    std::memcpy(&r, aData, sizeof r);
    _HandleOptionWndEvent(static_cast<OptionWndEvent>(r.event));
    return true;
  }
  if (aSubCmd == ECMD_HANDLE_CAM_OPTION && aSize >= sizeof(CameraOptionReport)) {
    CameraOptionReport r{};
    std::memcpy(&r, aData, sizeof r);
    _HandleCameraOptionEvent(static_cast<CameraOptionEvent>(r.event), r.menu, r.first, r.second);
    return true;
  }
  if (aSubCmd == ECMD_HANDLE_SETTINGPAGE && aSize >= sizeof(CameraSettingReport)) {
    CameraSettingReport r{};
    std::memcpy(&r, aData, sizeof r);
    _HandleSettingPageEvent(r.event, static_cast<SettingPageEvent>(r.kind), r.tab, r.parent, r.child);
    return true;
  }
  return false;
}
