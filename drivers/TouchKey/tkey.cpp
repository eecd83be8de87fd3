#include "drivers/TouchKey/tkey.h"

#include <cstring>

#include "base/DBGUTL/debug.h"
#include "base/superpage.h"
#include "drivers/TouchKey/tkey_data.h"
#include "drivers/TouchKey/tkey_led.h"
#include "drivers/TouchKey/tkey_msg.h"

namespace {

constexpr UINT32 kNeighbourWatchScans = 2;

UINT32 g_raw[TKEY_POINT_NUM];
INT32 g_diff[TKEY_POINT_NUM];
UINT8 g_diffView = 0;

bool Sensing() { return tkey_operatingMode == TKEY_TOUCHKEY_SENSING; }

// The chip is gone or confused: cut it off and bring it up again, so that the next scan's trap
// check can tell whether it is back.
void RestartController() {
  tkey_lld_Disconnect();
  tkey_lld_GeneralReset();
  tkey_SetTrap();
}

// Once per scan, after the pad: fades, the sleep's fade-out, the pattern show, the registers.
void RunLightGuides() {
  UINT32 state = TKEY_LIGHTGUIDE_SLEEP;
  tkey_led_GetLightguideState(&state);
  if (state != TKEY_LIGHTGUIDE_FEEDBACK) {
    if (tkey_sleepPendingState == TKEY_SLEEP_NONE) {
      tkey_led_SetLedMode();
    } else if (tkey_sleepPendingState == TKEY_SLEEP_REQUESTED) {
      tkey_BackLight(TKEY_BACKLIGHT_OFF);
      // The guides go dark with the pad, so the next enable must light them again.
      isLedOn = 0;
      tkey_sleepPendingState = TKEY_SLEEP_FADING;
      tkey_led_SetLedMode();
    } else if (tkey_sleepPendingState == TKEY_SLEEP_FADING && tkey_led_IsQueueEmpty()) {
      tkey_sleepPendingState = TKEY_SLEEP_READY;
    }
  }
  if (tkey_pendLedShowType != TKEY_LEDSHOW_NONE && tkey_led_IsQueueEmpty()) {
    tkey_led_Show(tkey_pendLedShowType);
  }
  tkey_led_MannageLED();
  tkey_led_UpdateLedreg();
}

}  // namespace

UINT8 isResetDone = 0;
UINT8 isProcessRunning = 0;
UINT8 isUnknownState = 0;
UINT8 tkey_sleepPendingState = TKEY_SLEEP_NONE;
UINT8 tkey_operatingMode = TKEY_TOUCHKEY_SENSING;
UINT8 tkey_isNeighborKeyPressed = 0;
UINT32 tkey_isNeighborKeyPended = 0;
UINT8 isLedOn = 0;

// ---- Switches ----

void TouchKey_Enable() {
  tkey_Reset();
  if (!TheSuperPage.Touchkey_Backlight) TouchKey_LED_ALL_ON();
}

void TouchKey_Disable() { tkey_Sleep(); }

void TouchKey_LED_ALL_ON() {
  if (isLedOn) return;
  tkey_BackLight(TKEY_BACKLIGHT_ALL_ON);
  isLedOn = 1;
}

void TouchKey_LED_ALL_OFF() {
  if (!isLedOn) return;
  tkey_BackLight(TKEY_BACKLIGHT_OFF);
  isLedOn = 0;
}

UINT8 isTouchkeyLedOn() { return isLedOn; }

void TouchKey_LOCK_RELEASE() { tkey_NeighborKeyUp(); }
void TouchKey_CB() { tkey_Scan(); }

void tkey_NeighborKeyDown() { tkey_isNeighborKeyPressed = 1; }

void tkey_NeighborKeyUp() {
  tkey_isNeighborKeyPressed = 0;
  tkey_isNeighborKeyPended = kNeighbourWatchScans;
}

// ---- Power ----

void tkey_Reset() {
  if (tkey_sleepPendingState != TKEY_SLEEP_NONE) {
    tkey_sleepPendingState = TKEY_SLEEP_NONE;  // still powered: just carry on
    return;
  }
  if (isResetDone || isProcessRunning) return;
  isResetDone = 1;
  isProcessRunning = 1;
  tkey_msg_Init();
  tkey_led_ClearLedModeInfo();
  tkey_led_Init();
  if (tkey_lld_Init()) {
    tkey_data_InitDeadcellInfo();
    if (Sensing() && !tkey_data_Init()) isUnknownState = 1;
  } else {
    isUnknownState = 1;
  }
  isProcessRunning = 0;
}

// The controller is put to sleep only after the guides have faded out (see the scan).
void tkey_Sleep() {
  if (!isResetDone || tkey_sleepPendingState != TKEY_SLEEP_NONE) return;
  tkey_msg_Init();
  tkey_sleepPendingState = TKEY_SLEEP_REQUESTED;
}

UINT8 tkey_IsScanActivated() { return isResetDone; }

UINT8 tkey_RecoverUnknownState() {
  DBG_LINE(KTOUCHKEY, "tkey_RECOVER_UNKNOWN_STATE");
  if (!tkey_lld_Init()) {
    DBG_LINE(KTOUCHKEY, "HARDWARE RESET IS FAILED!");
    return 0;
  }
  return Sensing() ? tkey_data_Init() : 1;
}

UINT8 tkey_IsAlive() {
  tkey_lld_GeneralReset();
  tkey_SetTrap();
  const UINT8 alive = tkey_CheckTrap();
  tkey_lld_Sleep();
  return alive;
}

void tkey_SetMCSSolutionMode(UINT8 mode) { tkey_operatingMode = mode; }

// ---- The scan ----

UINT8 tkey_TouchInfoScan(INT32* point, INT32* intensity) {
  tkey_data_GetGraylevelData(g_raw);
  if (!tkey_CheckTrap()) return 0;
  tkey_data_UpdateReference(g_raw);
  tkey_data_GetTouchInfo(g_raw, g_diff, point, intensity);
  return 1;
}

void tkey_Scan() {
  if (!isResetDone) return;
  if (tkey_sleepPendingState == TKEY_SLEEP_READY) {
    tkey_lld_Sleep();
    tkey_sleepPendingState = TKEY_SLEEP_NONE;
    isResetDone = 0;
    return;
  }
  if (tkey_sleepPendingState == TKEY_SLEEP_NONE) {
    if (isProcessRunning) return;
    isProcessRunning = 1;
    std::memset(g_raw, 0, sizeof g_raw);
    std::memset(g_diff, 0, sizeof g_diff);

    if (isUnknownState) {
      if (tkey_CheckTrap() && tkey_RecoverUnknownState()) {
        isUnknownState = 0;
      } else {
        RestartController();
      }
    } else {
      tkey_lld_WakeNap();
      INT32 point = -1, intensity = 0;
      if (Sensing() && !tkey_TouchInfoScan(&point, &intensity)) {
        tkey_msg_Init();
        isUnknownState = 1;
        RestartController();
        point = -1;
        intensity = 0;
      }
      tkey_lld_Nap();
      if (Sensing()) {
        tagTKEYMSGPACKET packet;
        tkey_GenMsg(&packet, point, intensity);
        tkey_passProperKeycode(&packet);
      }
    }
  } else {
    isProcessRunning = 1;  // asleep soon: only the guides still move
  }
  RunLightGuides();
  isProcessRunning = 0;
}

// ---- Diagnostics ----

void tkey_GetDeadcellInfo(UINT8 out[TKEY_POINT_NUM]) {
  std::memcpy(out, tkey_isDeadCell, TKEY_POINT_NUM);
}

void tkey_GetPredefinedDeadKey(UINT8 out[TKEY_POINT_NUM]) {
  std::memcpy(out, tkey_predefinedDeadKey, TKEY_POINT_NUM);
}

void tkey_GetSensitivityVector(INT32 out[TKEY_POINT_NUM]) {
  std::memcpy(out, g_diff, sizeof g_diff);
}

const char* tkey_GetDriverVersion() { return TKEY_DRIVER_VERSION; }
void tkey_SetIsDiffDataViewEnabled(UINT8 enabled) { g_diffView = enabled; }
UINT8 tkey_getIsDiffDataViewEnabled() { return g_diffView; }
