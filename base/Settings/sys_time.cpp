// The wall clock. The phone keeps no time zone: the modem side sends local time and the
// runtime library's conversions treat every time as UTC, so local time and UTC are one here.
// The host's own zone must not creep in, hence the UTC forms of the conversions.

#include "base/Settings/sys_time.h"

#include "base/Retargeting/retarget.h"
#include "base/init_order.h"
#include "platform/nucleus/nucleus.h"

namespace {
struct tm g_broken_down;  // the runtime library's static record
}  // namespace

CSysTime TheSystemTime INIT_ORDER(INIT_PRIO_SYSTEM_TIME);

void CSysTime::setTime(struct tm* cp_time) {
  last_cp_time = timegm(cp_time);
  last_ap_tick = TMD_System_Clock;
}

void CSysTime::addSleep(UINT32 ms) { last_ap_tick -= ms; }

time_t CSysTime::getCurrentTime() {
  const UINT32 elapsed = static_cast<UINT32>(TMD_System_Clock - last_ap_tick);
  return last_cp_time + static_cast<time_t>(elapsed / 1000);
}

INT32 CSysTime::getChangedTimeInterval(time_t earlier) {
  return static_cast<INT32>(last_cp_time - earlier);
}

struct tm* CSysTime::getCurrentTM() {
  Retargeting::time(&ap_timer);
  pCurrent_tm = gmtime_r(&ap_timer, &g_broken_down);
  return pCurrent_tm;
}
