// The series: 6, 9 or 15 pictures of 320 x 240 taken 400 ticks apart through the sensor driver,
// the counter stepping with each, then saved into the post-capture window's grid. A call, an
// alarm, the modem side taking the screen, a TV cable change or the down key stops it before
// the next picture; pictures held back by a call or an alarm are saved when it ends.

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/loading_wnd.h"
#include "BRISVEL/camera/CI_Camera.h"
#include "base/DBGUTL/debug.h"
#include "base/base/superpage.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/video/tvout.h"

namespace {
// The grid's thumbnails: the small cell and the focused one.
constexpr UINT16 kThumbW = 72, kThumbH = 42, kBigThumbW = 74, kBigThumbH = 59;
}  // namespace

INT32 CCameraWnd::MultiShotStart(UINT8* shotCount) {
  CheckBreak = FALSE;
  BreakCount = 0;
  CBacklightManager::getInstance()->setExceptionState("UI_Camera!", true);
  mCameraModel->SetCameraState(ECAPTURING);
  const UINT8 count = mMultiCountNum < 6 ? 6 : mMultiCountNum > 15 ? 15 : mMultiCountNum;
  TheSuperPage.Camera.isMultishotCapturing = true;
  DBG_LINE(KCOMMON, "[CAM] :: CI_MultiShotCapture() :: [T:%d]", static_cast<int>(NU_Retrieve_Clock()));
  TheSuperPage.captureModeForTVOut = 1;
  DBG_LINE(KCAM, "[CAM] aMultiTotalNum : %d", count);
  DBG_LINE(KCAM, "[CAM] MULTI_ENC_INTVL : %d", static_cast<int>(MULTI_ENC_INTVL));
  CMR_Set_CaptureMode(1, SAVE_FRAME);
  CMR_Initial_Capture(1, get_Config_Value(CMR_CONF_QUALITY), count);
  const UINT8 tvCounter = g_status.tvout_state_counter;
  INT32 result = 0;
  UNSIGNED previous = 0;
  UINT32 thumb = get_ImgSeriesThumbTmpBuff_adrs(), big = get_ImgSeriesBigThumbTmpBuff_adrs();
  for (UINT8 i = 0; i < count; ++i) {
    UpdateUILock();
    CMR_Set_OpMode(0);
    UNSIGNED now = NU_Retrieve_Clock();
    if (i != 0 && now - previous > 0 && now - previous < MULTI_ENC_INTVL) {
      // The interval counts from the clock before the previous picture, so the driver's time
      // for that picture is part of it.
      MGrafixProc::ReleaseUILock();
      NU_Sleep(MULTI_ENC_INTVL - (now - previous));
      MGrafixProc::ObtainUILock();
      now = NU_Retrieve_Clock();
    }
    CMR_Set_OpMode(3);
    if (TheSuperPage.Camera.bCamStopOpp || gLockStatus == 0 || gCallStatus == 1 || gAlarmstatus == 1 ||
        g_status.tvout_state_counter != tvCounter) {
      DBG_LINE(KCAM, "[CAM] Multishot stopped at %d", i);
      result = 3;
      CheckBreak = TRUE;
      BreakCount = i;
      break;
    }
    if (!CMR_Get_CaptureImage(i, &thumb, &big, kThumbW, kThumbH, kBigThumbW, kBigThumbH)) {
      DBG_LINE(KCAM, "[CAM] ERROR : Multishot Capture Fail (Cause : Power off) !!");
      result = 1;
      CheckBreak = TRUE;
      BreakCount = i;
      break;
    }
    SaveScrPort();
    mCommonImpl->UnhideCountBar();
    ++mMulitCount;
    mCommonImpl->UpdateCountBar(mMulitCount, mMultiCountNum);
    PaintWindow();
    ShowWindow(nullptr);
    RestoreScrPort();
    previous = now;
  }
  fn_ESDCheck_Stop();
  CMR_Start_Preview(CMR_OP_PREVIEW, FALSE, TRUE, TRUE);
  if (g_status.tvout_state) {
    TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
  } else {
    TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
  }
  mCameraModel->SetCameraState(ESAVING);
  TheSuperPage.Camera.bCamStopOpp = false;
  const bool heldBack = gCallStatus != 0 || gAlarmstatus != 0;
  if (!heldBack && (mMulitCount == mMultiCountNum || (CheckBreak && BreakCount > 0))) {
    if (mPostExpWnd != nullptr) {
      mPostExpWnd->ShowSavingText(FALSE);
      mCameraModel->SetCameraState(ESAVED);
      mPostExpWnd->ShowMultiGrid(CheckBreak ? BreakCount : mMultiCountNum, mRotateMode);
      // Saving stopped at a picture the memory would not take.
      if (gCameraReadError) LaunchDlg(ECamDlgMemoryFull);
    }
    Timer120Sec(FALSE);
    *shotCount = mMulitCount;
    mMulitCount = 0;
    SaveScrPort();
    mCommonImpl->HideCountBar();
    PaintWindow();
    RestoreScrPort();
  } else if (!heldBack) {
    SaveScrPort();
    mCommonImpl->UnhideCountBar();
    mCommonImpl->UpdateCountBar(0, mMultiCountNum);
    PaintWindow();
    RestoreScrPort();
    *shotCount = 0;
  }
  if (mWaitWnd != nullptr) {
    mWaitWnd->AnimationEnded();
    mWaitWnd = nullptr;
  }
  DBG_LINE(KCAM, "MultiShot Finished");
  TheSuperPage.Camera.isMultishotCapturing = false;
  if (gCameraWaitingDlg != -1) {
    DBG_LINE(KCAM, "MultiShot saving Finished.. so.. delete alarm popup... ");
    CAppInterface::RequestWaitingDlgDelete(gCameraWaitingDlg);
    gCameraWaitingDlg = -1;
  }
  return result;
}

void CCameraWnd::MultiShotBreak() {
  mKeyBlocking = TRUE;
  if (!mMultiShotToggle) {
    mKeyBlocking = FALSE;
    return;
  }
  DBG_LINE(KGRAFIX, "[Camera] MultiShotBreak-----------");
  mCameraModel->SetCameraState(ESAVED);
  const UINT8 n = CheckBreak ? BreakCount : mMultiCountNum;
  Timer120Sec(FALSE);
  mMulitCount = 0;
  if (mPostExpWnd != nullptr) {
    mPostExpWnd->ShowSavingText(FALSE);
    mPostExpWnd->SetShotMode(GMULTISHOT);
    // Each write is checked: the first picture the memory does not take ends the saving, and
    // only written files enter the album.
    for (UINT8 i = 0; i < n; ++i) {
      if (!mPostExpWnd->SaveSeriesPicture(i)) {
        LaunchDlg(ECamDlgMemoryFull);
        break;
      }
    }
    mPostExpWnd->BackToPreview();
    mPostExpWnd->RequestDatabaseRepair();
  }
  mKeyBlocking = FALSE;
}
