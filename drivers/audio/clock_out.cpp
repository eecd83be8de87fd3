#include "drivers/audio/clock_out.h"

#include "platform/dm340/bus.h"

void CLKC_setClockOutConfig(CLKC_CLKOUT_SOURCE source, UINT16 divide) {
  if (divide < 1) divide = 1;
  if (divide > 16) divide = 16;
  REG16(CLKC_OSEL) = static_cast<UINT16>((source & 3) | ((divide - 1) << 4));
}
