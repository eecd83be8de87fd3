// STAND-IN, replaced by the serial test shell work. Delete this file when it merges.

#include "pending/serial_shell.h"

#include "base/task_entries.h"
#include "pending/pending.h"

NU_HISR* gpUART0_R = nullptr;
BOOL gEnableDebug = FALSE;
NU_QUEUE* gpSER_QUE = nullptr;
BOOL gSerialDownloadOwnsPort = FALSE;

PENDING_TASK_ENTRY(SerialKeyServer_Task)
