// STAND-IN, replaced by the platform-base work on the system managers (GUI event dispatcher,
// modem-side key parser, self tests). Delete this file when it merges.

#include "pending/sysmanagers.h"

#include "base/task_entries.h"
#include "pending/pending.h"

void CGUIEventDispatcherMain::StartGUIDispatcher() {
  PendingLog("CGUIEventDispatcherMain::StartGUIDispatcher");
}

void CParsingEventQueueTask::TaskCreate() { PendingLog("CParsingEventQueueTask::TaskCreate"); }

// Not created at start-up; the table still names it.
PENDING_TASK_ENTRY(Policy_Task)
