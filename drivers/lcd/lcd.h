// The LCD module and its backlight: the Q7L0352 panel controller on its bit-banged three-wire
// line, the video encoder's LCD registers around standby, the frame-interrupt wait of the
// screen manager, the AAT3215 backlight charge pump, and the LCD lock "CLCD".
//
// Only the LCD control task "T_LCDC" puts the panel into standby and wakes it; TV output and
// the panic screen have their own variants.

#pragma once

#include "base/types.h"
#include "base/dm340_regs.h"
#include "drivers/UTIL/interrupt.h"
#include "platform/nucleus/nucleus.h"

// The encoder's frame bit in DM320_INTERRUPT_IRQ0_REG.
inline constexpr UINT16 VENC_INTERRUPT_FLAG = 0x0080;

typedef struct {
  USHORT venc_syncctl;
  USHORT venc_vmod;
  USHORT venc_vioctl;
} VENC_TEMP;

class CLCD {
 public:
  static BOOL LcdModuleOn;     // the panel is awake (not in standby)
  static BOOL IsTVOut;         // the picture goes to the TV; the panel is in TV standby
  static UINT32 bri;           // the normal backlight level, 2 to 6
  static UINT32 dmb_bri;       // the last broadcast-TV level, 2 to 11
  static bool Is_bri_off;
  static UINT16 SEL1_VENC;     // encoder clock source kept while TV output runs
  static VENC_TEMP saveForLCDStandby;
  static NU_SEMAPHORE SemaCLCD;

  // Panel command groups and sequences.
  static void Q7L0352_Reset();
  static void Q7L0352_PowerSetting();
  static void Q7L0352_DisplayOn();
  static void Q7L0352_DisplayOff();
  static void Q7L0352_Initializing();
  static void Q7L0352_PowerOn();
  static void Q7L0352_LCD_init();
  static void sendLCDWakeupData();
  static void sendLCDStandbyData();

  // Encoder registers kept over standby.
  static void saveDM320LCDRegForPM();
  static void restoreDM320LCDRegForPM();

  // Standby and wake-up: the LCD control task's, TV output's and the panic screen's.
  static void Q7L0352_Standby();
  static void Q7L0352_WakeupFromStandby();
  static void Q7L0352_Standby_TVOut();
  static void Q7L0352_WakeupFromStandby_TVOut();
  static void Q7L0352_WakeupFromStandby_PanicMode();

  // Waits for the encoder's next frame (at most 16 ticks); returns at once in standby,
  // where the encoder is stopped (during TV output it runs and the wait is for its field).
  static void waitVENCInterrupt();

  // Backlight.
  static void SetBrightness(int level, bool setOnlyBrightnessValue);
  static void SetBrightnessForDMB(int level);
  static void SetBrightnessValue(UINT32 level);
  static UINT32 GetBrightness() { return bri; }
  static UINT32 GetDMBBrightness() { return dmb_bri; }
  static void setTVOut(BOOL on) { IsTVOut = on; }

  // The LCD lock.
  static void CreateSemaCLCD();
  static void getSemaCLCD();
  static void releaseSemaCLCD();
};

void Write_AMLCD(UINT32 indexFrame, UINT32 dataFrame);
void Q7L0352_PowerOff();
void setLCDRamAddress();
void InitLCD_Panic();

void SetBrightness_20mA(int data);
void SetBrightness_30mA(int data);
void SetBrightness_LowCurrent(int data);
void AAT3215_Clock(int count);
void AAT3215_Write(int address, int data);  // one register of the backlight pump
UINT8 AMLCD_msleep(USHORT ms);
void DM_delayLoop(int n);
