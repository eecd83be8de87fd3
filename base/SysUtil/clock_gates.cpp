#include "SysUtil/clock_gates.h"

#include "base/dm340_regs.h"
#include "platform/dm340/bus.h"

void CLKC_CLK_Enable(UINT32 id) {
  if (id >= 48) return;
  REG16(CLKC_MOD0 + 2 * (id / 16)) |= static_cast<UINT16>(1u << (id % 16));
}

void CLKC_CLK_Disable(UINT32 id) {
  if (id >= 48) return;
  REG16(CLKC_MOD0 + 2 * (id / 16)) &= static_cast<UINT16>(~(1u << (id % 16)));
}
