#include "SysUtil/us_timer.h"

#include "SysUtil/clock_gates.h"
#include "SysUtil/dm340_timer.h"
#include "base/panic.h"
#include "platform/dm340/bus.h"

namespace {

// Assertions of this file report the path and lines the fault reports have always named.
constexpr const char* kSource = "SysUtil\\src\\USTimer";
constexpr int kLineBadTimer = 83;

constexpr UINT16 kMicrosecondPrescale = 27;  // 27 MHz PLL input: one count per microsecond
constexpr UINT16 kFreeRunPeriod = 10000;
constexpr UINT16 kGiveUpPolls = 2000;        // US_TMR_2 only: its timer may have been stopped
constexpr UINT32 kClockIdBase = 34;          // timer n + 1 runs on module clock n + 34

UINT32 hw_timer(T_US_TMR timer) { return static_cast<UINT32>(timer) + 1; }

TMR_ConfigData microsecond_config(UINT16 mode, UINT16 div) {
  return TMR_ConfigData{mode, kMicrosecondPrescale, div, TMR_REF_CLK_PLLIN, 0};
}

}  // namespace

void usDelay(T_US_TMR timer, UINT32 us) {
  const TMR_ConfigData config = microsecond_config(TMR_ONE_SHOT, static_cast<UINT16>(us));
  CLKC_CLK_Enable(static_cast<UINT32>(timer) + kClockIdBase);
  TMR_setConfig(hw_timer(timer), &config);
  TMR_start(hw_timer(timer));
  // Compared as signed: a wait of 0 has the bound -1, which the first count already meets.
  const INT32 bound = static_cast<INT32>(config.div) - 1;
  while (static_cast<INT32>(TMR_getCount(hw_timer(timer))) < bound) {
  }
  TMR_stop(hw_timer(timer));
  CLKC_CLK_Disable(static_cast<UINT32>(timer) + kClockIdBase);
}

UINT32 usEnableTimer(T_US_TMR timer) {
  CLKC_CLK_Enable(static_cast<UINT32>(timer) + kClockIdBase);
  const TMR_ConfigData config = microsecond_config(TMR_FREE_RUN, kFreeRunPeriod);
  TMR_setConfig(hw_timer(timer), &config);
  TMR_start(hw_timer(timer));
  return 0;
}

UINT32 usDelay2(T_US_TMR timer, UINT32 us) {
  UINT32 count_reg;
  switch (timer) {
    case US_TMR_1: count_reg = TMR_TMCNT1; break;
    case US_TMR_2: count_reg = TMR_TMCNT2; break;
    case US_TMR_3: count_reg = TMR_TMCNT3; break;
    default:
      if (IsPanicMode()) AssertCStub(kSource, kLineBadTimer);
      return 0;  // with assertions disarmed there is no counter to wait on
  }

  UINT16 start = REG16(count_reg);
  UINT16 polls = 0;
  for (;;) {
    if (timer == US_TMR_2 && ++polls > kGiveUpPolls) return usEnableTimer(timer);
    const UINT16 now = REG16(count_reg);
    if (now < start) {  // the count wrapped: measure again from here
      start = now;
      continue;
    }
    const UINT32 waited = static_cast<UINT32>(now - start);
    if (waited >= us) return waited;
  }
}

void usDisableTimer(T_US_TMR timer) {
  CLKC_CLK_Disable(static_cast<UINT32>(timer) + kClockIdBase);
}
