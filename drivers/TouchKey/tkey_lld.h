// The touch-key controller's low-level layer: its bit-banged two-wire bus on GPIO 30 (clock)
// and 31 (data), reset on GPIO 23 and power on GPIO 32, its registers, its bring-up, the touch
// module's revision with the per-revision tables, and the reading of one sensing pin.
//
// The controller is of the MCS2000 family; the earlier MCS1000 generation is known only as far
// as the light guides' register image needs it (tkey_chipVersion stays at the first generation
// until a controller has answered). Every call here runs in the touch-key task. Bus failures
// only print: the scan finds a lost controller through the trap register.

#pragma once

#include "base/types.h"

// Sensing points, column-major from the top-left; the button index equals the point index.
enum tagTKEYBUTTONIDX : INT32 {
  TKEY_BUTTON_DUMMYNORTHWEST = 0,
  TKEY_BUTTON_LEFT = 1,
  TKEY_BUTTON_DUMMYSOUTHWEST = 2,
  TKEY_BUTTON_UP = 3,
  TKEY_BUTTON_OK = 4,  // the mechanical OK key sits here: never sensed
  TKEY_BUTTON_DOWN = 5,
  TKEY_BUTTON_DUMMYNORTHEAST = 6,
  TKEY_BUTTON_RIGHT = 7,
  TKEY_BUTTON_DUMMYSOUTHEAST = 8,
  TKEY_BUTTON_NONE = 9,
};

enum tagTKEYCHIPVERSION : UINT8 { TKEY_MCS1000 = 1, TKEY_MCS2000 = 2 };

inline constexpr UINT32 TKEY_POINT_NUM = 9;
inline constexpr UINT32 TKEY_LED_NUM = 4;
inline constexpr UINT32 TKEY_PIN_NUM = 16;
inline constexpr UINT8 TOUCHKEY_ID = 0x20;       // bus address 0b01000xy
inline constexpr UINT8 TKEY_TRAP_VALUE = 0xD8;   // register 6 holds it while the chip is ours

// Controller state.
extern UINT8 tkey_chipVersion;
extern UINT8 tkey_I2C_slaveAddr_bit1;
extern UINT8 tkey_I2C_slaveAddr_bit0;
extern const UINT8 tkey_reg_val_mcs2000[32];

// Per-point and per-LED tables of the module's revision (tkey_ApplyVersionSetting).
extern UINT8 tkey_pointIdx2PointPinIdx[TKEY_POINT_NUM];
extern UINT8 tkey_initDisch[TKEY_POINT_NUM];
extern UINT8 tkey_adcCondGap[TKEY_POINT_NUM];
extern UINT8 tkey_gmrNumerator[TKEY_POINT_NUM];
extern UINT8 tkey_ledIdx2LedPinIdx[TKEY_LED_NUM];
extern UINT8 tkey_predefinedDeadKey[TKEY_POINT_NUM];
extern UINT8 tkey_predefinedDeadLed[TKEY_LED_NUM];
extern UINT8 tkey_isDupplicatedLedIdx[TKEY_LED_NUM];
extern UINT8 tkey_dupplicatedLedPinIdx[TKEY_LED_NUM];

// Gray-level scale: a reading r of point p is (table[r] x gmrNumerator[p]) >> 13.
extern const UINT16 tkey_invGammaCurve_MCS2000[256];
extern const UINT8 tkey_lowerLimitTable_MCS2000[32];

// Bus and registers.
void tkey_lld_WriteRegister(UINT8 reg, UINT8 value);
void tkey_lld_ReadRegister(UINT8 reg, UINT8* value);
void tkey_lld_Read(UINT8* value);  // one byte without a register address

// Bring-up and power.
void tkey_lld_Reset();
UINT8 tkey_lld_SelectI2CAddr();  // 1 when an address answered
void tkey_lld_GetChipVersion();
UINT8 tkey_lld_GeneralReset();   // 1 when a controller answered
UINT8 tkey_lld_InitializeRegisterSetting();  // 1 when the trap register reads back
UINT8 tkey_lld_Init();                       // reset, registers, revision, pin enables
UINT8 tkey_lld_InitWithoutSPENSetting();
void tkey_lld_Sleep();       // held in reset, powered
void tkey_lld_Disconnect();  // held in reset, unpowered
void tkey_lld_Nap();         // first generation only: nothing to do on this one
void tkey_lld_WakeNap();
void tkey_lld_StartSampling();

// Sampling conditions and readings.
void tkey_lld_SetAdcCond();  // every point's conditions from its discharge setting
void tkey_lld_SetPointAdcCond(UINT8 precharge, UINT8 discharge, UINT32 point);
void tkey_lld_SetSPAdcCond(UINT8 precharge, UINT8 discharge, UINT32 pin);
void tkey_lld_GetSPRawData(UINT8* value, UINT32 pin);
void tkey_lld_GetRawData(UINT8* value, UINT32 point);
void tkey_lld_GetInvertedData(UINT32* value, UINT32 point);  // the gray level
void tkey_lld_GetNoninvertedData(UINT8* value, UINT32 point);
void tkey_lld_GetSPNoninvertedData(UINT8* value, UINT32 pin);

// The trap: a value only this driver writes, read back to see that the chip has not reset.
void tkey_SetTrap();
UINT8 tkey_CheckTrap();

void tkey_ApplyVersionSetting();
void tkey_ApplySPENSetting();

// The gray level of reading `raw` on `point`, and the point's level limits.
UINT32 tkey_GrayLevel(UINT8 raw, UINT32 point);
UINT32 tkey_MaxGrayLevel(UINT32 point);    // M: a saturated reading
UINT32 tkey_LowerLimitLevel(UINT32 point); // L
UINT32 tkey_UpperLimitLevel(UINT32 point); // U
