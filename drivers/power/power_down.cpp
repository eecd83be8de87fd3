// The power-down: in two steps, as the SDRAM must not be touched between its self-refresh and
// its return: PowerDownDM340 saves and quiets what the sleep would disturb, Sleep_iram takes
// the SDRAM and the clocks down and up again.

#include "drivers/power/power_down.h"

#include "base/DBGUTL/debug.h"
#include "base/Settings/sys_time.h"
#include "base/types.h"
#include "drivers/GIO/gio.h"
#include "base/dm340_regs.h"
#include "drivers/UTIL/interrupt.h"
#include "drivers/power/clkc_regs.h"
#include "drivers/power/power_manager.h"
#include "drivers/power/sleep_clock.h"
#include "platform/dm340/bus.h"
#include "platform/nucleus/nucleus.h"

namespace {

constexpr int kFselCount = 5;  // FSEL0..FSEL4, 2 bytes apart

// GIO 37 (DM340_GIO_MSM_EMG) tells the modem side this processor is up; GIO 33
// (DM340_GIO_DMLCD_BL_EN) drives the backlight pump, which stays off with the panel.
constexpr UINT16 kGio37 = 0x20;
constexpr UINT16 kGio33 = 0x02;

// The UARTs' line control: hold the line.
constexpr UINT16 kLcrHold = 0x100;

constexpr UINT16 kSdModeCommand = 0x003F;
constexpr UINT16 kSdPrechargeAll = 0x02;
constexpr UINT16 kSdEnterSelfRefresh = 0x08;
constexpr UINT16 kSdLeaveSelfRefresh = 0x10;
constexpr UINT16 kSdServeBus = 0x0040;
constexpr UINT16 kSdClockEnable = 0x4000;
constexpr UINT16 kSdAutoRefresh = 0x0100;
constexpr UINT16 kPhyRestart = 0x0001;
constexpr UINT16 kPhyLocked = 0x0002;
constexpr UINT16 kPhyDrivePins = 0x0100;
constexpr UINT16 kPhyPowerDown = 0x0010;
constexpr UINT16 kPhyFifoReset = 0x0020;

// Clock controller values of the low-power state: everything from the reference, the GPIO
// interrupt sources as wake-up sources, then the stop.
constexpr UINT16 kSleepBypass = 0x1011;
constexpr UINT16 kWakeSources = 0x11;
constexpr UINT16 kEnterLowPower = 0x161;
constexpr unsigned kWakeSettlePasses = 1000;

// The pins while asleep: inputs where the keys, the modem side's lines and the cable detect
// come in (GIO 0, 2, 4, 7, 8), everything else driven low but the two-wire bus (GIO 5, 6).
constexpr UINT16 kSleepDir[3] = {0x0195, 0x0000, 0x0000};
constexpr UINT16 kSleepSet[3] = {0x0060, 0x0000, 0x0000};
constexpr UINT16 kSleepClear[3] = {0xFE0A, 0xDDFF, 0x01DF};

void ClearAllPendingInterrupts() {
  REG16(DM320_INTERRUPT_FIQ0_REG) = 0xFFFF;
  REG16(DM320_INTERRUPT_FIQ1_REG) = 0xFFFF;
  REG16(DM320_INTERRUPT_FIQ2_REG) = 0x3FFF;
  REG16(DM320_INTERRUPT_IRQ0_REG) = 0xFFFF;
  REG16(DM320_INTERRUPT_IRQ1_REG) = 0xFFFF;
  REG16(DM320_INTERRUPT_IRQ2_REG) = 0x3FFF;
}

UINT32 Fsel(int i) { return DM320_GIO_FSEL0 + 2 * i; }

// A few instruction times between SDRAM commands on the phone; nothing here needs the time.
inline void Pause() { asm volatile("" ::: "memory"); }

void SdramCommand(UINT16 command) {
  REG16(SDRC_SDMODE) = static_cast<UINT16>((REG16(SDRC_SDMODE) & ~kSdModeCommand) | command);
}

void (*gAfterWakeUp)() = nullptr;

}  // namespace

void PowerDown_InstallAfterWakeUp(void (*after_wake_up)()) { gAfterWakeUp = after_wake_up; }

void PowerDownDM340() {
  const UINT16 eint[3] = {REG16(DM320_INTERRUPT_EINT0_REG), REG16(DM320_INTERRUPT_EINT1_REG),
                          REG16(DM320_INTERRUPT_EINT2_REG)};
  const UINT16 emif2 = REG16(CLKC_MOD0) & Power::EMIF2;
  REG16(CLKC_MOD0) &= static_cast<UINT16>(~Power::EMIF2);
  REG16(CLKC_MOD1) &= static_cast<UINT16>(~(Power::VENC | Power::OSD));

  DBG_LINE(KCOMMON, "Shortly before Sleeping  : %ld", static_cast<long>(NU_Retrieve_Clock()));
  REG16(UART_LCR0) |= kLcrHold;

  // From here until the enables come back, nothing interrupts the sleep.
  REG16(DM320_INTERRUPT_EINT0_REG) = 0;
  REG16(DM320_INTERRUPT_EINT1_REG) = 0;
  REG16(DM320_INTERRUPT_EINT2_REG) = 0;
  ClearAllPendingInterrupts();

  UINT16 dir[3], bitset[3], fsel[kFselCount];
  for (int i = 0; i < 3; ++i) {
    dir[i] = REG16(DM320_GIO_DIR0 + 2 * i);
    bitset[i] = REG16(DM320_GIO_BITSET0 + 2 * i);
  }
  for (int i = 0; i < kFselCount; ++i) fsel[i] = REG16(Fsel(i));
  for (int i = 0; i < 3; ++i) REG16(DM320_GIO_DIR0 + 2 * i) = kSleepDir[i];
  for (int i = 0; i < 3; ++i) REG16(DM320_GIO_BITSET0 + 2 * i) = kSleepSet[i];
  for (int i = 0; i < 3; ++i) REG16(DM320_GIO_BITCLR0 + 2 * i) = kSleepClear[i];
  for (int i = 0; i < kFselCount; ++i) REG16(Fsel(i)) = 0;

  // The tick stops with the interrupts; the wall clock is given the sleep's length instead.
  SleepClock_Start();
  Sleep_iram();
  const UINT32 slept = SleepClock_Stop();
  TheSystemTime.addSleep(slept);

  for (int i = 0; i < kFselCount; ++i) REG16(Fsel(i)) = fsel[i];
  REG16(DM320_GIO_BITSET0) = bitset[0];
  REG16(DM320_GIO_BITSET1) = bitset[1];
  REG16(DM320_GIO_BITSET2) = static_cast<UINT16>(bitset[2] & ~(kGio37 | kGio33));
  for (int i = 0; i < 3; ++i) REG16(DM320_GIO_DIR0 + 2 * i) = dir[i];
  REG16(DM320_INTERRUPT_EINT0_REG) = eint[0];
  REG16(DM320_INTERRUPT_EINT1_REG) = eint[1];
  REG16(DM320_INTERRUPT_EINT2_REG) = eint[2];
  // What came in while asleep (the tick, the wake-up itself) is stale now.
  ClearAllPendingInterrupts();

  REG16(CLKC_MOD0) = static_cast<UINT16>((REG16(CLKC_MOD0) & ~Power::EMIF2) | emif2);
  REG16(CLKC_MOD1) |= static_cast<UINT16>(Power::VENC | Power::OSD);

  if (gAfterWakeUp) gAfterWakeUp();

  REG16(UART_LCR0) &= static_cast<UINT16>(~kLcrHold);
  REG16(UART_LCR1) = 0;
  REG16(DM320_GIO_BITSET2) = kGio37;

  DBG_LINE(KCOMMON, "Shortly after Sleeping  : %ld", static_cast<long>(NU_Retrieve_Clock()));
  DBG_LINE(KCOMMON, "Slept for %lu ms", static_cast<unsigned long>(slept));
}

void Sleep_iram() {
  const UINT16 mod0 = REG16(CLKC_MOD0);
  const UINT16 mod1 = REG16(CLKC_MOD1);
  const UINT16 mod2 = REG16(CLKC_MOD2);
  const UINT16 ccdc_modeset = REG16(CCDC_MODESET);
  const UINT16 sel1 = REG16(CLKC_SEL1);
  const UINT16 lcr0 = REG16(UART_LCR0);

  // Serial interface 0: one empty word out, so its pins rest at a defined level.
  REG16(CLKC_MOD2) |= Power::SIF0;
  REG16(SIF_SIFMODE0) &= static_cast<UINT16>(~0x100);
  REG16(SIF_SIFEN0) |= 0x1;
  REG16(SIF_TXDATA0) = 0;
  REG16(SIF_SIFMODE0) |= 0x100;
  REG16(SIF_SIFEN0) &= static_cast<UINT16>(~0x1);

  REG16(CLKC_MOD2) |= Power::UART0;
  REG16(UART_LCR0) |= kLcrHold;

  // The CCD controller's clock pins parked.
  REG16(CLKC_MOD1) |= Power::CCDC;
  REG16(CCDC_MODESET) |= 0x2;
  REG16(CLKC_SEL1) = 0x208;
  Pause();
  REG16(CCDC_MODESET) &= static_cast<UINT16>(~0x10);
  Pause();
  REG16(CLKC_SEL1) = 0x200;

  REG16(EMIF_EMIODIR) &= static_cast<UINT16>(~0x1);
  REG16(EMIF_EMIOCLR) |= 0x1;
  Pause();

  // The SDRAM into self-refresh: off the bus, refresh handed to the SDRAM itself, the
  // controller and its PHY powered down. From here on nothing may touch the SDRAM.
  const UINT16 busrls = REG16(EMIF_BUSRLS);
  REG16(SDRC_SDMODE) &= static_cast<UINT16>(~kSdServeBus);
  REG16(EMIF_BUSRLS) |= 0x2;
  REG16(EMIF_BUSRLS) |= 0x1;
  REG16(SDRC_SDREFCTL) &= static_cast<UINT16>(~kSdAutoRefresh);
  SdramCommand(kSdPrechargeAll);
  Pause();
  SdramCommand(kSdEnterSelfRefresh);
  REG16(SDRC_SDMODE) &= static_cast<UINT16>(~kSdClockEnable);
  REG16(SDRC_PHYINIT) &= static_cast<UINT16>(~kPhyDrivePins);
  REG16(SDRC_PHYCTRL1) |= kPhyPowerDown;
  REG16(SDRC_SDBUSCTL) = 1;
  REG16(SDRC_SDRCPWDN) = 1;
  while (REG16(SDRC_PHYINIT) & kPhyLocked) {
  }

  REG16(CLKC_MOD0) &= static_cast<UINT16>(~Power::SDRC);
  REG16(CLKC_BYP) = kSleepBypass;
  REG16(DM320_GIO_BITCLR2) = kGio37;
  REG16(CLKC_LPCTL1) = kWakeSources;
  REG16(CLKC_LPCTL0) = kEnterLowPower;  // returns after the wake-up

  for (unsigned pass = 0; pass < kWakeSettlePasses; ++pass) (void)REG16(CLKC_PLLA).read();

  REG16(CCDC_MODESET) = ccdc_modeset;
  REG16(CLKC_SEL1) = sel1;
  REG16(UART_LCR0) = lcr0;
  REG16(CLKC_MOD0) = mod0;
  REG16(CLKC_MOD1) = mod1;
  REG16(CLKC_MOD2) = mod2;
  REG16(CLKC_BYP) = 0;
  REG16(CLKC_MOD0) |= Power::SDRC;

  // The SDRAM back: PHY up and locked, pins driven, controller powered, out of self-refresh,
  // then refresh and the bus as before.
  REG16(SDRC_PHYCTRL1) &= static_cast<UINT16>(~kPhyPowerDown);
  REG16(SDRC_PHYINIT) |= kPhyRestart;
  REG16(SDRC_PHYINIT) &= static_cast<UINT16>(~kPhyRestart);
  REG16(SDRC_PHYCTRL1) |= kPhyFifoReset;
  REG16(SDRC_PHYCTRL1) &= static_cast<UINT16>(~kPhyFifoReset);
  while (!(REG16(SDRC_PHYINIT) & kPhyLocked)) {
  }
  REG16(SDRC_PHYINIT) |= kPhyDrivePins;
  REG16(SDRC_SDBUSCTL) = 0;
  REG16(SDRC_SDRCPWDN) = 0;
  REG16(SDRC_SDMODE) |= kSdClockEnable;
  SdramCommand(kSdLeaveSelfRefresh);
  Pause();
  SdramCommand(kSdLeaveSelfRefresh | kSdPrechargeAll);
  Pause();
  REG16(SDRC_SDREFCTL) |= kSdAutoRefresh;
  REG16(EMIF_BUSRLS) = busrls;
  REG16(SDRC_SDMODE) |= kSdServeBus;
  REG16(UART_LCR1) = 0;
}
