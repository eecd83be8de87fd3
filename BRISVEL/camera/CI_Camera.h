// The capture interface: the flat CI_ entries through which the camera and camcorder windows,
// the clip recorder, the factory test and the serial shell drive the camera. A thin layer over
// the sensor driver, the frame service and the camera task's ESD check.

#pragma once

#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "BRISVEL/camera/CMR_VD_Service.h"
#include "base/types.h"

// The preview settings in setting-index order (CI_Control's aIndex).
typedef struct {
  UINT32 CamMode;
  UINT32 SkinMode;
  UINT32 Flip;
  UINT32 Mirror;
  UINT32 ISO;
  UINT32 NightShot;
  UINT32 WhiteBalance;
  UINT32 Brightness;
  UINT32 Effect;
  UINT32 Metering_Exposure;
  UINT32 Quality;
  UINT32 Size;
  UINT32 ZoomIndex;
} CamSetting_t;

enum PIC_SETTING_MODE : UINT16 {
  CMR_CONF_CAMMODE = 0,
  CMR_CONF_SKINMODE,
  CMR_CONF_FLIP,
  CMR_CONF_MIRROR,
  CMR_CONF_ISO,
  CMR_CONF_NIGHTSHOT,
  CMR_CONF_WHITEBALANCE,
  CMR_CONF_BRIGHTNESS,
  CMR_CONF_EFFECT,
  CMR_CONF_METERING_EXPOSURE,
  CMR_CONF_QUALITY,
  CMR_CONF_SIZE,
  CMR_CONF_ZOOM,
};

enum MM_CAM_TYPE : UINT8 { MM_CAM_SHOT = 0, MM_CAM_SSHOT = 1, MM_CAM_MSHOT = 2, MM_CAM_VIDEO = 3 };

// JPEG quality codes of the encoder (larger compresses harder).
inline constexpr UINT16 QUALITY_VERY_GOOD = 5, QUALITY_GOOD = 8, QUALITY_NORMAL = 11,
                        QUALITY_BAD = 16;
inline constexpr int MAX_MULTI_CAPTURE = 15;
inline constexpr UINT32 IMG_ENC_MAX_SIZE = 0x180000;

PIC_CAM_ERR CI_PowerOn(CMR_INITSETTING_MODE aCameraInitMode);
void CI_PowerOff();
void CI_CameraSettingMode(CMR_INITSETTING_MODE bIsCameraMode);
void fn_ESDCheck_Start();
void fn_ESDCheck_Stop();
PIC_CAM_ERR CI_StartPreview(const CamSetting_t& camSetting);
PIC_CAM_ERR CI_SelfStartPreview(UINT16 aZoomIndex, UINT16 aBrightness);
PIC_CAM_ERR CI_ReStartPreview(UINT16 aSkinMode, UINT16 aZoomIndex, UINT16 aBrightness);
void CI_PreviewStop();
void CI_Control(UINT16 aIndex, UINT16 aValue);
UINT8 CI_GetImageSize(int nType, int nSize);
void CI_Get_Size(UINT16 SaveSize, UINT16* nWidth, UINT16* nHeight);
void CI_VDINT_Enable(BOOL bEnable);
void CI_VIDWIN_OnOff(UINT aOnOff);
void CI_Release_CaptureImg(UINT8 nType);
