// The application interface's own state: the path of the file the running application opened;
// and its requests to the application manager and the LCD control task.

#include "Apps/Common/inc/app_interface.h"
#include "UIFramework/inc/grafix_wnd.h"

#include <cstring>
#include <string>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "base/app_notices.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"
#include "base/panic.h"
#include "drivers/lcd/lcdc_task.h"

CAppInterface* theAppInterface = nullptr;

void CAppInterface::RequestSetLCDStatus(UINT32 status) {
  DBG_LINE(KGRAFIX, "[CAppInterface] RequestSetLCDStatus : LCD_Sts(%d)", status);
  // While the modem side has the display it drives the panel: requests from here wait for
  // its report that this processor is active again.
  if (theAppMsgTask == nullptr || theAppMsgTask->mLockStatus != 1 || status < LCD_ON || status > LCD_OFF) return;
  UNSIGNED code = status;
  const STATUS sent = NU_Send_To_Queue(LCDC_GetQueue(), &code, 1, NU_SUSPEND);
  ASSERT(sent == NU_SUCCESS);
}

void CAppInterface::SendMessage(UINT8 sub, const void* data, UINT16 size) {
  if (theAppMsgTask == nullptr || theAppMsgTask->GetAppQueue() == nullptr) return;
  theAppMsgTask->SetCommand(CMD_APP_EVENT, sub, data, size, CMODE_SUSPEND);
}

// ---- Dialogs ----

INT32 CAppInterface::RequestSysDlg(UINT16 aEvent, void* aData) {
  return gDialogManager != nullptr ? gDialogManager->RequestSysDlg(aEvent, aData) : 0;
}

INT32 CAppInterface::RegisterAppDlg(MDialogWndObserver* aObserver, DialogType aType, CmdBarType aBar,
                                    const UNICHAR* aText, INT32 aDisplayMs, INT32 aState) {
  return gDialogManager != nullptr
             ? gDialogManager->RegisterAppDlg(aObserver, aType, aBar, aText, aDisplayMs, aState)
             : 0;
}

void CAppInterface::RequestWaitingDlgDelete(INT32 aAppDlgId) {
  if (gDialogManager != nullptr) gDialogManager->WaitingDlgDelete(aAppDlgId);
}

void CAppInterface::RequestSysDlgDelete(INT32 aSysDlgId) {
  if (gDialogManager != nullptr) gDialogManager->WaitSysDlgDelete(aSysDlgId);
}

BOOL CAppInterface::GetDialogPopup() { return gDialogManager != nullptr && gDialogManager->GetSysDialogFlag(); }

BOOL CAppInterface::GetisOpendAppDlg(UINT16 aAppDlgId) {
  return gDialogManager != nullptr && gDialogManager->isOpendAPPDialog(aAppDlgId);
}

void CAppInterface::DeletedSysDig() {
  if (gDialogManager != nullptr) gDialogManager->DeletedSysDialogID();
}

void CAppInterface::DeleteAllAppDialog() {
  if (gDialogManager != nullptr) gDialogManager->DeleteAllAppDialog();
}

void CAppInterface::GrafixKeyLockLogout() { NU_Set_Events(&evGrafixDefaultEvent, 0, NU_OR); }

bool CAppInterface::SetOpenedFilePath(const UNICHAR* path) {
  std::memset(mOpenedFilePath, 0, sizeof mOpenedFilePath);
  if (path == nullptr) return false;
  UINT32 n = 0;
  while (n < kOpenedPathUnits && path[n] != 0) ++n;
  if (n == kOpenedPathUnits) {
    DBG_LINE(KERROR, "[CAppInterface] opened file path of %u units or more refused", kOpenedPathUnits);
    return false;
  }
  std::memcpy(mOpenedFilePath, path, n * sizeof(UNICHAR));
  // "NULL" (">NULL" in the album) is what a closing application leaves: no file to report.
  auto is = [&](const char* text) {
    UINT32 i = 0;
    while (text[i] != 0 && i < n && mOpenedFilePath[i] == static_cast<UNICHAR>(text[i])) ++i;
    return text[i] == 0 && i == n;
  };
  if (DBG_ON(KCOMMON) && !is("NULL") && !is(">NULL")) {
    std::string utf8(static_cast<size_t>(uni2utf8_strlen(mOpenedFilePath)) + 1, '\0');
    make_utf8_string(utf8.data(), mOpenedFilePath);
    sprintln("[CAppInterface] opened file path: %s", utf8.c_str());
  }
  return true;
}
