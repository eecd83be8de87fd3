// The camera's mosaic shooting and its way back after a system sleep: the pattern chosen in the
// picker lies over the live preview with the area to fill next; the centre key (or the end of
// the self-timer) takes that area's slice, and the last slice hands the composed picture to
// the post view, which names, writes and shows it.

#include <cstring>

#include "Apps/Camera/inc/CameraFrameGuideWnd.h"
#include "Apps/Camera/inc/CameraGlobals.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/src/CameraPostShared.h"
#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/loading_wnd.h"
#include "BRISVEL/camera/CI_Camera.h"
#include "base/DBGUTL/debug.h"
#include "base/base/memory_map.h"
#include "base/base/superpage.h"
#include "VOZarod/src/movf.h"
#include "drivers/video/osd.h"

namespace {

constexpr INT32 kScreenW = 320, kScreenH = 240;
constexpr UINT8 kLastPattern = 19;

// The composed mosaic over the preview: one picture record and its pixels, in a work area of
// its own that lives as long as the program.
alignas(4) UINT8 gMosaicOverlay[sizeof(image) + kScreenW * kScreenH * 2];

INT kMosaicHints[] = {EID_M2SweepL, EID_MAlbum, EID_MCamcorder, EID_MPhoto, EID_M2SweepR, EID_NULL};
INT kMosaicHintsTurned[] = {EID_M2SweepL, EID_MPhoto, EID_M2SweepR, EID_NULL};
INT kMosaicKeys[] = {EID_RKey0, EID_RKey1, EID_RKey2, EID_RKey3, EID_RKeyStar, EID_RKeyPound, EID_NULL};
INT kMosaicKeysTurned[] = {EID_RKey1, EID_RKeyStar, EID_NULL};
INT kMosaicBack[] = {EID_M2Photo, EID_NULL};

}  // namespace

// ---- Waking after a system sleep ----

INT32 CCameraWnd::AwakeSleep_ipc() {
  DBG_LINE(KGRAFIX, "CCameraWnd::AwakeSleep()");
  CI_PowerOff();
  gPowerStatus = 0;
  const CamSetting_t* p = mCameraModel->GetPreviewSettings();
  const PIC_CAM_ERR on = CI_PowerOn(p->CamMode == 1 ? CMR_INITSETTING_CAMCORDER : CMR_INITSETTING_CAMERA);
  if (on != UICAM_OK) {
    DBG_LINE(KGRAFIX, "[CAMERA UI] AeakeSleep() Camera Power On Failed! %d", static_cast<int>(on));
    return on;
  }
  gPowerStatus = 1;
  const PIC_CAM_ERR preview = CI_StartPreview(*p);
  gCameraSleepStatus = 0;
  CAsyncTimerContainer::mEnableTimerEvent = TRUE;
  return preview;
}

INT32 CCameraWnd::AwakeSleep() {
  const INT32 r = AwakeSleep_ipc();
  if (r == UICAM_OK && mWaitWnd != nullptr) HideWaitWnd();
  return r;
}

BOOL CCameraWnd::WakeOrRestartPreview() {
  if (!(gPowerStatus && gCameraSleepStatus)) {
    RestartPreview();
    return TRUE;
  }
  if (AwakeSleep() != UICAM_OK) {
    ErrReportCamera(EPOWERONFAIL);
    return FALSE;
  }
  return TRUE;
}

// ---- The mosaic over the preview ----

bool CCameraWnd::MosaicShooting() const {
  return mMosaicShotToggle && mFrameGuideWnd != nullptr && mFrameGuideWnd->GetMode() == 1 &&
         mFrameGuideWnd->IsHidden() == EGRIDCENTER;
}

void CCameraWnd::ShowMosaicFrame() {
  const INT32 item = mFrameGuideWnd != nullptr ? mFrameGuideWnd->GetSelectedITem() : -1;
  DBG_LINE(KGRAFIX, "[CCameraWnd::ShowMosaicFrame()");
  if (item >= 1 && item <= kLastPattern) {
    mMosaicSliceNum = GetMosaicImgSliceNum(static_cast<UINT8>(item));
    MosaicFrameDraw(CI_MosaicShot_RGBAddr(static_cast<UINT8>(item), mMosaicNum));
    MoveToFront();
    mCameraModel->SetCameraState(EPREVIEW);
    DBG_LINE(KGRAFIX, "[CCameraWnd] mosaic %d: slice %d of %d", static_cast<int>(item), mMosaicNum, mMosaicSliceNum);
    return;
  }
  // No pattern: the single shot again.
  if (mFrameGuideWnd != nullptr) {
    mFrameGuideWnd->SetFocus(0);
    mFrameGuideWnd->SetMode(4);
  }
  DeleteMosaicImage(TRUE);
  CCamViewfinderOptions* v = mCameraModel->GetViewfinderOptions();
  v->ShootingMode = SINGLESHOT;
  v->SingleSotMode = mCameraModel->GetCameraSettings()->SingleShotMode;
  mMosaicShotToggle = FALSE;
  mMosaicNum = 1;
  mMosaicSliceNum = 0;
  RefreshPreviewWindow();
  if (gCameraError) return;
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
  mCameraModel->SetCameraState(EPREVIEW);
  mCameraKeyProc = ECameraWnd;
}

void CCameraWnd::MosaicFrameDraw(UINT32 aBmpAddr) {
  SaveScrPort();
  DBG_LINE(KGRAFIX, "[CCameraWnd::MosaicFrameDraw()");
  DeleteMosaicImage(TRUE);
  mMosaicImage = reinterpret_cast<image*>(gMosaicOverlay);
  std::memcpy(gMosaicOverlay + sizeof(image), U32_TO_PTR(const UINT8*, aBmpAddr), size_t{kScreenW} * kScreenH * 2);
  *mMosaicImage = image{};
  mMosaicImage->imWidth = kScreenW;
  mMosaicImage->imHeight = kScreenH;
  mMosaicImage->imAlign = 1;
  mMosaicImage->imBytes = kScreenW * 2;
  mMosaicImage->imBits = 16;
  mMosaicImage->imPlanes = 1;
  mMosaicCTRLID = static_cast<INT32>(GetCTLID(TRUE));
  mMosaicCTRL = TK_Create_Control(mWindow, PICTURE_BOX, nullptr, 0, 0, kScreenW, kScreenH, nullptr, inContent,
                                  mMosaicCTRLID);
  TK_Prep_Control(mWindow, nullptr, 0, mMosaicImage, nullptr, mMosaicCTRLID);
  theCtrlSetUp.removeAttrib = HASBORDER;
  TK_Control_Setup(mWindow, mMosaicCTRLID);
  if (mTimerActive) {
    mCommonImpl->UnhideCountBar();
    mCommonImpl->UpdateCountBar(mMulitCount, mTimerCountTal);
  }
  const CCamSettings* settings = mCameraModel->GetCameraSettings();
  if (mMosaicNum < 2) {
    mCommonImpl->DrawIndicator(const_cast<CCamSettings*>(settings), mMosaicPic, this, kMosaicHints);
    mCommonImpl->DrawIndicator(const_cast<CCamSettings*>(settings), mKeyPic, this, kMosaicKeys);
    mCommonImpl->UpdateIndicator(kMosaicKeys, EHIDE, this);
    if (TheSuperPage.HallSensing == 1) {
      mCommonImpl->UpdateIndicator(kMosaicHintsTurned, EHIDE, this);
      mCommonImpl->UpdateIndicator(kMosaicKeysTurned, EUNHIDE, this);
    }
  } else {
    mCommonImpl->DrawIndicator(const_cast<CCamSettings*>(settings), mMosaicPicBack, this, kMosaicBack);
    if (TheSuperPage.HallSensing == 1) mCommonImpl->UpdateIndicator(kMosaicBack, EHIDE, this);
  }
  RestoreScrPort();
}

void CCameraWnd::DeleteMosaicImage(BOOL aCTRLDEL) {
  mMosaicImage = nullptr;
  DBG_LINE(KGRAFIX, "[CCameraWnd::DeleteMosaicImage()");
  mCommonImpl->UpdateIndicator(kMosaicHints, EDELETE, this);
  mCommonImpl->UpdateIndicator(kMosaicKeys, EDELETE, this);
  for (CPictureBoxBase*& p : mMosaicPic) {
    delete p;
    p = nullptr;
  }
  for (CPictureBoxBase*& p : mKeyPic) {
    delete p;
    p = nullptr;
  }
  mRotatedHintsDrawn = FALSE;
  mCommonImpl->UpdateIndicator(kMosaicBack, EDELETE, this);
  delete mMosaicPicBack[0];
  mMosaicPicBack[0] = nullptr;
  if (aCTRLDEL) camera_post::DeleteControl(mWindow, mMosaicCTRL);
}

BOOL CCameraWnd::TakeMosaicSlice() {
  UINT32 jpeg = ENCODE_ADDR;
  if (CI_MosaicShotCapture(mMosaicNum, &jpeg, &mJpegSize) != UICAM_OK) {
    ErrReportCamera(ECAPTUREFAIL);
    return FALSE;
  }
  if (mMosaicNum == mMosaicSliceNum) {
    const UINT32 free = mCameraModel->GetCameraSettings()->DefaultStorage == 1 ? GetFreeMemSize_MMC() : GetFreeMemSize();
    DBG_LINE(KGRAFIX, "[Camera App] Memory Free Size = %d Jpeg size = %d~~~~", static_cast<int>(free),
             static_cast<int>(mJpegSize));
    if (free < mJpegSize) {
      // The mosaic cannot be kept: it starts again at its first slice.
      LaunchDlg(ECamDlgMemoryFull);
      mMosaicNum = 0;
    }
  }
  MosaicFrameDraw(CI_Mosaicshot_OverlayRGBAddr());
  SaveScrPort();
  PaintWindow();
  OSDON(TRUE);
  ShowWindow(nullptr);
  RestoreScrPort();
  if (mMosaicNum == mMosaicSliceNum) {
    DeleteMosaicImage(TRUE);
    if (mPostExpWnd != nullptr) {
      mPostExpWnd->ShowMosiacLastImage(static_cast<UINT8>(mFrameGuideWnd != nullptr ? mFrameGuideWnd->GetFrameIndex() : 0),
                                       static_cast<UINT8>(mMosaicNum + 1), mFrameGuideWnd);
    }
    mMosaicNum = 1;
    mMosaicSliceNum = 0;
    OSDON(FALSE);
    mCameraModel->SetCameraState(EGridActive);
    mTimerCancel = FALSE;
    mTimerBreak = FALSE;
    mKeyBlocking = FALSE;
    return TRUE;
  }
  ++mMosaicNum;
  if (gPowerStatus && gCameraSleepStatus) {
    if (AwakeSleep() != UICAM_OK) {
      ErrReportCamera(EPOWERONFAIL);
      return TRUE;
    }
  } else {
    RestartPreview();
    Timer120Sec(TRUE);
    OSDON(TRUE);
  }
  ShowMosaicFrame();
  SaveScrPort();
  PaintWindow();
  OSDON(TRUE);
  ShowWindow(nullptr);
  HideWaitWnd();
  RestoreScrPort();
  mKeyBlocking = FALSE;
  mTimerCancel = FALSE;
  mTimerBreak = FALSE;
  return TRUE;
}

void CCameraWnd::MosaicBackOneSlice() {
  if (mMosaicNum > 1) --mMosaicNum;
  if (!WakeOrRestartPreview()) return;
  Timer120Sec(TRUE);
  OSDON(TRUE);
  ShowMosaicFrame();
  SaveScrPort();
  PaintWindow();
  OSDON(TRUE);
  HideWaitWnd();
  ShowWindow(nullptr);
  RestoreScrPort();
}

void CCameraWnd::MosaicPreview() {
  DBG_LINE(KGRAFIX, "[CCameraWnd::MosaicPreview()");
  if (!mTimerActive || !mMosaicToRestartpreview) return;
  mTimerCancel = FALSE;
  mMosaicToRestartpreview = FALSE;
  mMulitCount = 0;
  mCommonImpl->UnhideCountBar();
  mCommonImpl->UpdateCountBar(0, mTimerCountTal);
}
