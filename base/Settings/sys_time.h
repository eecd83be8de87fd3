// The wall clock: the date and time the modem side sent last, plus the kernel ticks counted
// since and the time the chip slept meanwhile (the tick stops while it sleeps). Every time stamp of the system (file times, the database's play information, the
// documents kit's clock) comes from here through the runtime library's time().

#pragma once

#include <ctime>

#include "base/types.h"

class CSysTime {
 public:
  // The modem link calls it whenever the modem side sends the time.
  void setTime(struct tm* cp_time);
  // The power-down calls it after each wake-up with how long the chip slept.
  void addSleep(UINT32 ms);
  // Whole seconds: the modem side's time plus the milliseconds since it came.
  time_t getCurrentTime();
  // How far the modem side's last time lies after `earlier`.
  INT32 getChangedTimeInterval(time_t earlier);
  // The current time broken down; the record is overwritten by the next call.
  struct tm* getCurrentTM();

  time_t ap_timer = 0;      // the time of the last getCurrentTM
  time_t last_cp_time = 0;  // the modem side's last time, in seconds
  UINT32 last_ap_tick = 0;  // the kernel clock when it came, moved back by every sleep since
  struct tm* pCurrent_tm = nullptr;
};

extern CSysTime TheSystemTime;
