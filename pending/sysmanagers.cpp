// STAND-IN, replaced by the platform-base work on the software watchdog and the self tests.
// Delete this file when it merges.

#include "base/task_entries.h"
#include "pending/pending.h"

// Neither is created at start-up; the table still names them.
PENDING_TASK_ENTRY(Policy_Task)
PENDING_TASK_ENTRY(WDT_Task)
