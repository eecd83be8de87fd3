#include "SysUtil/dm340_timer.h"

#include "platform/dm340/bus.h"

namespace {

constexpr UINT16 kModeField = 0x3;
constexpr UINT16 kPllInput = 0x4;  // TMMD: count the PLL input rather than the ARM clock

// The mode each timer starts in, kept until TMR_start: writing TMMD is what starts a count.
UINT16 g_mode[4];

UINT32 reg(UINT32 timer, UINT32 offset) { return TMR_BASE + TMR_STRIDE * (timer & 3) + offset; }

}  // namespace

// The prescaler register counts cycles from 0, so one count is TMPRSCL + 1 input cycles. The
// divisor register is the period itself on this chip: TMDIV counts, 0 to TMDIV - 1 (the tick's
// 1 ms is a divisor of 5400 at 5 cycles a count).
void TMR_setConfig(UINT32 timer, const TMR_ConfigData* config) {
  timer &= 3;
  g_mode[timer] = static_cast<UINT16>((config->mode & kModeField) |
                                      (config->referenceClock == TMR_REF_CLK_PLLIN ? kPllInput : 0));
  REG16(reg(timer, TMR_TMMD)) = static_cast<UINT16>(g_mode[timer] & ~kModeField);
  REG16(reg(timer, TMR_TMPRSCL)) = static_cast<UINT16>(config->prescale - 1);
  REG16(reg(timer, TMR_TMDIV)) = config->div;
}

void TMR_start(UINT32 timer) { REG16(reg(timer, TMR_TMMD)) = g_mode[timer & 3]; }

void TMR_stop(UINT32 timer) {
  REG16(reg(timer, TMR_TMMD)) = static_cast<UINT16>(g_mode[timer & 3] & ~kModeField);
}

UINT16 TMR_getCount(UINT32 timer) { return REG16(reg(timer, TMR_TMCNT)); }
