// STAND-IN, replaced by the USB connectivity work. Delete this file when it merges.

#include "base/task_entries.h"
#include "pending/pending.h"

PENDING_TASK_ENTRY(UMSINT_task)
PENDING_TASK_ENTRY(ums_mtp_demo)
