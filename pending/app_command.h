// STAND-IN for the application interface's command to the manager, which the option window's
// jumps send: replaced by the application interface's own sender. It keeps each command for
// the tests and posts it to the manager's queue when the manager runs.

#pragma once

#include <vector>

#include "base/types.h"

// ---- Application interface additions ----
namespace pending {
// The application commands posted to the manager: {sub, payload}.
struct AppCommand {
  UINT8 sub;
  std::vector<UINT8> data;
};
std::vector<AppCommand>& app_commands();
}  // namespace pending
void StandIn_SendAppCommand(UINT8 aSub, const UINT8* aData, UINT32 aSize);
