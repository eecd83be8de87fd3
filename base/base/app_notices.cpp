// The application manager's queue and the alarm flag (see app_notices.h).

#include "base/app_notices.h"

NU_QUEUE AppComQueue;
INT32 gAlarmstatus = 0;
