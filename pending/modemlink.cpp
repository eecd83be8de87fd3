// STAND-IN, replaced by the modem link and file service work. Delete this file when it
// merges.

#include "base/task_entries.h"
#include "pending/pending.h"

PENDING_TASK_ENTRY(MsgRouter_Task)
PENDING_TASK_ENTRY(EventManager_Task)
PENDING_TASK_ENTRY(NotifyEvent_Task)
PENDING_TASK_ENTRY(FileMgr_Task)
PENDING_TASK_ENTRY(IPCFileTransferSync)
PENDING_TASK_ENTRY(IPCFileTransfer)
