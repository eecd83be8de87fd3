// STAND-IN, replaced by the dialog manager work. Delete dialog.h and dialog.cpp when it merges.
//
// System dialogs as the application manager asks for them: the stand-in shows nothing; it
// keeps and logs each request and removal, so callers and tests see what would be on screen.

#pragma once

#include <vector>

#include "base/types.h"

// The system dialogs' events (sub of CMD_DIALOG_EVENT).
inline constexpr UINT8 SUB_CMD_CALL_OFFERING = 1;
inline constexpr UINT8 SUB_CMD_ALARM = 2;
inline constexpr UINT8 SUB_CMD_BATT_LOW = 3;
inline constexpr UINT8 SUB_CMD_FLIP_IT = 4;
inline constexpr UINT8 SUB_CMD_CALL_CONNECTED = 5;
inline constexpr UINT8 SUB_CMD_CALL_DISCONNECTED = 6;
inline constexpr UINT8 SUB_CMD_FORMAT = 8;

// The soft-key answers a dialog reports (CmdBarOpCode).
#include "Apps/Common/inc/command_bar.h"

void RequestSysDlg(UINT8 event, const UINT8* data, UINT32 size);
// Removes the system dialog of the event if one is up; true when one was.
bool DeleteSysDlg(UINT8 event);

namespace pending {
struct ShownDialog {
  UINT8 event;
  std::vector<UINT8> data;
};
// The system dialogs up now, oldest first.
std::vector<ShownDialog>& system_dialogs();
}  // namespace pending
