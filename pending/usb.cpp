// STAND-IN, replaced by the USB connectivity work. Delete this file when it merges.

#include "pending/usb.h"

#include "base/task_entries.h"
#include "pending/pending.h"

NU_QUEUE UMS_MTP_Queue;

void pending::CreateUmsMtpQueue() { CreateRecordingQueue(&UMS_MTP_Queue, "UMSMTPQ", 64, 1); }

PENDING_TASK_ENTRY(UMSINT_task)

VOID ums_mtp_demo(UNSIGNED, VOID*) {
  pending::CreateUmsMtpQueue();
  PendingTaskForever("ums_mtp_demo");
}
