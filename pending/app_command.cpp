// STAND-IN; see app_command.h.

#include "pending/app_command.h"

#include <algorithm>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/grafix_system.h"
#include "Apps/Common/inc/key_events.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"

// ---- Application interface additions ----

std::vector<pending::AppCommand>& pending::app_commands() {
  static std::vector<AppCommand> commands;
  return commands;
}

// {CMD_APP_EVENT, sub, data} to the manager's queue, waiting while it is full.
void StandIn_SendAppCommand(UINT8 aSub, const UINT8* aData, UINT32 aSize) {
  pending::app_commands().push_back({aSub, std::vector<UINT8>(aData, aData + aSize)});
  if (theAppMsgTask != nullptr && theAppMsgTask->GetAppQueue() != nullptr) {
    theAppMsgTask->SetCommand(CMD_APP_EVENT, aSub, aData, aSize, CMODE_SUSPEND);
  }
}
