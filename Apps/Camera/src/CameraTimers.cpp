// The camera window's one timer: two idle minutes, three seconds of an untouched slider, or
// the self-timer's count-down; the start of a shot; and the hand-over to the album.

#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "base/key_events.h"
#include "Apps/Common/inc/loading_wnd.h"
#include "base/DBGUTL/debug.h"
#include "drivers/video/osd.h"
#include "Apps/Album/AppUI/inc/album_command.h"

namespace {
constexpr UNSIGNED kIdleTicks = 120000;
constexpr UNSIGNED kSliderTicks = 3000;
}  // namespace

INT32 CCameraWnd::Timer120Sec(BOOL bEnable) {
  DBG_LINE(KGRAFIX, "[CCameraWnd::Timer120Sec(),%d]", bEnable);
  mTimerTime = kIdleTicks;
  ResetTimer(mTimerTime, 0, NU_DISABLE_TIMER);
  if (bEnable) StartTimer();
  mTimerMode = 0;
  return 0;
}

void CCameraWnd::TimerExpirationRoutineB() {
  switch (mTimerMode) {
    case 0: {
      ResetTimer(mTimerTime, 0, NU_DISABLE_TIMER);
      mCameraKeyProc = ECameraWnd;
      // Two minutes untouched: the camera's own down key, on its own queue, so that whatever
      // else holds the focus (a dialog, the album) never receives it.
      DBG_LINE(KGRAFIX, "[CCameraWnd] idle time over");
      CameraKeyOperation op{};
      op.event.eventType = tkeyClick;
      op.event.eventButtons = EKEYDOWN;
      SetCommand(ECMD_MAIN_CAMERA_MUI, ECMD_KEY_OPERATION, &op, sizeof op, CMODE_SUSPEND);
      break;
    }
    case 1:
      ResetTimer(kSliderTicks, 0, NU_DISABLE_TIMER);
      if (mSpinType == EBrigthess || mSpinType == EZoom) {
        Timer120Sec(TRUE);
        SpinControl();
      }
      break;
    case 2: CountDownStep(); break;
    default: break;
  }
}

void CCameraWnd::CountDownStep() {
  if (!mTimerActive) return;
  if (mTimerBreak) {
    CancelCountDown();
    return;
  }
  SaveScrPort();
  if (mMulitCount != 0) PlayCameraSound(BIN_SOUND_CAMERA_SELF_DING, true);
  mCommonImpl->UnhideCountBar();
  mCommonImpl->UpdateCountBar(mMulitCount, mTimerCountTal);
  DBG_LINE(KGRAFIX, "[CCameraWnd] self-timer %d/%d", mMulitCount, mTimerCountTal);
  ++mMulitCount;
  PaintWindow();
  ShowWindow(nullptr);
  RestoreScrPort();
  if (mTimerBreak) {
    CancelCountDown();
    return;
  }
  if (mMulitCount != mTimerCountTal + 1) return;
  ResetTimer(kSliderTicks, 0, NU_DISABLE_TIMER);
  SaveScrPort();
  mMulitCount = 0;
  mCommonImpl->UnhideCountBar();
  mCommonImpl->UpdateCountBar(0, mTimerCountTal);
  RestoreScrPort();
  if (mMultiShotToggle) {
    SetCommand(ECMD_MAIN_CAMERA_UIEVENT, ECMD_CAMERA_CAPTURE, nullptr, 0, CMODE_SUSPEND);
  } else {
    CaptureModeStart();
  }
  mTimerCancel = FALSE;
  mTimerBreak = FALSE;
}

// The self-timer's count bar back at zero, on the screen at once.
void CCameraWnd::ShowCountBarAtZero() {
  SaveScrPort();
  mMulitCount = 0;
  mCommonImpl->UnhideCountBar();
  mCommonImpl->UpdateCountBar(0, mTimerCountTal);
  PaintWindow();
  ShowWindow(nullptr);
  RestoreScrPort();
}

void CCameraWnd::CancelCountDown() {
  ResetTimer(kSliderTicks, 0, NU_DISABLE_TIMER);
  ShowCountBarAtZero();
  mTimerCancel = FALSE;
  mTimerBreak = FALSE;
  DBG_LINE(KGRAFIX, "[CCameraWnd] self-timer cancelled");
  Timer120Sec(TRUE);
}

void CCameraWnd::CaptureModeStart() {
  if (MosaicShooting()) {
    // Before a pattern gives the slices there is nothing to take.
    if (mMosaicSliceNum != 0) TakeMosaicSlice();
    return;
  }
  mCameraModel->SetCameraState(ECAPTURING);
  if (mMultiShotToggle) {
    SetCommand(ECMD_MAIN_CAMERA_UIEVENT, ECMD_CAMERA_CAPTURE, nullptr, 0, CMODE_SUSPEND);
    return;
  }
  DBG_LINE(KGRAFIX, "[CCameraWnd] shot");
  // A self-timer's count-down ends with its shot; the idle timer waits for the viewfinder.
  Timer120Sec(FALSE);
  // The post window is made with the camera mode's start; a viewfinder without one (the
  // camcorder's) has nothing to take the picture with.
  if (mPostExpWnd != nullptr) mPostExpWnd->WindowOpen(mFrameGuideWnd, mRotateMode);
}

void CCameraWnd::GoToAlbum() {
  mKeyBlocking = TRUE;
  if (mCameraModel->GetCameraState() == EAlbumView) {
    DBG_LINE(KGRAFIX, "[CAMERA UI] Album is already running");
    mKeyBlocking = FALSE;
    return;
  }
  Timer120Sec(FALSE);
  if (SliderShown()) SpinControl();
  OSDON(FALSE);
  CI_PowerOff();
  gPowerStatus = 0;
  mCameraModel->SetCameraState(EAlbumView);
  IPCONOFF(FALSE);
  ResetTimer(10, 0, NU_DISABLE_TIMER);
  DBG_LINE(KGRAFIX, "[CCameraWnd::GoToAlbum]:[Camera To Album Start ]");
  mKeyBlocking = FALSE;
  MGrafixProc::ReleaseUILock();
  AppInit_Album(EAppEmbeded);
  MGrafixProc::ObtainUILock();
  for (;;) {
    UNSIGNED got = 0;
    if (NU_Retrieve_Events(&evGrafixDefaultEvent, EV_LAUNCH_COMPLETE, NU_OR, &got, NU_NO_SUSPEND) == NU_SUCCESS) break;
    MGrafixProc::ReleaseUILock();
    NU_Sleep(10);
    MGrafixProc::ObtainUILock();
  }
  DBG_LINE(KGRAFIX, "\n\n[CAMERA UI]: Finish album START.....................");
}
