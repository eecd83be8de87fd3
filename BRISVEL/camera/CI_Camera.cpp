// The capture interface over the sensor driver and the frame service. It keeps no state of
// its own beyond the camera's block of the device-state record and the reported UI state.

#include "BRISVEL/camera/CI_Camera.h"

#include "base/ipc_categories.h"
#include "MsgRouter/src/IPCL/screen_socket.h"
#include "base/DBGUTL/debug.h"
#include "base/base/platform.h"
#include "base/base/state.h"
#include "base/base/superpage.h"
#include "platform/nucleus/nucleus.h"

namespace {

constexpr UINT8 kEsdStart = 16, kEsdStop = 17;

int Tick() { return static_cast<int>(NU_Retrieve_Clock()); }

// The camera task owns the ESD timer: the check is asked for through its queue.
void PostToCameraTask(UINT8 sub) {
  QUEINFO* q = GetQueueInfoPtr(Q_CAMERA);
  if (!q || !q->stack_address) return;  // no camera task yet (a driver test)
  UNSIGNED message[2] = {IPC_CMD_CAMERA, sub};
  NU_Send_To_Queue(&q->queue, message, 2, NU_SUSPEND);
}

}  // namespace

PIC_CAM_ERR CI_PowerOn(CMR_INITSETTING_MODE aCameraInitMode) {
  DBG_LINE(KCOMMON, "[CAM] :: CI_PowerOn() :: [T:%d]", Tick());
  TheState = ENGINE_CAMERA;
  const CMR_POWER_MODE on = CMR_PowerOn(aCameraInitMode);
  TheSuperPage.Camera.bCamStopOpp = false;
  return on == CMR_POWER_ON ? UICAM_OK : UICAM_POWER_ERR;
}

void CI_PowerOff() {
  DBG_LINE(KCOMMON, "[CAM] :: CI_PowerOff() :: [T:%d]", Tick());
  // First, so that a recovery or a multi shot running in another task gives up.
  TheSuperPage.Camera.bCamStopOpp = true;
  Arg_Camera& c = TheSuperPage.Camera;
  if (c.isSelfshotsocketConnectState) {
    c.isSelfCameraPreviewState = false;
    c.isSelfcameramodeInCPstate = false;
    g_SelfshotScreenSocket.Close();
    c.isSelfshotsocketConnectState = false;
    DBG_LINE(KCOMMON, "[CAM] CI_PowerOff : selfshot screen socket close. [T:%d]", Tick());
  }
  CMR_PowerOff(CMR_INITSETTING_CAMERA);
  TheState = ENGINE_IDLE;
}

void CI_CameraSettingMode(CMR_INITSETTING_MODE bIsCameraMode) {
  DBG_LINE(KCOMMON, "[CAM] :: CI_CameraSettingMode() :: [T:%d]", Tick());
  CMR_VELMAR_ModeChangeSetting(bIsCameraMode);
}

void fn_ESDCheck_Start() {
  TheSuperPage.Camera.bESDTimerEnable = 1;
  PostToCameraTask(kEsdStart);
}

void fn_ESDCheck_Stop() {
  TheSuperPage.Camera.bESDTimerEnable = 0;
  PostToCameraTask(kEsdStop);
}

PIC_CAM_ERR CI_StartPreview(const CamSetting_t& camSetting) {
  DBG_LINE(KCOMMON, "[CAM] :: CI_StartPreview() :: [T:%d]", Tick());
  TheState = ENGINE_PREVIEW_START;
  CI_Control(CMR_CONF_CAMMODE, static_cast<UINT16>(camSetting.CamMode));
  CI_Control(CMR_CONF_SKINMODE, static_cast<UINT16>(camSetting.SkinMode));
  // Every preview starts unflipped; the stored flip and mirror are not applied here.
  CI_Control(CMR_CONF_FLIP, 0);
  const UINT32 from_iso[] = {camSetting.ISO,        camSetting.NightShot,
                             camSetting.WhiteBalance, camSetting.Brightness,
                             camSetting.Effect,     camSetting.Metering_Exposure,
                             camSetting.Quality,    camSetting.Size,
                             camSetting.ZoomIndex};
  for (UINT16 k = 0; k < 9; ++k)
    CI_Control(static_cast<UINT16>(CMR_CONF_ISO + k), static_cast<UINT16>(from_iso[k]));
  const PIC_CAM_ERR r = CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, TRUE, TRUE);
  fn_ESDCheck_Start();
  return r;
}

PIC_CAM_ERR CI_SelfStartPreview(UINT16 aZoomIndex, UINT16 aBrightness) {
  DBG_LINE(KCOMMON, "[CAM] :: CI_SelfStartPreview() :: [T:%d]", Tick());
  TheState = ENGINE_PREVIEW_SELFSTART;
  CI_Control(CMR_CONF_FLIP, 1);
  CI_Control(CMR_CONF_ZOOM, aZoomIndex);
  CI_Control(CMR_CONF_BRIGHTNESS, aBrightness);
  CMR_Start_Preview(CMR_OP_SELF_PREVIEW, TRUE, TRUE, TRUE);
  fn_ESDCheck_Start();
  return UICAM_OK;
}

PIC_CAM_ERR CI_ReStartPreview(UINT16 aSkinMode, UINT16 aZoomIndex, UINT16 aBrightness) {
  (void)aSkinMode;
  DBG_LINE(KCOMMON, "[CAM] :: CI_ReStartPreview() :: [T:%d]", Tick());
  TheState = ENGINE_PREVIEW_RESTART;
  CI_Control(CMR_CONF_FLIP, 0);
  CI_Control(CMR_CONF_ZOOM, aZoomIndex);
  CI_Control(CMR_CONF_BRIGHTNESS, aBrightness);
  CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, TRUE, TRUE);
  fn_ESDCheck_Start();
  return UICAM_OK;
}

void CI_PreviewStop() {
  DBG_LINE(KCOMMON, "[CAM] :: CI_PreviewStop() :: [T:%d]", Tick());
  fn_ESDCheck_Stop();
  CMR_Start_Preview(CMR_OP_PREVIEW, FALSE, TRUE, TRUE);
  TheState = ENGINE_PREVIEW_STOP;
}

void CI_Control(UINT16 aIndex, UINT16 aValue) {
  DBG_LINE(KCOMMON, "[CAM] :: CI_Control(%d, %d) :: [T:%d]", aIndex, aValue, Tick());
  const UINT8 low = static_cast<UINT8>(aValue);
  switch (aIndex) {
    case CMR_CONF_CAMMODE: g_status.cam_settings.Mode = aValue; break;
    case CMR_CONF_FLIP:
    case CMR_CONF_MIRROR: CMR_VELMAR_Flip(low, FALSE); break;
    case CMR_CONF_ISO: CMR_VELMAR_ISO(low, FALSE); break;
    case CMR_CONF_NIGHTSHOT: CMR_VELMAR_NightMode(low, FALSE); break;
    case CMR_CONF_WHITEBALANCE: CMR_VELMAR_Set_AWB(aValue, FALSE); break;
    case CMR_CONF_BRIGHTNESS: CMR_VELMAR_Set_Bright(aValue, FALSE); break;
    case CMR_CONF_EFFECT: CMR_VELMAR_Set_Color_Effect(aValue, FALSE); break;
    case CMR_CONF_METERING_EXPOSURE: CMR_VELMAR_Set_Spot_Value(low, FALSE); break;
    case CMR_CONF_QUALITY: {
      const UINT16 codes[] = {QUALITY_VERY_GOOD, QUALITY_GOOD, QUALITY_NORMAL, QUALITY_BAD};
      set_quality_level(aValue < 4 ? codes[aValue] : QUALITY_GOOD);
      break;
    }
    case CMR_CONF_SIZE:
      if (g_status.cam_settings.Mode == CMR_INITSETTING_CAMCORDER)
        CMR_Set_CaptureMode(MM_CAM_VIDEO, CI_GetImageSize(MM_CAM_VIDEO, aValue));
      else
        CMR_Set_CaptureMode(MM_CAM_SHOT, CI_GetImageSize(MM_CAM_SHOT, aValue));
      break;
    case CMR_CONF_ZOOM: set_zoom_level(aValue); break;
    default: break;  // the skin flag and unknown indexes change nothing
  }
}

UINT8 CI_GetImageSize(int nType, int nSize) {
  if (nType == MM_CAM_SHOT) {
    const UINT8 still[] = {SAVE_UXGA, SAVE_SXGA, SAVE_MEGA, SAVE_SVGA, SAVE_VGA, SAVE_QVGA, SAVE_QCIF};
    return nSize >= 0 && nSize < 7 ? still[nSize] : static_cast<UINT8>(SAVE_SVGA);
  }
  if (nType == MM_CAM_VIDEO) {
    const UINT8 video[] = {SAVE_QVGA, SAVE_QCIF, SAVE_SQCIF, SAVE_CIF, SAVE_VGA};
    if (nSize >= 0 && nSize < 5) return video[nSize];
    DBG_LINE(KCAM, "[Err] CI_GetImageSize() -- nSize: %d", nSize);
    return SAVE_QVGA;
  }
  return SAVE_FRAME;
}

void CI_Get_Size(UINT16 SaveSize, UINT16* nWidth, UINT16* nHeight) {
  CMR_Get_Size(SaveSize, nWidth, nHeight);
}

void CI_VDINT_Enable(BOOL bEnable) { CMR_VD_LISR_Enable(bEnable); }

void CI_VIDWIN_OnOff(UINT aOnOff) { (void)aOnOff; }

void CI_Release_CaptureImg(UINT8 nType) {
  DBG_LINE(KCOMMON, "[CAM] :: CI_Release_CaptureImg() :: [T:%d]", Tick());
  CMR_Start_Preview(CMR_OP_PREVIEW, nType, TRUE, TRUE);
}
