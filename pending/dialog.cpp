// STAND-IN, replaced by the dialog manager work. Delete this file when it merges.

#include "pending/dialog.h"

#include "base/DBGUTL/debug.h"

std::vector<pending::ShownDialog>& pending::system_dialogs() {
  static std::vector<ShownDialog> dialogs;
  return dialogs;
}

void RequestSysDlg(UINT8 event, const UINT8* data, UINT32 size) {
  if (DBG_ON(KCOMMON)) sprintln("[DLG] system dialog %d would be shown", event);
  pending::system_dialogs().push_back(
      {event, data != nullptr ? std::vector<UINT8>(data, data + size) : std::vector<UINT8>{}});
}

bool DeleteSysDlg(UINT8 event) {
  auto& dialogs = pending::system_dialogs();
  for (auto it = dialogs.begin(); it != dialogs.end(); ++it) {
    if (it->event != event) continue;
    dialogs.erase(it);
    if (DBG_ON(KCOMMON)) sprintln("[DLG] system dialog %d removed", event);
    return true;
  }
  return false;
}
