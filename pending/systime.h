// STAND-IN, replaced by the platform-base work on the settings mirror and system time. Delete
// systime.h and systime.cpp when it merges.

#pragma once

#include <ctime>

class CSysTime {
 public:
  // The modem side's last time plus the seconds counted since; until it sends one, from 0.
  time_t getCurrentTime();
};
extern CSysTime TheSystemTime;
