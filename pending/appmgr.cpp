// STAND-IN, replaced by the application manager and main menu work. Delete this file when it
// merges.

#include "pending/appmgr.h"

#include "base/task_entries.h"
#include "pending/pending.h"

INT32 gAlarmstatus = 0;

void Application_Initialize_MainMenu(void*) { PendingLog("Application_Initialize_MainMenu"); }

namespace {
AppId gCurrentApp = EAppNone;
}  // namespace

AppId CAppInterface::GetCurrentApp() { return gCurrentApp; }

void pending::SetCurrentApp(AppId app) { gCurrentApp = app; }

NU_QUEUE AppComQueue;

void pending::CreateAppComQueue() { CreateRecordingQueue(&AppComQueue, "AppComQ", 64, 2); }

PENDING_TASK_ENTRY(Tat_Task)
