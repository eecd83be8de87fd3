// The base of the image-sensor driver: module power, register access, the alive check, the
// status record and its accessors.

#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "BRISVEL/camera/CMR_VD_Service.h"
#include "VOZarod/DspAlgs/preview_resize.h"

#include <cstdio>
#include <cstring>

#include "VOZarod/DspAlgs/ti_codec.h"
#include "base/DBGUTL/debug.h"
#include "base/base/memory_map.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "drivers/I2C/i2c.h"
#include "base/semaphore.h"
#include "drivers/audio/clock_out.h"
#include "platform/nucleus/nucleus.h"

namespace {

// The sensor's master clock: the chip's clock output from the reference, divided by 4.
constexpr CLKC_CLKOUT_SOURCE kCamClockSource = CLKC_PLLA_IN;
constexpr UINT16 kCamClockDivide = 4;

constexpr UINT16 ZoomLevel_2_5[13] = {0, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

struct SizeEntry { UINT16 width, height; };
constexpr SizeEntry kSizes[13] = {{1600, 1200}, {1280, 960}, {1152, 864}, {1024, 768},
                                  {800, 600},   {640, 480},  {352, 288},  {320, 240},
                                  {240, 320},   {320, 240},  {176, 144},  {160, 120},
                                  {128, 96}};

void SetMode(CMR_IMG_MODE* m, UINT16 code) {
  m->mode = code;
  CMR_Get_Size(code, &m->width, &m->height);
}

// A wait of up to `limit` ticks for the frame being processed; false when it did not end.
bool WaitFrameBoundary(UNSIGNED limit) {
  for (UNSIGNED waited = 0; g_status.previewStatus; ++waited) {
    if (waited >= limit) return false;
    NU_Sleep(1);
  }
  return true;
}

}  // namespace

CMR_STATUS g_status;

void CMR_TvCableChanged(bool in) {
  g_status.tvout_state = in ? 1 : 0;
  if (g_status.tvout_state_counter >= 255) g_status.tvout_state_counter = 0;
  ++g_status.tvout_state_counter;
}
BOOL bCameraOn = FALSE;
UINT16 vd_wCount = 0;
UINT16 g_waitedPreviewNum = 0;
volatile BOOL skipFrame = FALSE;
UINT32 g_nPreviewNum = 0;
UNSIGNED g_nStartTick = 0;

BOOL CMR_VELMAR_I2C_Write(const UINT8* devReg, UINT8 r_count, const UINT8* devData,
                          UINT32 d_count) {
  for (int i = 0; i < I2C_RETRY; ++i)
    if (DM320_I2C_Camera_WriteData(I2C_ID_VELMAR, devReg, r_count, devData, d_count)) return TRUE;
  return FALSE;
}

BOOL CMR_VELMAR_I2C_Read(UINT8* devReg, UINT8 r_count, UINT8* devData, UINT8* d_count) {
  for (int i = 0; i < I2C_RETRY; ++i)
    if (DM320_I2C_Camera_ReadData(I2C_ID_VELMAR, devReg, r_count, devData, d_count)) return TRUE;
  return FALSE;
}

// One register of the current page, and a page selection.
static BOOL WriteReg(UINT8 reg, UINT8 value) { return CMR_VELMAR_I2C_Write(&reg, 1, &value, 1); }
static BOOL ReadReg(UINT8 reg, UINT8* value) {
  UINT8 count = 1;
  return CMR_VELMAR_I2C_Read(&reg, 1, value, &count);
}
BOOL CMR_SelectPage(UINT8 page) { return WriteReg(0xFC, page); }
BOOL CMR_ReadReg(UINT8 reg, UINT8* value) { return ReadReg(reg, value); }

BOOL CMR_VELMAR_HW_Config(BOOL bEnable, BOOL bInit) {
  (void)bInit;
  if (bEnable) {
    DM320_GIO_SetMode(DM340_GIO_CAM_EN, eDM320_GIO_MODE_GENERAL_OUTPUT);
    DM320_GIO_SetMode(DM340_GIO_CAM_RESET, eDM320_GIO_MODE_GENERAL_OUTPUT);
    DM320_GIO_BitSet(DM340_GIO_CAM_EN);
    NU_Sleep(1);
    NU_Sleep(1);
    CLKC_setClockOutConfig(kCamClockSource, kCamClockDivide);
    DM320_GIO_SetMode(DM340_GIO_CAM_MCLK, eDM320_GIO_MODE_FUNCTION2);
    NU_Sleep(7);
    DM320_GIO_BitSet(DM340_GIO_CAM_RESET);
    NU_Sleep(150);
    g_status.camera_power = TRUE;
    return TRUE;
  }
  NU_Sleep(1);
  DM320_GIO_SetMode(DM340_GIO_CAM_MCLK, eDM320_GIO_MODE_GENERAL_OUTPUT);
  NU_Sleep(1);
  DM320_GIO_BitClear(DM340_GIO_CAM_RESET);
  NU_Sleep(1);
  DM320_GIO_BitClear(DM340_GIO_CAM_EN);
  g_status.camera_power = FALSE;
  return TRUE;
}

BOOL CMR_VELMAR_Power_State() {
  Semaphore_P(SM_CAM_I2C);
  UINT8 id = 0, fault = 0xFF;
  BOOL alive = CMR_SelectPage(0x00) && ReadReg(0x00, &id) && id == 0xAA &&
               CMR_SelectPage(0x07) && ReadReg(0x3A, &fault) && fault == 0;
  Semaphore_V(SM_CAM_I2C);
  return alive;
}

void CMR_Status_Init() {
  g_nPreviewNum = 1;
  g_nStartTick = NU_Retrieve_Clock();
  g_status.camera_power = FALSE;
  g_status.operation_mode = CMR_OP_PREVIEW;
  CMR_CAM_SETTINGS& s = g_status.cam_settings;
  s.Flip = s.ISO = s.NightMode = s.Metering_Exposure = s.Zoom = s.ZoomIndex = 0;
  s.Effect = s.WhiteBalance = 0;
  s.Brightness = 4;
  SetMode(&g_status.preview_mode, SAVE_SVGA);
  g_status.lcd_mode = {0, 240, 320, 0, 0};
  SetMode(&g_status.capture_mode, SAVE_SVGA);
  SetMode(&g_status.multishot_mode, SAVE_FRAME);
  SetMode(&g_status.splitshot_mode, SAVE_FRAME);
  SetMode(&g_status.movie_mode, SAVE_QVGA);
  g_status.current_ccd_buffer = 0;
  g_status.current_circular_buffer = 0;
  g_status.current_qcam_circular_buffer = 0;
  g_status.ccd_buffer[0] = CAPTURE_ADDR;
  g_status.ccd_buffer[1] = CAPTURE_ADDR + 800 * 610 * 2;
  for (UINT32 i = 0; i < 6; ++i) {
    g_status.circular_buffer[i] = Preview_Vid_0 + i * PREVIEW_VID_SIZE;
    g_status.circular_qcam_buffer[i] = Preview_QCAM_Vid_0 + i * PREVIEW_QCAM_VID_SIZE;
  }
  vd_wCount = 0;
}

CMR_POWER_MODE CMR_DORIN_Power(BOOL bPower, CMR_INITSETTING_MODE aCameraInitMode, BOOL bInit,
                               BOOL bInitCamSetting) {
  if (!bPower) {
    CMR_VELMAR_HW_Config(FALSE, FALSE);
    g_status.camera_power = FALSE;
    g_status.operation_mode = CMR_OP_PREVIEW;
    return CMR_POWER_OFF;
  }
  if (bInit && g_status.camera_power && CMR_VELMAR_Power_State()) return CMR_POWER_ON;

  CMR_VELMAR_HW_Config(TRUE, bInit);
  read_CMR_VELMAR_Initialize_Setting_File();
  CMR_VELMAR_Initialize_Setting(aCameraInitMode, bInit);
  if (!CMR_VELMAR_Power_State()) {
    CMR_VELMAR_HW_Config(FALSE, FALSE);
    DBG_LINE(KCOMMON, "[CAM] Camera Module is out !!! [Power ON Fail]");
    return CMR_POWER_OFF;
  }
  if (bInitCamSetting) CMR_VELMAR_Initialize_CAM_SETTINGS();
  CCDC_setSdramAddress(g_capturebuffer);
  g_status.current_ccd_buffer = 0;
  CMR_VELMAR_SetImageSize(static_cast<UINT8>(g_status.preview_mode.mode));
  g_waitedPreviewNum = 6;
  vd_wCount = 0;
  g_status.operation_mode = CMR_OP_PREVIEW;
  CMR_Read_Module_Version();
  return CMR_POWER_ON;
}

CMR_POWER_MODE CMR_PowerOn(CMR_INITSETTING_MODE aCameraInitMode) {
  if (!g_status.camera_power) CMR_Status_Init();
  bCameraOn = CMR_DORIN_Power(TRUE, aCameraInitMode, TRUE, TRUE);
  return bCameraOn ? CMR_POWER_ON : CMR_POWER_OFF;
}

void CMR_PowerOff(CMR_INITSETTING_MODE aCameraInitMode) {
  (void)aCameraInitMode;
  CMR_VD_LISR_Enable(FALSE);
  CCDC_enable(FALSE, FALSE);
  // A scaling job still reading the capture buffer ends before the sensor goes.
  for (int waited = 0; gPreviewResizeRunning && waited < 100; ++waited) NU_Sleep(1);
  if (g_status.camera_power) CMR_DORIN_Power(FALSE, aCameraInitMode, FALSE, FALSE);
  else DBG_LINE(KCOMMON, "[CAM] Camera is already power off !!");
  vd_wCount = 0;
  // The viewfinder's frame turns keep the imaging program in the DSP with its lock; with the
  // frames gone nobody else would give it back, and the next application's picture decode
  // (the album opened from the camera) would wait for it for ever.
  if (g_codecStatus.bLoadCode) TI_Codec_Exit();
}

void CMR_Read_Module_Version() {
  if (!g_status.camera_power) {
    DBG_LINE(KCOMMON, "[CAM] ==> Camera Power Off");
    return;
  }
  Semaphore_P(SM_CAM_I2C);
  UINT8 evt = 0, sensor = 0, gain = 0;
  CMR_SelectPage(0x00);
  ReadReg(0xB1, &evt);
  ReadReg(0xB3, &sensor);
  ReadReg(0xF8, &gain);
  Semaphore_V(SM_CAM_I2C);
  DBG_LINE(KCOMMON, "[CAM] Camera Module EVT Ver : %d", evt);
  DBG_LINE(KCOMMON, "[CAM] Camera Module Sensor Ver : %d", sensor);
  DBG_LINE(KCOMMON, "[CAM] Power On OK [Gain : 0x%x]", gain);
}

void CMR_Read_Module_Reg_FullData() {
  if (!g_status.camera_power) {
    DBG_LINE(KCOMMON, "[CAM] ==> Camera Power Off");
    return;
  }
  Semaphore_P(SM_CAM_I2C);
  DBG_LINE(KCOMMON, "[CAM] <Camera Module Register Values>");
  CMR_SelectPage(0x00);
  char line[128];
  size_t used = 0;
  for (UINT8 reg = 0; reg <= 0x2F; ++reg) {
    UINT8 value = 0;
    ReadReg(reg, &value);
    used += static_cast<size_t>(
        std::snprintf(line + used, sizeof line - used, "[0x%02x]0x%02x  ", reg, value));
    if (reg % 5 == 4 || reg == 0x2F) {
      DBG_LINE(KCOMMON, "%s", line);
      used = 0;
    }
  }
  Semaphore_V(SM_CAM_I2C);
}

void CMR_Get_Size(UINT16 SaveSize, UINT16* nWidth, UINT16* nHeight) {
  const SizeEntry e = SaveSize <= SAVE_SQCIF ? kSizes[SaveSize] : SizeEntry{320, 240};
  *nWidth = e.width;
  *nHeight = e.height;
}

BOOL CMR_Set_CaptureMode(UINT16 wCapture_mode, UINT16 SaveSize) {
  if (!g_status.camera_power) return FALSE;
  g_status.cam_settings.Size = SaveSize;
  switch (wCapture_mode) {
    case 0:
      SetMode(&g_status.capture_mode, SaveSize);
      set_zoom_level(g_status.cam_settings.ZoomIndex);
      break;
    case 1: SetMode(&g_status.multishot_mode, SaveSize); break;
    case 2: SetMode(&g_status.splitshot_mode, SaveSize); break;
    case 3: SetMode(&g_status.movie_mode, SaveSize); break;
  }
  return TRUE;
}

UINT16 get_Config_Value(UINT8 nIndex) {
  const CMR_CAM_SETTINGS& s = g_status.cam_settings;
  switch (nIndex) {
    case 2: return s.Flip;
    case 4: return s.ISO;
    case 5: return s.NightMode;
    case 6: return s.WhiteBalance;
    case 7: return s.Brightness;
    case 8: return s.Effect;
    case 9: return s.Metering_Exposure;
    case 10: return s.Quality;
    case 11: return s.Size;
    case 12: return s.Zoom;
    default: return 0;
  }
}

void set_zoom_level(UINT16 nValue) {
  // An index past the table would read beyond it: the last step is the deepest zoom.
  if (nValue > 12) nValue = 12;
  g_status.cam_settings.ZoomIndex = nValue;
  g_status.cam_settings.Zoom = ZoomLevel_2_5[nValue];
}

UINT16 get_zoom_level() { return g_status.cam_settings.Zoom; }

void set_quality_level(UINT16 nValue) {
  if (!WaitFrameBoundary(100))
    DBG_LINE(KCOMMON, "[CAM] TIME_OVER ROUTINE [set_quality_level] ==> Break !!!");
  g_status.cam_settings.Quality = nValue;
}

void set_skinmode(UINT16 nValue) {
  if (!WaitFrameBoundary(100))
    DBG_LINE(KCOMMON, "[CAM] TIME_OVER ROUTINE [set_skinmode] ==> Break !!!");
  g_status.cam_settings.SkinMode = nValue;
}

void CMR_Set_OpMode(int i) {
  if (i >= 0 && i <= 6) g_status.operation_mode = static_cast<UINT8>(CMR_OP_PREVIEW + i);
}

void CMR_SerialkeyTest(UINT16 aValue) { (void)aValue; }
