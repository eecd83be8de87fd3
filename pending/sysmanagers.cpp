// STAND-IN, replaced by the platform-base work on the system managers (modem-side key parser,
// software watchdog, self tests). Delete this file when it merges.

#include "pending/sysmanagers.h"

#include "base/task_entries.h"
#include "pending/pending.h"

void CParsingEventQueueTask::TaskCreate() { PendingLog("CParsingEventQueueTask::TaskCreate"); }

// Neither is created at start-up; the table still names them.
PENDING_TASK_ENTRY(Policy_Task)
PENDING_TASK_ENTRY(WDT_Task)
