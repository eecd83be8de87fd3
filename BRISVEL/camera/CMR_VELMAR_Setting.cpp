// The sensor's settings: each value picks a register table, written whole under the sensor's
// semaphore so that two callers never interleave their page selections. A table with a card
// copy (see the tuning files) is taken from the card when the card gave one.

#include <cstdio>

#include "BRISVEL/camera/CI_Camera.h"
#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "BRISVEL/camera/CMR_VELMAR_Tables.h"
#include "base/DBGUTL/debug.h"
#include "base/dm340_regs.h"
#include "platform/dm340/bus.h"
#include "base/base/superpage.h"
#include "base/semaphore.h"
#include "platform/nucleus/nucleus.h"

namespace {

// A card copy: its bytes and the pairs the last load found.
struct CardCopy {
  const UINT8* pairs;
  UINT32 count;
};

#define CARD(name) \
  CardCopy { &TheSuperPage.Camera.R4M2TQLX_tflash_value_##name[0][0], TheSuperPage.Camera.R4M2TQLX_tflash_size_##name }

struct Written {
  UINT32 ok = 0;
  UINT32 tried = 0;
  bool all() const { return ok == tried; }
};

// A whole sequence's answer: TRUE when every write went, else the counts are logged.
BOOL AllWritten(const Written& w) {
  if (w.all()) return TRUE;
  DBG_LINE(KCOMMON, "[CAM] ERROR : I2C Write Error [Success:%d, Fail:%d]",
           static_cast<int>(w.ok), static_cast<int>(w.tried - w.ok));
  return FALSE;
}

// Writes a table pair by pair; in start-up tables register 0xFF is a pause, not a write.
Written WriteTable(const UINT8* pairs, UINT32 count, bool pauses) {
  Written w;
  for (UINT32 i = 0; i < count; ++i) {
    UINT8 reg = pairs[2 * i];
    const UINT8 value = pairs[2 * i + 1];
    if (pauses && reg == 0xFF) {
      DBG_LINE(KCAM, "==> delay : %d", value);
      NU_Sleep(value);
      continue;
    }
    ++w.tried;
    if (CMR_VELMAR_I2C_Write(&reg, 1, &value, 1)) ++w.ok;
  }
  return w;
}

// The card copy when the card gave this table at least one pair, else the built-in table.
// (A card set in use with this one file missing must not leave the sensor on its old value
// while the setting reports success.)
Written WriteChoice(const CmrTable& builtin, const CardCopy& card, const char* card_log,
                    bool pauses = false) {
  if (card.count != 0) {
    DBG_LINE(KCAM, "%s", card_log);
    return WriteTable(card.pairs, card.count, pauses);
  }
  return WriteTable(builtin.pairs, builtin.count, pauses);
}

bool Unchanged(const char* name, UINT16 value, UINT16 stored, BOOL bIsAbsolute) {
  if (bIsAbsolute || value != stored) return false;
  DBG_LINE(KCAM, "[CAM] %s(%d) is not changed!! (No Change value)", name, value);
  return true;
}

void Report(const char* label, const char* name, UINT16 value, const Written& w) {
  DBG_LINE(KCAM, "[CAM] %s : %s(%d) is %s [%d/%d]", label, name, value,
           w.all() ? "OK" : "ERROR", static_cast<int>(w.ok), static_cast<int>(w.tried));
}

// After an effect or sensitivity change the preview hides the frames of the transition.
void HideTransition() {
  if (g_waitedPreviewNum == 0) g_waitedPreviewNum = 9;
  skipFrame = FALSE;
}

}  // namespace

BOOL CMR_VELMAR_Set_Bright(UINT16 nBright, BOOL bIsAbsolute) {
  if (!g_status.camera_power) return FALSE;
  if (nBright > 8) nBright = 8;
  if (Unchanged("CMR_VELMAR_Set_Bright", nBright, g_status.cam_settings.Brightness, bIsAbsolute))
    return TRUE;
  static const char* const kLabels[9] = {"MINUS4", "MINUS3", "MINUS2", "MINUS1", "DEFAULT",
                                         "PLUS1",  "PLUS2",  "PLUS3",  "PLUS4"};
  const CardCopy cards[9] = {CARD(bright_m4), CARD(bright_m3), CARD(bright_m2),
                             CARD(bright_m1), CARD(bright_default), CARD(bright_p1),
                             CARD(bright_p2), CARD(bright_p3), CARD(bright_p4)};
  Semaphore_P(SM_CAM_I2C);
  const Written w = WriteChoice(R4M2TQLX_BRIGHT[nBright], cards[nBright], "===> Using Tflash Camera Setting File (Set Brightness)");
  if (w.ok) g_status.cam_settings.Brightness = nBright;
  Report(kLabels[nBright], "CMR_VELMAR_Set_Bright", nBright, w);
  Semaphore_V(SM_CAM_I2C);
  return w.all();
}

BOOL CMR_VELMAR_Set_AWB(UINT16 nMode, BOOL bIsAbsolute) {
  if (!g_status.camera_power) return FALSE;
  if (Unchanged("CMR_VELMAR_Set_AWB", nMode, g_status.cam_settings.WhiteBalance, bIsAbsolute))
    return TRUE;
  const CmrTable* table = &R4M2TQLX_WB_default;
  CardCopy card = CARD(wb_auto);
  const char* label = "Default";
  switch (nMode) {
    case 1: table = &R4M2TQLX_WB_Cloudy, card = CARD(wb_cloudy), label = "Cloudy"; break;
    case 2: table = &R4M2TQLX_WB_D65, card = CARD(wb_daylight), label = "Sun-Light"; break;
    case 3: table = &R4M2TQLX_WB_A28, card = CARD(wb_incandscent), label = "Blub-Light"; break;
    case 4: table = &R4M2TQLX_WB_CWF, card = CARD(wb_fluorescent), label = "Fluoresent"; break;
  }
  Semaphore_P(SM_CAM_I2C);
  const Written w = WriteChoice(*table, card, "===> Using Tflash Camera Setting File (Set AWB)");
  if (w.ok) g_status.cam_settings.WhiteBalance = nMode;
  Report(label, "CMR_VELMAR_Set_AWB", nMode, w);
  Semaphore_V(SM_CAM_I2C);
  return w.all();
}

BOOL CMR_VELMAR_Set_Color_Effect(UINT16 nEffectType, BOOL bIsAbsolute) {
  if (!g_status.camera_power) return FALSE;
  if (Unchanged("CMR_VELMAR_Set_Color_Effect", nEffectType, g_status.cam_settings.Effect,
                bIsAbsolute))
    return TRUE;
  const CmrTable* table = &R4M2TQLX_EFFECT_OFF;
  const char* label = "DEFAULT";
  switch (nEffectType) {
    case 1: table = &R4M2TQLX_EFFECT_MONO, label = "BLACK_WHITE"; break;
    case 2: table = &R4M2TQLX_EFFECT_SEPIA, label = "SEPHIA"; break;
    case 3: table = &R4M2TQLX_EFFECT_NEGATIVE, label = "NEGATIVE"; break;
    case 4: table = &R4M2TQLX_EFFECT_GREEN, label = "GREEN"; break;
    case 5: table = &R4M2TQLX_EFFECT_AQUA, label = "AQUA"; break;
  }
  Semaphore_P(SM_CAM_I2C);
  skipFrame = TRUE;
  NU_Sleep(50);
  const Written w = WriteTable(table->pairs, table->count, false);
  if (w.ok) g_status.cam_settings.Effect = nEffectType;
  HideTransition();
  Report(label, "CMR_VELMAR_Set_Color_Effect", nEffectType, w);
  Semaphore_V(SM_CAM_I2C);
  return w.all();
}

BOOL CMR_VELMAR_NightMode(BOOL bNightMode, BOOL bIsAbsolute) {
  if (!g_status.camera_power) return FALSE;
  if (g_status.cam_settings.Mode != CMR_INITSETTING_CAMERA) {
    DBG_LINE(KCAM, "[CAM] CMR_VELMAR_NightMode is NoEffect!! (in MPEG Mode)");
    return TRUE;
  }
  const UINT16 on = bNightMode ? 1 : 0;
  if (Unchanged("CMR_VELMAR_NightMode", on, g_status.cam_settings.NightMode, bIsAbsolute))
    return TRUE;
  Semaphore_P(SM_CAM_I2C);
  const Written w = on ? WriteChoice(R4M2TQLX_NIGHT_ON, CARD(night_on), "===> Using Tflash Camera Setting File (Set Night On)")
                       : WriteChoice(R4M2TQLX_NIGHT_OFF, CARD(night_off), "===> Using Tflash Camera Setting File (Set Night Off)");
  if (w.ok) g_status.cam_settings.NightMode = on;
  Report(on ? "Night" : "Normal", "CMR_VELMAR_NightMode", on, w);
  Semaphore_V(SM_CAM_I2C);
  return w.all();
}

BOOL CMR_VELMAR_ISO(UINT8 ISO, BOOL bIsAbsolute) {
  if (!g_status.camera_power) return FALSE;
  if (Unchanged("CMR_VELMAR_ISO", ISO, g_status.cam_settings.ISO, bIsAbsolute)) return TRUE;
  const CmrTable* table = &R4M2TQLX_ISO_AUTO;
  CardCopy card = CARD(iso_auto);
  const char* label = "ISO AUTO";
  switch (ISO) {
    case 0: table = &R4M2TQLX_ISO_100, card = CARD(iso_100), label = "ISO 100"; break;
    case 1: table = &R4M2TQLX_ISO_200, card = CARD(iso_200), label = "ISO 200"; break;
    case 2: table = &R4M2TQLX_ISO_400, card = CARD(iso_400), label = "ISO 400"; break;
  }
  skipFrame = TRUE;
  NU_Sleep(50);
  Semaphore_P(SM_CAM_I2C);
  const Written w = WriteChoice(*table, card, "===> Using Tflash Camera Setting File (Set ISO)");
  if (w.ok) g_status.cam_settings.ISO = ISO;
  HideTransition();
  Report(label, "CMR_VELMAR_ISO", ISO, w);
  Semaphore_V(SM_CAM_I2C);
  return w.all();
}

void CMR_VELMAR_Flip(UINT8 bFlip, BOOL bIsAbsolute) {
  if (!g_status.camera_power) return;
  if (Unchanged("CMR_VELMAR_Flip", bFlip, g_status.cam_settings.Flip, bIsAbsolute)) return;
  const CmrTable* table = &R4M2TQLX_FLIP_NONE;
  const char* label = "None";
  switch (bFlip) {
    case 1: table = &R4M2TQLX_FLIP_WATER_ONLY, label = "Water only"; break;
    case 2: table = &R4M2TQLX_FLIP_MIRROR_ONLY, label = "Mirror only"; break;
    case 3: table = &R4M2TQLX_FLIP_WATER_MIRROR, label = "Water & Mirror"; break;
  }
  Semaphore_P(SM_CAM_I2C);
  // The frame in flight must not be half old, half new orientation.
  for (UNSIGNED waited = 0; g_status.previewStatus; ++waited) {
    if (waited >= 100) {
      DBG_LINE(KCAM, "[CAM] TIME_OVER ROUTINE [Flip] ==> Break !!!");
      break;
    }
    NU_Sleep(1);
  }
  const Written w = WriteTable(table->pairs, table->count, false);
  if (w.ok) g_status.cam_settings.Flip = bFlip;
  Report(label, "CMR_VELMAR_Flip", bFlip, w);
  Semaphore_V(SM_CAM_I2C);
}

BOOL CMR_VELMAR_Set_Spot_Value(UINT8 metering, BOOL bIsAbsolute) {
  if (!g_status.camera_power) return FALSE;
  if (Unchanged("CMR_VELMAR_Set_Spot_Value", metering, g_status.cam_settings.Metering_Exposure,
                bIsAbsolute))
    return TRUE;
  const CmrTable& table = metering == 1 ? R4M2TQLX_METERING_SPOT : R4M2TQLX_METERING_FRAME;
  Semaphore_P(SM_CAM_I2C);
  const Written w = WriteTable(table.pairs, table.count, false);
  if (w.ok) g_status.cam_settings.Metering_Exposure = metering;
  Report(metering == 1 ? "Spot" : "Center", "CMR_VELMAR_Set_Spot_Value", metering, w);
  Semaphore_V(SM_CAM_I2C);
  return w.all();
}

BOOL CMR_VELMAR_SetOffset(UINT8 mode) {
  struct Window { UINT16 nph, nlv, hsize; };
  Window w{1599, 599, 50};
  if (mode <= 3) w = {3199, 1199, 100};
  else if (mode == SAVE_VGA) w = {1279, 479, 40};
  else if (mode == SAVE_QVGA) w = {639, 239, 20};
  REG16(CCDC_SPH) = 0;
  REG16(CCDC_SLV0) = 0;
  REG16(CCDC_SLV1) = 0;
  REG16(CCDC_NPH) = w.nph;
  REG16(CCDC_NLV) = w.nlv;
  REG16(CCDC_HSIZE) = w.hsize;
  return TRUE;
}

BOOL CMR_VELMAR_SetImageSize(UINT8 mode) {
  if (!g_status.camera_power) return FALSE;
  Semaphore_P(SM_CAM_I2C);
  const UNSIGNED start = NU_Retrieve_Clock();
  UINT8 gain = 0;
  CMR_SelectPage(0x00);
  CMR_ReadReg(0xF8, &gain);
  const int light = gain >= 103 ? 2 : gain >= 80 ? 1 : 0;
  DBG_LINE(KCAM, "[CAM] CAMERA SIZE CHANGING ... [Low State:%d,Gain:0x%x,  size mode:%d, T:%d]",
           light, gain, mode, static_cast<int>(start));
  Written w;
  UNSIGNED settle;
  const bool full = mode <= 3;
  if (full) {
    const bool night = g_status.cam_settings.NightMode != 0;
    if (light == 2 && night) {
      w = WriteChoice(R4M2TQLX_lowStill_data_for_NightMode, CARD(lowmega_for_nightmode),
                      "===> Using Tflash Camera Setting File (SetImageSize:NightMode)");
      settle = 800;
    } else if (light == 2) {
      w = WriteChoice(R4M2TQLX_lowstill_data, CARD(lowmega), "===> Using Tflash Camera Setting File (SetImageSize:lowMega)");
      settle = 600;
    } else {
      w = WriteChoice(R4M2TQLX_still_data, CARD(mega), "===> Using Tflash Camera Setting File (SetImageSize:Normal Mega)");
      settle = 500;
    }
  } else {
    w = WriteChoice(R4M2TQLX_preview_data, CARD(vga), "===> Using Tflash Camera Setting File (SetImageSize)");
    settle = light == 0 ? 100 : 300;
  }
  CMR_VELMAR_SetOffset(mode);
  NU_Sleep(settle);
  DBG_LINE(KCAM, "[CAM] CAMERA SIZE CHANGING COMPLETE --- [type:%s, t:%dms]",
           full ? "UXGA" : "SVGA", static_cast<int>(NU_Retrieve_Clock() - start));
  Semaphore_V(SM_CAM_I2C);
  return AllWritten(w);
}

BOOL CMR_VELMAR_Initialize_Setting(CMR_INITSETTING_MODE aCameraInitMode, BOOL bInit) {
  (void)bInit;
  if (!g_status.camera_power) return FALSE;
  const CmrTable* table;
  CardCopy card{};
  const char* name;
  const char* card_log;
  switch (aCameraInitMode) {
    case CMR_INITSETTING_CAMERA:
      table = &R4M2TQLX_jpeg_init_data, card = CARD(jpeg1), name = "Camera";
      card_log = "===> Using Tflash Camera Setting File (Initial Setting)";
      break;
    case CMR_INITSETTING_CAMCORDER:
      table = &R4M2TQLX_mpeg_init_data, card = CARD(mpeg1), name = "Camcorder";
      card_log = "===> Using Tflash Camcorder Setting File (Initial Setting)";
      break;
    case CMR_INITSETTING_VTCALL:
      table = &R4M2TQLX_vtpreview_init_data, card = CARD(vtpreview1), name = "VT Camera";
      card_log = "===> Using Tflash VTPreview Setting File (Initial Setting)";
      break;
    default:
      DBG_LINE(KCOMMON,
               "[CAM] ERROR : CMR_VELMAR_Initialize_Setting => Unknown start mode!! [Mode:%d, T:%d]",
               aCameraInitMode, static_cast<int>(NU_Retrieve_Clock()));
      return FALSE;
  }
  Semaphore_P(SM_CAM_I2C);
  const UNSIGNED start = NU_Retrieve_Clock();
  DBG_LINE(KCAM, "CMR_VELMAR_Initialize_Setting Start... [Mode:%s, T:%d]", name,
           static_cast<int>(start));
  g_status.cam_settings.Mode = aCameraInitMode;
  const Written w = WriteChoice(*table, card, card_log, true);
  NU_Sleep(200);
  DBG_LINE(KCAM, "[CAM] %s I2C Writing happened [%d/%d]times [T:%dms]", name,
           static_cast<int>(w.ok), static_cast<int>(w.tried),
           static_cast<int>(NU_Retrieve_Clock() - start));
  Semaphore_V(SM_CAM_I2C);
  return AllWritten(w);
}

void CMR_VELMAR_Initialize_CAM_SETTINGS() {
  CMR_VELMAR_Flip(0, TRUE);
  CMR_VELMAR_ISO(3, TRUE);
  CMR_VELMAR_NightMode(FALSE, TRUE);
  CMR_VELMAR_Set_AWB(0, TRUE);
  CMR_VELMAR_Set_Bright(4, TRUE);
  CMR_VELMAR_Set_Color_Effect(0, TRUE);
  CMR_VELMAR_Set_Spot_Value(0, TRUE);
}

void CMR_VELMAR_ModeChangeSetting(CMR_INITSETTING_MODE aCameraMode) {
  DBG_LINE(KCAM, "[CAM] CMR_VELMAR_ModeChangeSetting : change mode => %s",
           aCameraMode == CMR_INITSETTING_CAMCORDER ? "Camcorder" : "Camera");
  fn_ESDCheck_Stop();
  CMR_VELMAR_Initialize_Setting(aCameraMode, FALSE);
  CMR_VELMAR_Apply_CAM_SETTINGS();
}

void CMR_VELMAR_Apply_CAM_SETTINGS() {
  const CMR_CAM_SETTINGS s = g_status.cam_settings;
  CMR_VELMAR_Set_Bright(s.Brightness, TRUE);
  CMR_VELMAR_Flip(static_cast<UINT8>(s.Flip), TRUE);
  CMR_VELMAR_Set_Color_Effect(s.Effect, TRUE);
  CMR_VELMAR_Set_Spot_Value(static_cast<UINT8>(s.Metering_Exposure), TRUE);
  CMR_VELMAR_Set_AWB(s.WhiteBalance, TRUE);
  CMR_VELMAR_ISO(static_cast<UINT8>(s.ISO), TRUE);
  CMR_VELMAR_NightMode(s.NightMode, TRUE);
}
