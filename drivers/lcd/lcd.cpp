// The LCD module: panel controller commands, standby and wake-up with the encoder's register
// save, the frame wait, and the backlight pump.

#include "drivers/lcd/lcd.h"

#include <cstring>

#include "base/panic.h"
#include "base/superpage.h"
#include "DBGUTL/debug.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "drivers/video/osd.h"

BOOL CLCD::LcdModuleOn = TRUE;  // the boot loader leaves the panel running
BOOL CLCD::IsTVOut = FALSE;
UINT32 CLCD::bri = 6;
UINT32 CLCD::dmb_bri = 6;
bool CLCD::Is_bri_off = true;
UINT16 CLCD::SEL1_VENC = 0;
VENC_TEMP CLCD::saveForLCDStandby = {0, 0, 0};
NU_SEMAPHORE CLCD::SemaCLCD;

namespace {

constexpr UINT32 kIndexStart = 0x700000;  // id, register select
constexpr UINT32 kDataStart = 0x720000;   // id, register write
constexpr UINT32 kPanicFrame = 0x009C8000;
constexpr int kSerialWait = 100;
constexpr int kPumpWait = 140;
// Longer than the pump's quiet time (5 ms): the next group is an address.
constexpr UNSIGNED kPumpWakeTicks = 6;

// One controller register.
void lcd_reg(UINT16 index, UINT16 value) { Write_AMLCD(kIndexStart | index, kDataStart | value); }

// Selects the RAM data register and sends the all-zero frame that starts the pixel stream.
void ram_start(UINT16 column) {
  lcd_reg(0x0020, column);
  lcd_reg(0x0021, 0x0000);
  Write_AMLCD(kIndexStart | 0x0022, 0x000000);
}

void send_frame(UINT32 frame) {
  DM320_GIO_BitSet(DM340_GIO_DMLCD_CS);
  DM320_GIO_BitSet(DM340_GIO_DMLCD_SCL);
  DM_delayLoop(kSerialWait);
  DM320_GIO_BitClear(DM340_GIO_DMLCD_CS);
  DM_delayLoop(kSerialWait);
  DM320_GIO_BitClear(DM340_GIO_DMLCD_SCL);
  DM320_GIO_BitClear(DM340_GIO_DMLCD_SDO);
  DM_delayLoop(kSerialWait);
  for (int bit = 23; bit >= 0; --bit) {
    if ((frame >> bit) & 1) {
      DM320_GIO_BitSet(DM340_GIO_DMLCD_SDO);
    } else {
      DM320_GIO_BitClear(DM340_GIO_DMLCD_SDO);
    }
    DM_delayLoop(kSerialWait);
    DM320_GIO_BitSet(DM340_GIO_DMLCD_SCL);
    DM_delayLoop(kSerialWait);
    DM320_GIO_BitClear(DM340_GIO_DMLCD_SCL);
    DM_delayLoop(kSerialWait);
  }
}

bool called_by_lcd_task() {
  NU_TASK* task = NU_Current_Task_Pointer();
  return task && std::strncmp(task->tc_name, "T_LCDC", NU_MAX_NAME) == 0;
}

void encoder_clock_on() { REG16(CLKC_MOD1) |= CLKC_MOD1_VENC; }
void osd_clock_on() { REG16(CLKC_MOD1) |= CLKC_MOD1_OSD; }
// The picture path back: the encoder's clock, the encoder itself, then the OSD's clock.
void video_on() {
  encoder_clock_on();
  REG16(VENC_VMOD) |= 0x0001;
  osd_clock_on();
}

// Longer than the pump's latch time (500 us) on the bus clock: the line rests high between an
// address and its data.
constexpr int kPumpLatchWait = 6000;

void pump_write(int address, int data) { AAT3215_Write(address, data); }

// The two pump writes of each normal level: 0 off, 1 dim (low-current mode), 2..6 brighter.
constexpr int kLevelPairs[7][4] = {
    {17, 16, 20, 2}, {21, 16, 20, 4}, {17, 15, 20, 2}, {17, 12, 20, 2},
    {17, 9, 20, 2},  {17, 7, 20, 2},  {17, 5, 20, 2},
};

void program_level(int level) {
  pump_write(kLevelPairs[level][0], kLevelPairs[level][1]);
  pump_write(kLevelPairs[level][2], kLevelPairs[level][3]);
  sprintln("Brightness value : %d ", level);
}

}  // namespace

// ---- Serial line and panel sequences ----

void DM_delayLoop(int n) {
  // Each count reads a line level, so that the wait takes time on the bus clock.
  for (int i = 0; i < n; ++i) (void)REG16(DM320_GIO_BITSET2).read();
}

UINT8 AMLCD_msleep(USHORT ms) {
  NU_Sleep(ms);
  return 1;
}

void Write_AMLCD(UINT32 indexFrame, UINT32 dataFrame) {
  DM320_GIO_SetMode(DM340_GIO_DMLCD_SDO, eDM320_GIO_MODE_GENERAL_OUTPUT);
  DM320_GIO_SetMode(DM340_GIO_DMLCD_SCL, eDM320_GIO_MODE_GENERAL_OUTPUT);
  DM320_GIO_SetMode(DM340_GIO_DMLCD_CS, eDM320_GIO_MODE_GENERAL_OUTPUT);
  send_frame(indexFrame);
  send_frame(dataFrame);
  DM320_GIO_BitSet(DM340_GIO_DMLCD_CS);
  DM320_GIO_BitSet(DM340_GIO_DMLCD_SCL);
  DM320_GIO_BitSet(DM340_GIO_DMLCD_SDO);
  DM_delayLoop(kSerialWait);
}

void CLCD::Q7L0352_Reset() {
  DM320_GIO_BitSet(DM340_GIO_DMLCD_CS);
  DM320_GIO_BitSet(DM340_GIO_DMLCD_RESET);
  AMLCD_msleep(20);
  DM320_GIO_BitClear(DM340_GIO_DMLCD_RESET);
  AMLCD_msleep(20);
  DM320_GIO_BitSet(DM340_GIO_DMLCD_RESET);
}

void CLCD::Q7L0352_PowerSetting() {
  lcd_reg(0x000B, 0x0620);
  lcd_reg(0x000C, 0x0112);
  lcd_reg(0x0011, 0x3404);
  lcd_reg(0x0014, 0x1A26);
  lcd_reg(0x0010, 0x3960);
  lcd_reg(0x0013, 0x0040);
  AMLCD_msleep(10);
  lcd_reg(0x0013, 0x0060);
  AMLCD_msleep(50);
  lcd_reg(0x0013, 0x0070);
  AMLCD_msleep(40);
}

void CLCD::Q7L0352_DisplayOn() {
  lcd_reg(0x0007, 0x0011);
  AMLCD_msleep(40);
  lcd_reg(0x0007, 0x0017);
}

void CLCD::Q7L0352_DisplayOff() {
  lcd_reg(0x0007, 0x0016);
  AMLCD_msleep(40);
  lcd_reg(0x0007, 0x0000);
}

void CLCD::Q7L0352_Initializing() {
  static const UINT16 kTable[][2] = {
      {0x0001, 0x1027}, {0x0002, 0x0700}, {0x0003, 0x1020}, {0x0008, 0x0002}, {0x0090, 0x0006},
      // gamma
      {0x0030, 0x0020}, {0x0031, 0x06A6}, {0x0032, 0x0304}, {0x0033, 0x0000}, {0x0034, 0x0020},
      {0x0035, 0x00A0}, {0x0036, 0x0707}, {0x0037, 0x0000}, {0x0038, 0x0000}, {0x0039, 0x0000},
      // window
      {0x0040, 0x0000}, {0x0041, 0x0000}, {0x0042, 0x013F}, {0x0043, 0x0000}, {0x0044, 0x0000},
      {0x0045, 0x0000}, {0x0046, 0xEF00}, {0x0047, 0x013F}, {0x0048, 0x0000},
  };
  for (const auto& r : kTable) lcd_reg(r[0], r[1]);
}

void CLCD::Q7L0352_PowerOn() {
  Q7L0352_Reset();
  lcd_reg(0x0000, 0x0001);
  lcd_reg(0x0007, 0x0000);
  lcd_reg(0x0013, 0x0000);
  AMLCD_msleep(10);
  Q7L0352_PowerSetting();
  Q7L0352_Initializing();
  Q7L0352_DisplayOn();
  ram_start(0x00EF);
}

void CLCD::Q7L0352_LCD_init() {
  DM320_GIO_BitSet(DM340_GIO_DMLCD_CS);
  DM320_GIO_BitClear(DM340_GIO_DMLCD_SDO);
  Q7L0352_PowerOn();
}

// Waking runs the display-on group before the initialising block, unlike power-on.
void CLCD::sendLCDWakeupData() {
  Q7L0352_Reset();
  lcd_reg(0x0000, 0x0001);
  AMLCD_msleep(10);
  lcd_reg(0x0013, 0x0000);
  lcd_reg(0x0010, 0x0000);
  Q7L0352_PowerSetting();
  Q7L0352_DisplayOn();
  Q7L0352_Initializing();
  ram_start(0x00EF);
}

void CLCD::sendLCDStandbyData() {
  Q7L0352_DisplayOff();
  AMLCD_msleep(40);
  lcd_reg(0x0010, 0x0001);
}

void Q7L0352_PowerOff() {
  if (TheSuperPage.TVout) DM320_GIO_TVOUT_ON(0);
  lcd_reg(0x0010, 0x0000);
  lcd_reg(0x0013, 0x0060);
  AMLCD_msleep(50);
  lcd_reg(0x0013, 0x0040);
  AMLCD_msleep(50);
  lcd_reg(0x0013, 0x0000);
  sprintln("End of Q7L0352_PowerOff() \n");
}

void setLCDRamAddress() { ram_start(0x0000); }

// ---- Encoder registers over standby ----

void CLCD::saveDM320LCDRegForPM() {
  saveForLCDStandby.venc_syncctl = REG16(VENC_SYNCCTL);
  saveForLCDStandby.venc_vmod = REG16(VENC_VMOD);
  saveForLCDStandby.venc_vioctl = REG16(VENC_VIOCTL);
  encoder_clock_on();
  // The LCD interface's outputs off, one field at a time.
  REG16(VENC_VIOCTL) &= static_cast<UINT16>(~0x0100);   // SYDIR
  REG16(VENC_SYNCCTL) &= static_cast<UINT16>(~0x0030);  // SYSW, VSSW
  REG16(VENC_SYNCCTL) &= static_cast<UINT16>(~0x000C);  // VPL, HPL
  REG16(VENC_SYNCCTL) &= static_cast<UINT16>(~0x0003);  // SYEV, SYEH
  REG16(VENC_VIOCTL) &= static_cast<UINT16>(~0x1000);   // VCLKZ
  REG16(VENC_VIOCTL) &= static_cast<UINT16>(~0x2000);   // VCLKE
  REG16(VENC_VIOCTL) &= static_cast<UINT16>(~0x4000);   // VCLKP
  REG16(VENC_VMOD) &= static_cast<UINT16>(~0x3000);     // VDMD
  REG16(VENC_VIOCTL) &= static_cast<UINT16>(~0x0001);   // YCDIR
  REG16(VENC_VIOCTL) &= static_cast<UINT16>(~0x0006);   // YCDC, INPTRU
  REG16(VENC_VIOCTL) &= static_cast<UINT16>(~0x0030);   // DOMD
  REG16(VENC_VIOCTL) |= 0x0020;                         // DOMD = 2
}

void CLCD::restoreDM320LCDRegForPM() {
  REG16(VENC_SYNCCTL) = saveForLCDStandby.venc_syncctl;
  REG16(VENC_VIOCTL) = saveForLCDStandby.venc_vioctl;
  REG16(VENC_VMOD) = saveForLCDStandby.venc_vmod;
}

// ---- Standby and wake-up ----

void CLCD::Q7L0352_Standby() {
  ASSERT(called_by_lcd_task());
  if (!LcdModuleOn || IsTVOut) {
    sprintln("[LCD] LCD is already on standby state. %d, %d", IsTVOut, LcdModuleOn);
    return;
  }
  sprintln("[LCD] Q7L0352_Standby ");
  getSemaCLCD();
  saveDM320LCDRegForPM();
  sendLCDStandbyData();
  REG16(VENC_VMOD) &= static_cast<UINT16>(~0x0001);
  REG16(CLKC_MOD1) &= static_cast<UINT16>(~CLKC_MOD1_VENC);
  REG16(CLKC_MOD1) &= static_cast<UINT16>(~CLKC_MOD1_OSD);
  LcdModuleOn = FALSE;
  releaseSemaCLCD();
}

void CLCD::Q7L0352_WakeupFromStandby() {
  ASSERT(called_by_lcd_task());
  if (LcdModuleOn || IsTVOut) {
    sprintln("[LCD] LCD is already waken up. %d, %d", IsTVOut, LcdModuleOn);
    return;
  }
  sprintln("[LCD] Q7L0352_WakeupFromStandby ");
  getSemaCLCD();
  video_on();
  restoreDM320LCDRegForPM();
  sendLCDWakeupData();
  LcdModuleOn = TRUE;
  releaseSemaCLCD();
}

void CLCD::Q7L0352_Standby_TVOut() {
  if (IsTVOut) {
    sprintln("TVOut cable  is already in.");
    return;
  }
  getSemaCLCD();
  sprintln("[LCD] Q7L0352_Standby_TVOut ");
  IsTVOut = TRUE;
  if (LcdModuleOn) {
    saveDM320LCDRegForPM();
    sendLCDStandbyData();
    LcdModuleOn = FALSE;
  }
  REG16(VENC_VMOD) |= 0x0001;
  SEL1_VENC = static_cast<UINT16>(REG16(CLKC_SEL1) & 0x0007);
  REG16(CLKC_SEL1) &= static_cast<UINT16>(~0x0007);
  video_on();
  releaseSemaCLCD();
}

void CLCD::Q7L0352_WakeupFromStandby_TVOut() {
  if (!IsTVOut) {
    sprintln("TVOut cable  is already out.");
    return;
  }
  getSemaCLCD();
  IsTVOut = FALSE;
  video_on();
  sendLCDWakeupData();
  restoreDM320LCDRegForPM();
  LcdModuleOn = TRUE;
  REG16(CLKC_SEL1) = static_cast<UINT16>((REG16(CLKC_SEL1) & ~0x0007) | (SEL1_VENC & 0x0007));
  releaseSemaCLCD();
}

// During a panic: no lock, no task check, no state test. The backlight is lit here too
// without the lock: the panicking task may hold it already, or a task the panic stopped may,
// and the panic screen must come up either way.
void CLCD::Q7L0352_WakeupFromStandby_PanicMode() {
  video_on();
  restoreDM320LCDRegForPM();
  sendLCDWakeupData();
  LcdModuleOn = TRUE;
  Is_bri_off = false;
  bri = 6;
  if (!TheSuperPage.TVout) program_level(6);
}

void InitLCD_Panic() {
  CLCD::Q7L0352_WakeupFromStandby_PanicMode();
  REG16(OSD_OSDWIN1_MODE) = 0x38C4;
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN1, 0);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 0);
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  H_OSD_SetWinBuffAddr(OSD_BMP_WIN1, kPanicFrame);
  H_OSD_SetWinLineOffset(OSD_BMP_WIN1, 240);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN1, 1);
}

// ---- Frame wait ----

// The encoder's frame flag is cleared by writing a 1 to it, so after the write it reads 0 and
// the next frame sets it: the wait lasts while it reads 0, not while it reads 1 (that would
// return at once and the caller would flip buffers in the middle of a scan). A tick at a
// time, 16 ticks at most (a panel frame is shorter than that), looking once more after the
// last. Only a panel in plain standby has no frames to wait for; during TV output the encoder
// scans the TV picture and the screen manager's TV effects are paced by its fields, which
// are longer than the panel's frame (20 ms in PAL), so the wait allows a field and a bit.
void CLCD::waitVENCInterrupt() {
  constexpr int kPanelFrameTicks = 16, kTvFieldTicks = 24;
  getSemaCLCD();
  if (LcdModuleOn || IsTVOut) {
    const int limit = LcdModuleOn ? kPanelFrameTicks : kTvFieldTicks;
    REG16(DM320_INTERRUPT_IRQ0_REG) = VENC_INTERRUPT_FLAG;
    int sleeps = 0;
    while (!(REG16(DM320_INTERRUPT_IRQ0_REG) & VENC_INTERRUPT_FLAG)) {
      if (sleeps == limit) {
        sprintln("[ERROR] waitVENCInterrupt is timeover!");
        break;
      }
      NU_Sleep(1);
      ++sleeps;
    }
  }
  releaseSemaCLCD();
}

// ---- Backlight ----

namespace {

// A pump held in shutdown (its line low since power-on or a standby) counts from its line's
// first fall after it has risen: the line goes high and rests first, or the first pulse makes no
// edge and every count arrives one short (step 16, off, instead of 17's level, and the backlight
// stays dark).
void pump_wake(bool in_task) {
  if (DM320_GIO_BitRead(DM340_GIO_DMLCD_BL_EN) != 0) return;
  DM320_GIO_BitSet(DM340_GIO_DMLCD_BL_EN);
  if (in_task) {
    NU_Sleep(kPumpWakeTicks);
  } else {
    DM_delayLoop(kPumpWait);
  }
}

// `count` low pulses: the pump counts falling edges until the line rests high. The caller holds
// interrupts off so that no pulse stretches into a shutdown.
void pump_pulses(int count) {
  DM320_GIO_BitClear(DM340_GIO_DMLCD_BL_EN);
  DM_delayLoop(kPumpWait);
  for (int i = 1; i < count; ++i) {
    DM320_GIO_BitSet(DM340_GIO_DMLCD_BL_EN);
    DM_delayLoop(kPumpWait);
    DM320_GIO_BitClear(DM340_GIO_DMLCD_BL_EN);
    DM_delayLoop(kPumpWait);
  }
  DM320_GIO_BitSet(DM340_GIO_DMLCD_BL_EN);
}

// Groups of pulses with interrupts held off, then a rest in which the pump latches the last.
template <typename Body>
void pump_exclusive(Body body) {
  const bool in_task = NU_Current_Task_Pointer() != NU_NULL;
  pump_wake(in_task);
  if (in_task) NU_SUPERVISOR_MODE();
  const INT old = NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
  body();
  NU_Control_Interrupts(old);
  if (in_task) NU_USER_MODE();
  NU_Sleep(2);  // the line rests high: the pump latches the count
}

}  // namespace

void AAT3215_Clock(int count) {
  pump_exclusive([count] { pump_pulses(count); });
}

// An address and its data in one stretch: a pause of 5 ms or more between them (another task
// running in between, a long debug line) would make the pump take the data for an address, and
// every pair after it would be shifted.
void AAT3215_Write(int address, int data) {
  pump_exclusive([address, data] {
    pump_pulses(address);
    DM_delayLoop(kPumpLatchWait);
    pump_pulses(data);
  });
}

void CLCD::SetBrightness(int level, bool setOnlyBrightnessValue) {
  if (level < 0 || level > 6) {
    sprintln("SetBrightness() : %d, %s(%d)", level, __FILE__, __LINE__);
    ASSERT(false);
    return;
  }
  if (level == 0 && Is_bri_off) {
    sprintln("Backlight is already off !!");
    return;
  }
  getSemaCLCD();
  Is_bri_off = level == 0;
  if (level >= 2) bri = static_cast<UINT32>(level);
  // While the picture goes to the TV the panel is dark: only the level is kept.
  if (!setOnlyBrightnessValue && !TheSuperPage.TVout) program_level(level);
  releaseSemaCLCD();
}

void CLCD::SetBrightnessForDMB(int level) {
  if (level == 0 && Is_bri_off) {
    sprintln("[SetBrightnessForDMB()]Backlight is already off !!");
    return;
  }
  getSemaCLCD();
  Is_bri_off = level == 0;
  // Only a level of the scale is kept: GetDMBBrightness answers one of them.
  if (level >= 2 && level <= 11) dmb_bri = static_cast<UINT32>(level);
  if (!TheSuperPage.TVout) {
    static const int kData[12] = {16, 15, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1};
    if (level >= 0 && level <= 11) {
      pump_write(20, 1);
      pump_write(17, kData[level]);
      sprintln("Brightness value for DMB : %d ", level);
    } else {
      sprintln("Can't set SetBrightnessForDMB(%d) properly. check it.!!!!!!!!!!!!!!!!!!!!", level);
    }
  }
  releaseSemaCLCD();
}

void CLCD::SetBrightnessValue(UINT32 level) {
  bri = level;
  sprintln("Brightness value is set to %d at booting time.", level);
}

void SetBrightness_20mA(int data) {
  pump_write(20, 1);
  pump_write(17, data);
  sprintln("20mA : %d", data);
}

void SetBrightness_30mA(int data) {
  pump_write(20, 2);
  pump_write(17, data);
  sprintln("30mA : %d", data);
}

void SetBrightness_LowCurrent(int data) {
  pump_write(20, 4);
  pump_write(21, data);
  sprintln("Low current mode : %d", data);
}

// ---- The LCD lock ----

void CLCD::CreateSemaCLCD() {
  const STATUS s = NU_Create_Semaphore(&SemaCLCD, const_cast<CHAR*>("CLCD"), 1, NU_FIFO);
  ASSERT(s == NU_SUCCESS);
}

void CLCD::getSemaCLCD() {
  const STATUS s = NU_Obtain_Semaphore(&SemaCLCD, NU_SUSPEND);
  ASSERT(s == NU_SUCCESS);
}

void CLCD::releaseSemaCLCD() {
  const STATUS s = NU_Release_Semaphore(&SemaCLCD);
  ASSERT(s == NU_SUCCESS);
}
