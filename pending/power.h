// Stand-in for the power modes and the sleep manager of the board drivers (drivers/power):
// their plain-function entries and the panic's clock report. The work that builds them replaces
// this header and power.cpp; until then every call is recorded so that tests can see it.

#pragma once

#include <string>
#include <vector>

#include "base/types.h"

enum APP_MODE {
  POWER_Idle = 0, POWER_TAT = 1, POWER_PicSelView = 2, POWER_USB = 3, POWER_Prev = 4,
  POWER_VT = 5, POWER_Img_Dec = 6, POWER_GIF_Dec = 7, POWER_PNG_Dec = 8, POWER_MP3Dec = 9,
  POWER_MP3Dec_ARM_MORE = 10, POWER_MP3Dec_ARM_HIGH = 11, POWER_MP3Dec_ARMDSP_MORE = 12,
  POWER_MP3Dec_ARMDSP_HIGH = 13, POWER_MPEG4Dec = 15, POWER_MPEG4_ARM_MORE = 16,
  POWER_MPEG4_DSP_MORE = 17, POWER_MPEG4_ARMDSP_MORE = 18, POWER_MPEG4_ARMDSP_HIGH = 19,
  POWER_MPEG4Enc = 20, POWER_DVBH = 21, POWER_DB_UPDATE = 22, POWER_STREAM = 23,
  POWER_FULL = 24, NUM_POWER_MODE = 25,
};

void PowersetPowerModeState(APP_MODE mode, UINT8 on);
void SleepsetExceptionState(char* name, UINT8 on);
void DBG_SavePMInformation();

namespace pending {
// "power 23 on", "sleep SERIAL off", in call order.
std::vector<std::string>& power_calls();
}  // namespace pending
