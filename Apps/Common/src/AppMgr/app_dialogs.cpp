// The application interface's dialog calls, handed to the dialog manager.

#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "base/DBGUTL/debug.h"

INT32 CAppInterface::mTargetToPlayFile = 0;

INT32 CAppInterface::RegisterAppDlg(MDialogWndObserver* aObserver, DialogType aType,
                                    CmdBarType aBar, const UNICHAR* aText, INT32 aDisplayTime) {
  if (gDialogManager == nullptr) {
    DBG_LINE(KGRAFIX, "[AppInterface] no dialog manager: dialog not opened");
    return -1;
  }
  return gDialogManager->RegisterAppDlg(aObserver, aType, aBar, aText, aDisplayTime, 0);
}

void CAppInterface::RequestWaitingDlgDelete(INT32 aAppDlgId) {
  if (gDialogManager != nullptr && aAppDlgId > 0) gDialogManager->WaitingDlgDelete(aAppDlgId);
}

INT32 CAppInterface::RequestSysDlg(UINT16 aEvent, void* aData) {
  if (gDialogManager == nullptr) {
    DBG_LINE(KGRAFIX, "[AppInterface] no dialog manager: system dialog %d not opened", aEvent);
    return -1;
  }
  return gDialogManager->RequestSysDlg(aEvent, aData);
}

void CAppInterface::RequestWaitingSysDlgDelete(INT32 aSysDlgId) {
  if (gDialogManager != nullptr && aSysDlgId > 0) gDialogManager->WaitSysDlgDelete(aSysDlgId);
}
