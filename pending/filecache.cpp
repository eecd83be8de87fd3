// STAND-IN, replaced by the cache for files kept on the modem side. Delete this file when it
// merges.

#include "base/task_entries.h"
#include "pending/pending.h"

PENDING_TASK_ENTRY(IPCFileTransfer)
