// The image-sensor driver: power of the camera module, the sensor's registers over the camera
// set of the two-wire bus, the alive check, the status record with the current sizes and
// settings, the register tables and the setters that write them, and the tuning files of the
// memory card that may replace the tables.

#pragma once

#include "base/types.h"

inline constexpr UCHAR I2C_ID_VELMAR = 45;
inline constexpr int I2C_RETRY = 10;

enum CMR_INITSETTING_MODE : UINT8 {
  CMR_INITSETTING_CAMERA = 0,
  CMR_INITSETTING_CAMCORDER = 1,
  CMR_INITSETTING_VTCALL = 2,
};

enum CMR_POWER_MODE : UINT8 { CMR_POWER_OFF = 0, CMR_POWER_ON = 1 };

enum CMR_OP_MODE : UINT8 {
  CMR_OP_INIT = 10,
  CMR_OP_PREVIEW = 11,
  CMR_OP_MOVIE = 12,
  CMR_OP_NORMAL_SHOT = 13,
  CMR_OP_SERIES_SHOT = 14,
  CMR_OP_SPLIT_SHOT = 15,
  CMR_OP_QCAM_PREVIEW = 16,
  CMR_OP_SELF_PREVIEW = 17,
};

enum ENUM_CAM_SIZE : UINT16 {
  SAVE_UXGA = 0, SAVE_SXGA, SAVE_XGAP, SAVE_MEGA, SAVE_SVGA, SAVE_VGA, SAVE_CIF, SAVE_QVGA,
  SAVE_MOBILE, SAVE_FRAME, SAVE_QCIF, SAVE_QQVGA, SAVE_SQCIF,
};

typedef struct {
  UINT16 mode;  // an ENUM_CAM_SIZE code
  UINT16 width;
  UINT16 height;
  UINT16 x;
  UINT16 y;
} CMR_IMG_MODE;

// The settings the sensor holds now.
typedef struct {
  UINT16 Mode;  // the CMR_INITSETTING_MODE of its start-up table
  UINT16 Zoom;
  UINT16 ZoomIndex;
  UINT16 Brightness;
  UINT16 Flip;
  UINT16 Flash;
  UINT16 Effect;
  UINT16 Quality;
  UINT16 Size;
  UINT16 Metering_Exposure;
  UINT16 WhiteBalance;
  UINT16 ISO;
  UINT16 NightMode;
  UINT16 SkinMode;
  UINT16 FrameNumber;
} CMR_CAM_SETTINGS;

typedef struct cmr_status {
  BOOL camera_power;
  BOOL previewStatus;
  UINT8 operation_mode;
  UINT8 tvout_state;
  UINT8 tvout_state_counter;
  CMR_IMG_MODE lcd_mode;
  CMR_IMG_MODE preview_mode;
  CMR_IMG_MODE capture_mode;
  CMR_IMG_MODE movie_mode;
  CMR_IMG_MODE multishot_mode;
  CMR_IMG_MODE splitshot_mode;
  UINT32 ccd_buffer[2];
  UINT32 circular_buffer[6];
  UINT32 circular_qcam_buffer[6];
  UINT16 current_ccd_buffer;
  UINT16 current_circular_buffer;
  UINT16 current_qcam_circular_buffer;
  CMR_CAM_SETTINGS cam_settings;
} CMR_STATUS;

extern CMR_STATUS g_status;
// The TV cable came in (true) or went, as the system message processor reports it: the TV-out
// state follows, and the TV-out counter advances (255 or more drops to 0 first, so it cycles
// 1 to 255), which tells a running multishot that the display changed under it.
void CMR_TvCableChanged(bool in);
extern BOOL bCameraOn;
extern UINT16 vd_wCount;
extern UINT16 g_waitedPreviewNum;
extern volatile BOOL skipFrame;
extern BOOL g_bUsingTFlashSettingFile;

// Power.
CMR_POWER_MODE CMR_PowerOn(CMR_INITSETTING_MODE aCameraInitMode);
void CMR_PowerOff(CMR_INITSETTING_MODE aCameraInitMode);
CMR_POWER_MODE CMR_DORIN_Power(BOOL bPower, CMR_INITSETTING_MODE aCameraInitMode, BOOL bInit,
                               BOOL bInitCamSetting);
void CMR_Status_Init();
BOOL CMR_VELMAR_HW_Config(BOOL bEnable, BOOL bInit);

// Register access, each tried up to I2C_RETRY times.
BOOL CMR_VELMAR_I2C_Write(const UINT8* devReg, UINT8 r_count, const UINT8* devData,
                          UINT32 d_count);
BOOL CMR_VELMAR_I2C_Read(UINT8* devReg, UINT8 r_count, UINT8* devData, UINT8* d_count);
BOOL CMR_VELMAR_Power_State();
// One register of the page selected last, and the page selection (register 0xFC).
BOOL CMR_SelectPage(UINT8 page);
BOOL CMR_ReadReg(UINT8 reg, UINT8* value);

// Reports for the serial shell.
void CMR_Read_Module_Version();
void CMR_Read_Module_Reg_FullData();

// Sizes and stored values.
void CMR_Get_Size(UINT16 SaveSize, UINT16* nWidth, UINT16* nHeight);
BOOL CMR_Set_CaptureMode(UINT16 wCapture_mode, UINT16 SaveSize);
UINT16 get_Config_Value(UINT8 nIndex);
void set_zoom_level(UINT16 nValue);
UINT16 get_zoom_level();
void set_quality_level(UINT16 nValue);
void set_skinmode(UINT16 nValue);
void CMR_Set_OpMode(int i);
void CMR_SerialkeyTest(UINT16 aValue);

// Settings (one register table each).
BOOL CMR_VELMAR_Set_Bright(UINT16 nBright, BOOL bIsAbsolute);
BOOL CMR_VELMAR_Set_AWB(UINT16 nMode, BOOL bIsAbsolute);
BOOL CMR_VELMAR_Set_Color_Effect(UINT16 nEffectType, BOOL bIsAbsolute);
BOOL CMR_VELMAR_NightMode(BOOL bNightMode, BOOL bIsAbsolute);
BOOL CMR_VELMAR_ISO(UINT8 ISO, BOOL bIsAbsolute);
void CMR_VELMAR_Flip(UINT8 bFlip, BOOL bIsAbsolute);
BOOL CMR_VELMAR_Set_Spot_Value(UINT8 metering, BOOL bIsAbsolute);
BOOL CMR_VELMAR_SetImageSize(UINT8 mode);
// The camera input's window for a size code's readout.
BOOL CMR_VELMAR_SetOffset(UINT8 mode);
BOOL CMR_VELMAR_Initialize_Setting(CMR_INITSETTING_MODE aCameraInitMode, BOOL bInit);
void CMR_VELMAR_Initialize_CAM_SETTINGS();
void CMR_VELMAR_ModeChangeSetting(CMR_INITSETTING_MODE aCameraMode);
// Writes every kept setting to the sensor again, after a reset or a new register table.
void CMR_VELMAR_Apply_CAM_SETTINGS();

// Tuning files of the memory card.
inline constexpr UINT32 CMR_SETTING_FILE_AREA = 3932160;  // the work area the files are read into
BOOL read_CMR_VELMAR_Initialize_Setting_File();
UINT32 read_setting_file(const char* fileName, UCHAR* buffer, UINT32 capacity);
UINT32 parsing_camera_setting_file(const UCHAR* pFile_data, UINT32 aFile_size,
                                   unsigned char* set_data, UINT32 capacity);
UINT8 char2int(UINT8 aChar);
