// The camera windows' common part: the reports of the option menu and the settings page, and
// the sweeps over the live viewfinder.

#include "Apps/Camera/inc/CameraWndBase.h"

#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/inc/CameraGlobals.h"
#include "image_index.h"

void CCameraWndBase::HandleCameraOptionEvent(CameraOptionEvent aEvent, INT32 aMenuIndex, INT32 aFirstIndex,
                                             INT32 aSecondIndex) {
  const CameraOptionReport r{aEvent, aMenuIndex, aFirstIndex, aSecondIndex};
  PostReport(ECMD_HANDLE_CAM_OPTION, &r, sizeof r);
}

void CCameraWndBase::HandleSettingPageEvent(rsEvent* pEvent, SettingPageEvent aEvent, INT32 aTabIndex,
                                            INT32 aParentIndex, INT32 aChildIndex, UNICHAR*, UNICHAR*, INT32,
                                            INT32) {
  const CameraSettingReport r{pEvent, aEvent, aTabIndex, aParentIndex, aChildIndex};
  PostReport(ECMD_HANDLE_SETTINGPAGE, &r, sizeof r);
}

void CCameraWndBase::ViewfinderSweep(INT16 aSweepState) {
  switch (aSweepState) {
    case ESweepUpperLeftToRight:
    case ESweepLowerLeftToRight:
      if (mpSweeper != nullptr) mpSweeper->StopSweepping();
      PopOption();
      break;
    case ESweepUpperRightToLeft:
    case ESweepLowerRightToLeft:
      if (mpSweeper != nullptr) mpSweeper->StopSweepping();
      ShowSettingWnd();
      break;
    case ESweepLeftTopToBottom:
    case ESweepLeftBottomToTop: {
      const bool in = aSweepState == ESweepLeftBottomToTop;
      mZoomBrightSound = gLongZoomON ? (in ? BIN_SOUND_CAMERA_10S_ZOOM_IN : BIN_SOUND_CAMERA_10S_ZOOM_OUT)
                                     : (in ? BIN_SOUND_CAMERA_0_5S_ZOOM_IN : BIN_SOUND_CAMERA_0_5S_ZOOM_OUT);
      SpinControlProc(EZoom, aSweepState);
      break;
    }
    case ESweepRightTopToBottom:
    case ESweepRightBottomToTop:
      mZoomBrightSound =
          aSweepState == ESweepRightBottomToTop ? BIN_SOUND_CAMERA_BRIGHTNESS_LIGHT : BIN_SOUND_CAMERA_BRIGHTNESS_DARK;
      SpinControlProc(EBrigthess, aSweepState);
      break;
    default: break;
  }
}
