// The touch pad's public layer: switching the pad on and off, one scan per period (controller,
// gestures, light guides), recovery of a lost controller, the OK key's overlap with the pad, and
// the light-guide switches the task and the LCD control task use.
//
// Pad states: off -> running (enable) -> unknown (a failed scan or initialisation; a recovery is
// tried on every later scan) -> running; running -> sleep pending 1 -> 2 (guides fading) -> 3 ->
// off (controller asleep). An enable while a sleep is pending goes straight back to running.

#pragma once

#include "base/types.h"
#include "drivers/TouchKey/tkey_lld.h"

enum tagTKEYSLEEPPENDINGSTATE : UINT8 {
  TKEY_SLEEP_NONE = 0,
  TKEY_SLEEP_REQUESTED = 1,
  TKEY_SLEEP_FADING = 2,
  TKEY_SLEEP_READY = 3,
};

enum tagTKEYOPERATIONMODE : UINT8 {
  TKEY_ONLY_LED_CONTROL = 0,
  TKEY_TOUCHKEY_SENSING = 1,
  TKEY_MECHANICALKEY_SENSING = 2,
};

inline constexpr const char* TKEY_DRIVER_VERSION = "MMH-SK410F_KAVELR90C";

extern UINT8 isResetDone;
extern UINT8 isProcessRunning;
extern UINT8 isUnknownState;
extern UINT8 tkey_sleepPendingState;
extern UINT8 tkey_operatingMode;
extern UINT8 tkey_isNeighborKeyPressed;
extern UINT32 tkey_isNeighborKeyPended;
extern UINT8 isLedOn;

void TouchKey_Enable();
void TouchKey_Disable();
void TouchKey_LED_ALL_ON();
void TouchKey_LED_ALL_OFF();
UINT8 isTouchkeyLedOn();
void TouchKey_LOCK_RELEASE();
void TouchKey_CB();  // one scan

void tkey_NeighborKeyDown();
void tkey_NeighborKeyUp();

void tkey_Reset();
void tkey_Sleep();
void tkey_Scan();
UINT8 tkey_IsScanActivated();
UINT8 tkey_RecoverUnknownState();
UINT8 tkey_TouchInfoScan(INT32* point, INT32* intensity);
UINT8 tkey_IsAlive();
void tkey_SetMCSSolutionMode(UINT8 mode);

// Diagnostics.
void tkey_GetDeadcellInfo(UINT8 out[TKEY_POINT_NUM]);
void tkey_GetPredefinedDeadKey(UINT8 out[TKEY_POINT_NUM]);
void tkey_GetSensitivityVector(INT32 out[TKEY_POINT_NUM]);  // the last scan's differences
const char* tkey_GetDriverVersion();
void tkey_SetIsDiffDataViewEnabled(UINT8 enabled);
UINT8 tkey_getIsDiffDataViewEnabled();
