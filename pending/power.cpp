// Stand-in: power modes and sleep exceptions are only recorded, and a panic record has no clock
// report. Replaced by the power modes and the sleep handshake (drivers/power).

#include "pending/power.h"

namespace pending {
std::vector<std::string>& power_calls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace pending

void PowersetPowerModeState(APP_MODE mode, UINT8 on) {
  pending::power_calls().push_back("power " + std::to_string(mode) + (on ? " on" : " off"));
}

void SleepsetExceptionState(char* name, UINT8 on) {
  pending::power_calls().push_back(std::string("sleep ") + name + (on ? " on" : " off"));
}

void DBG_SavePMInformation() {}
