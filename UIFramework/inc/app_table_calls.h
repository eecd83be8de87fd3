// The application table the command procedures and the modem-link agents keep up to date: each
// application's command queue and the current application. The table is the applications'
// (CAppInterface in Apps/Common/inc/app_interface.h), above this framework, so the start-up
// installs its setters (Startup/install_hooks.cpp) before the first window starts; until then
// nothing is recorded.

#pragma once

#include "base/types.h"

class CQueue;

struct AppTableCalls {
  void (*setAppMsgQueue)(UINT8 appId, CQueue* queue);
  void (*setCurrentApp)(UINT8 appId);
};
void WindowFramework_InstallAppTable(const AppTableCalls& calls);
const AppTableCalls& WindowFramework_AppTable();
