// STAND-IN, replaced by the platform-base work on the settings mirror and system time. Delete
// this file when it merges.

#include "pending/systime.h"

#include "base/init_order.h"
#include "platform/nucleus/nucleus.h"

CSysTime TheSystemTime INIT_ORDER(INIT_PRIO_SYSTEM_TIME);

time_t CSysTime::getCurrentTime() { return static_cast<time_t>(TMD_System_Clock / 1000); }
