// Power modes: every activity that needs more speed or extra on-chip modules (decoding,
// encoding, camera preview, the document viewer, USB, streaming) registers a clock set under
// its application power mode and switches the mode on and off. The power manager combines the
// modes that are on into one clock set, has "CLKHISR" apply it, and tells the modem side, which
// judges the battery level from the codes.

#pragma once

#include <map>
#include <string>

#include "base/platform.h"
#include "base/types.h"
#include "drivers/power/clkc_regs.h"
#include "platform/nucleus/nucleus.h"

enum APP_MODE {
  POWER_Idle = 0,
  POWER_TAT = 1,  // has no clock set: never switched
  POWER_PicSelView = 2,
  POWER_USB = 3,
  POWER_Prev = 4,
  POWER_VT = 5,
  POWER_Img_Dec = 6,
  POWER_GIF_Dec = 7,
  POWER_PNG_Dec = 8,
  POWER_MP3Dec = 9,
  POWER_MP3Dec_ARM_MORE = 10,
  POWER_MP3Dec_ARM_HIGH = 11,
  POWER_MP3Dec_ARMDSP_MORE = 12,
  POWER_MP3Dec_ARMDSP_HIGH = 13,
  POWER_MPEG4Dec = 15,
  POWER_MPEG4_ARM_MORE = 16,
  POWER_MPEG4_DSP_MORE = 17,
  POWER_MPEG4_ARMDSP_MORE = 18,
  POWER_MPEG4_ARMDSP_HIGH = 19,
  POWER_MPEG4Enc = 20,
  POWER_DVBH = 21,
  POWER_DB_UPDATE = 22,
  POWER_STREAM = 23,
  POWER_FULL = 24,
  NUM_POWER_MODE = 25,
};

namespace Power {

// The code sent to the modem side when a mode goes on or off (one byte).
enum MSG_FOR_BATTERY_LEVEL : INT8 {
  NO_MSG = -1,
  BATT_LCD_ON = 0,
  BATT_LCD_DIM = 1,
  BATT_LCD_OFF = 2,
  MP3_PLAY = 3,
  MP3_PLAY_END = 4,
  VIDEO_PLAY = 5,
  VIDEO_PLAY_END = 6,
  CAMERA_PREVIEW = 7,
  CAMERA_PREVIEW_END = 8,
  CAMERA_REC = 9,
  CAMERA_REC_END = 16,
  DVB_H_START = 10,
  DVB_H_END = 11,
};

// Module clock bits of CLKC_MOD0, CLKC_MOD1 and CLKC_MOD2.
enum ModeName : UINT16 {
  // CLKC_MOD0
  ARM = 0x1, BUSC = 0x2, AHB = 0x4, ETM = 0x8, ICE = 0x10, AIM = 0x20, INTC = 0x40,
  EMIF1 = 0x80, EMIF2 = 0x100, SDRC = 0x200, EHIF = 0x400, DSP = 0x800, HPIB = 0x1000,
  // CLKC_MOD1
  CCDC = 0x1, H3A = 0x2, ISP = 0x4, OSD = 0x8, VENC = 0x10, DAC = 0x20, VLC = 0x40, IMX = 0x80,
  IMG = 0x100, DCT = 0x200, SEQE = 0x400, CPBUS = 0x800, LPF = 0x1000, CALC = 0x2000,
  // CLKC_MOD2
  WDT = 0x1, TMR0 = 0x2, TMR1 = 0x4, CCDTMR0 = 0x8, CCDTMR1 = 0x10, GIO = 0x20, USB = 0x40,
  UART0 = 0x80, UART1 = 0x100, SIF0 = 0x200, SIF1 = 0x400, SD = 0x800, SDCD = 0x1000,
  I2C = 0x2000, MCBSP = 0x4000, MS = 0x8000,
};

}  // namespace Power

// One clock set as the chip support library describes it: both PLLs from the 27 MHz reference,
// the source of the AXL, SDRAM, ARM and DSP clocks, and the dividers (1 = undivided).
struct CLKC_ConfigData {
  UINT8 pllA_M;
  UINT8 pllA_N;
  UINT8 pllB_M;
  UINT8 pllB_N;
  CLKC_SOURCE_ID axlPll;
  CLKC_SOURCE_ID sdramPll;
  CLKC_SOURCE_ID armPll;
  CLKC_SOURCE_ID dspPll;
  UINT8 axlDiv;
  UINT8 sdramDiv;
  UINT8 armDiv;
  UINT8 dspDiv;
  UINT8 ahbDiv;
};
static_assert(sizeof(CLKC_ConfigData) == 13);

// A mode's clock set: its module clocks, its clocks, and what the modem side is told.
class CPowerModeClock {
 public:
  CPowerModeClock() = default;
  CPowerModeClock(UINT16 m0, UINT16 m1, UINT16 m2, const CLKC_ConfigData& c, const char* name,
                  Power::MSG_FOR_BATTERY_LEVEL start_ipc, Power::MSG_FOR_BATTERY_LEVEL end_ipc)
      : mode0(m0), mode1(m1), mode2(m2), clock(c), appModeName(name),
        appModeStartIPC(start_ipc), appModeEndIPC(end_ipc) {}

  // The ARM clock this set gives, in hertz.
  UINT32 ArmHz() const;

  UINT16 mode0 = 0;
  UINT16 mode1 = 0;
  UINT16 mode2 = 0;
  CLKC_ConfigData clock{};
  std::string appModeName;
  bool on = false;
  Power::MSG_FOR_BATTERY_LEVEL appModeStartIPC = Power::NO_MSG;
  Power::MSG_FOR_BATTERY_LEVEL appModeEndIPC = Power::NO_MSG;
};

class CPowerManager {
 public:
  typedef std::map<APP_MODE, CPowerModeClock> PowerManagementType;

  // Created on first use, with the lock "PowerM" and the routine "CLKHISR".
  static CPowerManager* getInstance();
  ~CPowerManager() = default;

  void InitClockChange();
  void registerPowerMode(APP_MODE mode, const CPowerModeClock& set);
  void setPowerModeState(APP_MODE mode, bool on);
  BOOL getCurrentModeState(APP_MODE mode);
  BOOL isIdle();
  CPowerModeClock getModePower(APP_MODE mode);
  void getModeOnTotalPower(APP_MODE changed);
  void notifyPowerModeForBatteryLevel(const CPowerModeClock& set);
  void printPowerModeState();
  void printPowerModeOn();
  void Lock();
  void Unlock();

  PowerManagementType pm;
  NU_SEMAPHORE m_FlowCtrl{};
  tHISRInfo gCLKCHISR{};

  // The manager lives from start-up to power-off; a test starting a new machine forgets it.
  static CPowerManager* _instance;

 private:
  CPowerManager();
};

// The clock set the next run of "CLKHISR" applies.
extern CPowerModeClock clockForChanging;

// Registers every mode's clock set (start-up).
void InitPowerMode();
// The routine of "CLKHISR": applies clockForChanging to the clock controller.
VOID changeClock(VOID);
// For callers without the class: any non-zero `on` switches the mode on.
void PowersetPowerModeState(APP_MODE mode, UINT8 on);
// The clock report of a panic record, into the message history.
void DBG_SavePMInformation();
// The serial shell's clock tree report.
void ShowClockHz();
