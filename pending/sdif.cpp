// STAND-IN, replaced by the SD host interface work. See sdif.h.

#include "pending/sdif.h"

#include "platform/dm340/bus.h"

namespace {
constexpr UINT32 kClkcMod0 = 0x00030898;
constexpr UINT32 kGates = 48;
}  // namespace

void CLKC_CLK_Enable(UINT32 id) {
  if (id >= kGates) return;
  REG16(kClkcMod0 + 2 * (id / 16)) |= static_cast<UINT16>(1u << (id % 16));
}

void CLKC_CLK_Disable(UINT32 id) {
  if (id >= kGates) return;
  REG16(kClkcMod0 + 2 * (id / 16)) &= static_cast<UINT16>(~(1u << (id % 16)));
}
