// STAND-IN; see issue39_standin.h.

#include "pending/issue39_standin.h"

#include "Apps/Common/inc/key_events.h"
#include "pending/dialog.h"
#include "pending/pending.h"

BOOL gAccess_Tutorial = FALSE;

void sendEndUsbMsgToUsb() { PendingLog("sendEndUsbMsgToUsb"); }

namespace {
INT32 next_dialog_id = 1;
}

std::vector<pending::AppDialog>& pending::app_dialogs() {
  static std::vector<AppDialog> dialogs;
  return dialogs;
}

INT32 pending::RegisterAppDialog(MDialogWndObserver* observer, DialogType type, CmdBarType bar,
                                 const UNICHAR* text, INT32 displayMs) {
  AppDialog d{next_dialog_id++, observer, type, bar, text != nullptr ? text : u"", displayMs};
  app_dialogs().push_back(d);
  ++gAppDlgOpencnt;
  PendingLog("RegisterAppDlg");
  return d.id;
}

void pending::DeleteAppDialog(INT32 id) {
  auto& all = app_dialogs();
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (it->id == id) {
      all.erase(it);
      if (gAppDlgOpencnt > 0) --gAppDlgOpencnt;
      return;
    }
  }
}

void pending::DeleteAllAppDialogs() {
  app_dialogs().clear();
  gAppDlgOpencnt = 0;
}

INT32 pending::RequestSystemDialog(UINT8 event, const UNICHAR* text) {
  std::vector<UINT8> bytes;
  for (const UNICHAR* c = text; c != nullptr && *c != 0; ++c) {
    bytes.push_back(static_cast<UINT8>(*c & 0xFF));
    bytes.push_back(static_cast<UINT8>(*c >> 8));
  }
  RequestSysDlg(event, bytes.data(), static_cast<UINT32>(bytes.size()));
  gSysDlgOpened = 1;
  return event;
}

bool pending::SystemDialogOpen(UINT8 event) {
  for (const ShownDialog& d : system_dialogs()) {
    if (d.event == event) return true;
  }
  return false;
}

void pending::DeleteSystemDialog(INT32 id) {
  DeleteSysDlg(static_cast<UINT8>(id));
  gSysDlgOpened = system_dialogs().empty() ? 0 : 1;
}

INT32 CNumberControl::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32) {
  if (pEvent->eventType != tkeyClick) return 0;
  const INT16 key = pEvent->eventButtons;
  if (key >= EKEYCP1 && key <= EKEYCP1 + 8) {
    mDigits.push_back(static_cast<char>('1' + (key - EKEYCP1)));
    return 0;
  }
  if (key == EKEYCP0) {
    mDigits.push_back('0');
    return 0;
  }
  static const struct {
    INT16 key;
    NumCtrlEvent event;
  } kClosing[] = {{4, CenterKeyClosed}, {1, LeftKeyClosed}, {7, RightKeyClosed},
                  {5, DownKeyClosed}};
  for (const auto& c : kClosing) {
    if (key == c.key) {
      std::string value = mDigits;
      mObserver->NumberControlEvent(value.data(), c.event);
      return 0;
    }
  }
  return 0;
}
