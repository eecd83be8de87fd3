// The ESD check and recovery: a discharge can leave the sensor silent or stopped while the
// phone runs on. The camera task's timer calls the check while a preview runs; a sensor that
// fails it twice is power-cycled, given its settings back and its stream resumed. The stop
// flags of the capture interface are this recovery's only guard against a power-off racing
// it, so every step looks at them first.

#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "BRISVEL/camera/CMR_VD_Service.h"
#include "BRISVEL/camera/Camera_Task.h"
#include "base/DBGUTL/debug.h"
#include "base/base/superpage.h"
#include "drivers/video/osd.h"
#include "VOZarod/DspAlgs/ig_encode.h"
#include "BRISVEL/camera/CamVClip.h"
#include "platform/nucleus/nucleus.h"

namespace {

constexpr int kRestarts = 5;
constexpr UNSIGNED kRestartGap = 10;

bool StopRequested() {
  return TheSuperPage.Camera.bCamStopOpp || TheSuperPage.Camera.bESDTimerEnable == 0;
}

}  // namespace

BOOL CMR_ReStart_VELMAR() {
  if (StopRequested()) return FALSE;
  const CMR_INITSETTING_MODE mode = static_cast<CMR_INITSETTING_MODE>(g_status.cam_settings.Mode);
  CMR_DORIN_Power(FALSE, mode, FALSE, FALSE);
  if (StopRequested()) return FALSE;
  NU_Sleep(5);
  if (StopRequested()) return FALSE;
  // With init and without the defaults: the tuning files and the start-up table are read and
  // written again, and the stored settings stay for the check to write back.
  CMR_DORIN_Power(TRUE, mode, TRUE, FALSE);
  if (StopRequested()) return FALSE;
  return CMR_VELMAR_Power_State();
}

BOOL ESDCheckAndRecovery_VELMAR() {
  const UINT8 mode = g_status.operation_mode;
  if (!g_status.camera_power) return FALSE;
  if (CMR_VELMAR_Power_State()) return TRUE;
  if (CMR_VELMAR_Power_State()) return TRUE;
  DBG_LINE(KCAM, "[CAM] ESD ERROR : Camera Module is not answering !! [T:%d]",
           static_cast<int>(NU_Retrieve_Clock()));
  if (StopRequested()) return FALSE;
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  if (mode == CMR_OP_MOVIE) {
    DBG_LINE(KCAM, "[CAM] ESD : Movie pause !!");
    CamFunc::VideoClipPause();
  }
  BOOL restarted = FALSE;
  for (int i = 0; i < kRestarts && !restarted; ++i) {
    restarted = CMR_ReStart_VELMAR();
    if (restarted) break;
    if (StopRequested()) return FALSE;
    NU_Sleep(kRestartGap);
  }
  g_status.operation_mode = mode;
  if (restarted) {
    if (StopRequested()) return FALSE;
    CMR_VELMAR_Apply_CAM_SETTINGS();
    if (StopRequested()) return FALSE;
    switch (mode) {
      case CMR_OP_QCAM_PREVIEW: CMR_Start_Preview(CMR_OP_QCAM_PREVIEW, TRUE, FALSE, TRUE); break;
      case CMR_OP_MOVIE:
        CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, TRUE, FALSE);
        CMR_VD_LISR_Enable(FALSE);
        CMR_Start_Movie(TRUE);
        CMR_VD_LISR_Enable(TRUE);
        DBG_LINE(KCAM, "[CAM] ESD : Movie resume !!");
        gEncInfo.init_encoder = 1;
        CamFunc::VideoClipResume();
        if (StopRequested()) {
          CMR_Start_Preview(CMR_OP_PREVIEW, FALSE, TRUE, TRUE);
          return FALSE;
        }
        break;
      case CMR_OP_SELF_PREVIEW: CMR_Start_Preview(CMR_OP_SELF_PREVIEW, TRUE, TRUE, TRUE); break;
      default: CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, TRUE, TRUE); break;
    }
  }
  if (StopRequested()) return FALSE;
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
  return restarted;
}
