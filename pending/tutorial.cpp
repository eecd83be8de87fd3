// STAND-IN; see tutorial.h.

#include "pending/tutorial.h"

#include "Apps/Common/inc/app_interface.h"
#include "pending/pending.h"
#include "pending/standin_apps.h"

void CTutorialMainWnd::AppInit_Tutorial(BOOL bActivate) {
  PendingLog("CTutorialMainWnd::AppInit_Tutorial");
  pending::StandInAppEntry(EAppTutorial, bActivate ? 1 : 0);
}
