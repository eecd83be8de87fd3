// STAND-IN for the pieces the small controls call while their own work is not merged:
// - the application interface's low-battery test and command to the manager: replaced by the
//   application manager work.
// Each keeps only what the controls call; delete each part when its real class merges.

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
// The battery is too low for an application to start.
BOOL StandIn_IsLowBattery();
void StandIn_SendAppCommand(UINT8 aSub, const UINT8* aData, UINT32 aSize);
