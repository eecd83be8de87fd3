#include "drivers/power/sleep_clock.h"

#include "SysUtil/dm340_timer.h"
#include "base/dm340_regs.h"
#include "drivers/power/power_manager.h"
#include "platform/dm340/bus.h"

namespace {

constexpr UINT32 kTimers[2] = {2, 3};
constexpr UINT16 kPeriods[2] = {65535, 65534};
constexpr UINT16 kMillisecondPrescale = 27000;  // 27 MHz reference: one count a millisecond
constexpr UINT16 kFreeRunPllInput = 0x2 | 0x4;
constexpr UINT16 kTimerClocks = Power::CCDTMR0 | Power::CCDTMR1;  // timers 2 and 3

struct Saved {
  UINT16 mode, prescale, div;
};
Saved g_saved[2];
UINT16 g_clocks;  // the timers' module clocks as they were

UINT32 reg(UINT32 timer, UINT32 offset) { return TMR_BASE + TMR_STRIDE * timer + offset; }

}  // namespace

void SleepClock_Start() {
  g_clocks = static_cast<UINT16>(REG16(CLKC_MOD2) & kTimerClocks);
  REG16(CLKC_MOD2) |= kTimerClocks;
  for (int i = 0; i < 2; ++i) {
    const UINT32 t = kTimers[i];
    g_saved[i] = {REG16(reg(t, TMR_TMMD)), REG16(reg(t, TMR_TMPRSCL)), REG16(reg(t, TMR_TMDIV))};
    REG16(reg(t, TMR_TMMD)) = 0;
    REG16(reg(t, TMR_TMPRSCL)) = kMillisecondPrescale - 1;
    REG16(reg(t, TMR_TMDIV)) = kPeriods[i];
  }
  REG16(reg(kTimers[0], TMR_TMMD)) = kFreeRunPllInput;
  REG16(reg(kTimers[1], TMR_TMMD)) = kFreeRunPllInput;
}

UINT32 SleepClock_Stop() {
  const UINT32 a = REG16(reg(kTimers[0], TMR_TMCNT));
  const UINT32 b = REG16(reg(kTimers[1], TMR_TMCNT));
  // t = a (mod 65535) and t = b (mod 65534); as 65535 = 1 (mod 65534), t = a + 65535 k with
  // k = b - a (mod 65534).
  const UINT32 m = kPeriods[1];
  const UINT32 k = (b + m - a % m) % m;
  const UINT32 slept = a + static_cast<UINT32>(kPeriods[0]) * k;
  for (int i = 0; i < 2; ++i) {
    const UINT32 t = kTimers[i];
    REG16(reg(t, TMR_TMMD)) = 0;
    REG16(reg(t, TMR_TMPRSCL)) = g_saved[i].prescale;
    REG16(reg(t, TMR_TMDIV)) = g_saved[i].div;
    REG16(reg(t, TMR_TMMD)) = g_saved[i].mode;
  }
  REG16(CLKC_MOD2) = static_cast<UINT16>((REG16(CLKC_MOD2) & ~kTimerClocks) | g_clocks);
  return slept;
}
