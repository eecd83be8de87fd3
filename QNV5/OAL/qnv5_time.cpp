// The clock of the file system's time stamps: the runtime library's time, which this firmware
// answers from the system clock (the modem side's time plus the ticks since it was set).

#include "QNV5/OAL/qnv5_oal.h"
#include "Retargeting/retarget.h"

time_t qnv5_time(void*) { return Retargeting::time(nullptr); }

struct tm* qnv5_localtime(void) {
  const time_t now = qnv5_time(nullptr);
  return std::localtime(&now);
}

// Sub-second time is not kept: both fields are 0.
t_int32 qnv5_gettimeofday(struct timeval* pTime) {
  if (pTime != nullptr) {
    pTime->tv_sec = 0;
    pTime->tv_usec = 0;
  }
  return QNV5_OK;
}

void qnv5_get_time(t_uint16* pwDate, t_uint16* pwTime, t_uint8* pbHundredths) {
  const time_t now = qnv5_time(nullptr);
  struct tm calendar;
  localtime_r(&now, &calendar);
  qnv5_fat_time_of(&calendar, pwDate, pwTime);
  if (pbHundredths != nullptr) *pbHundredths = 0;
}
