// The sensor's built-in register tables: (register, value) byte pairs written in order; the
// pair (0xFC, page) selects the page of the pairs after it, and in start-up tables a pair with
// register 0xFF is a pause of value ticks.

#pragma once

#include "base/types.h"

struct CmrTable {
  const UINT8* pairs;  // 2 x count bytes
  UINT32 count;
};

// Start-up, one for each use of the sensor.
extern const CmrTable R4M2TQLX_jpeg_init_data;
extern const CmrTable R4M2TQLX_mpeg_init_data;
extern const CmrTable R4M2TQLX_vtpreview_init_data;
// Readouts: 800 x 600 preview, 1600 x 1200 full in normal light, in low light, and in low
// light with night mode.
extern const CmrTable R4M2TQLX_preview_data;
extern const CmrTable R4M2TQLX_still_data;
extern const CmrTable R4M2TQLX_lowstill_data;
extern const CmrTable R4M2TQLX_lowStill_data_for_NightMode;
// Settings.
extern const CmrTable R4M2TQLX_BRIGHT[9];  // steps 0 (MINUS4) to 8 (PLUS4)
extern const CmrTable R4M2TQLX_WB_default, R4M2TQLX_WB_Cloudy, R4M2TQLX_WB_D65,
    R4M2TQLX_WB_A28, R4M2TQLX_WB_CWF;
extern const CmrTable R4M2TQLX_EFFECT_OFF, R4M2TQLX_EFFECT_MONO, R4M2TQLX_EFFECT_SEPIA,
    R4M2TQLX_EFFECT_NEGATIVE, R4M2TQLX_EFFECT_GREEN, R4M2TQLX_EFFECT_AQUA;
extern const CmrTable R4M2TQLX_NIGHT_OFF, R4M2TQLX_NIGHT_ON;
extern const CmrTable R4M2TQLX_ISO_AUTO, R4M2TQLX_ISO_100, R4M2TQLX_ISO_200, R4M2TQLX_ISO_400;
extern const CmrTable R4M2TQLX_FLIP_NONE, R4M2TQLX_FLIP_WATER_ONLY, R4M2TQLX_FLIP_MIRROR_ONLY,
    R4M2TQLX_FLIP_WATER_MIRROR;
extern const CmrTable R4M2TQLX_METERING_FRAME, R4M2TQLX_METERING_SPOT;
