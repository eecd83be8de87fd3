// The application manager's queue and the states of the modem side's reports it keeps (see
// app_notices.h).

#include "base/app_notices.h"

NU_QUEUE AppComQueue;
INT32 gAlarmstatus = 0;
INT32 gCallStatus = 0;
INT32 gLockStatus = 0;
INT32 gProfileSet = 0;
