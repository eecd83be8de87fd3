// STAND-IN, replaced by the platform-base work on the system managers (GUI event dispatcher,
// modem-side key parser). Delete this file when it merges.

#include "pending/sysmanagers.h"

#include "pending/pending.h"

void CGUIEventDispatcherMain::StartGUIDispatcher() {
  PendingLog("CGUIEventDispatcherMain::StartGUIDispatcher");
}

void CParsingEventQueueTask::TaskCreate() { PendingLog("CParsingEventQueueTask::TaskCreate"); }
