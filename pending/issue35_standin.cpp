// STAND-IN; see issue35_standin.h.

#include "pending/issue35_standin.h"

#include <algorithm>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/grafix_system.h"
#include "Apps/Common/inc/key_events.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"

// ---- List box ----

UINT32 CListBox::AddItem(const UNICHAR* aText, INT32 aCmd, UINT32 aId) {
  mRows.push_back({aText, aCmd, aId, false});
  return static_cast<UINT32>(mRows.size() - 1);
}

UNICHAR* CListBox::GetCurrentItemText() {
  if (mCurrent < 0 || mCurrent >= static_cast<INT32>(mRows.size())) return nullptr;
  return mRows[mCurrent].text.data();
}

bool CListBox::IsItemChecked(UINT32 aIndex) const {
  return aIndex < mRows.size() && mRows[aIndex].checked;
}

void CListBox::SelectItemFront(UINT32 aIndex, bool aSelect) {
  if (aIndex < mRows.size()) mRows[aIndex].checked = aSelect;
}

BOOL CListBox::ToggleCurrentItemSelectionFront() {
  if (mCurrent < 0 || mCurrent >= static_cast<INT32>(mRows.size())) return FALSE;
  mRows[mCurrent].checked = !mRows[mCurrent].checked;
  return TRUE;
}

KeyEventConsumed CListBox::ControlProc(rsEvent* aEvent, INT32, INT32) {
  if (mRows.empty()) return EKeyNotConsumed;
  Row& row = mRows[mCurrent];
  if (aEvent->eventType == tkeyClick && aEvent->eventButtons == EKEYCENTER) {
    if (mObserver != nullptr)
      mObserver->ListBoxKeyClicked(EListBoxItemSelected, mCurrent, -1, row.text.data(), nullptr,
                                   row.cmd, row.id);
    return EKeyConsumed;
  }
  if (aEvent->eventType == tkeySweep) {
    const INT32 step = aEvent->eventUser[1] == ESWEEPUP2DOWN ? 1
                       : aEvent->eventUser[1] == ESWEEPDOWN2UP ? -1 : 0;
    const INT32 next = mCurrent + step;
    if (step == 0 || next < 0 || next >= static_cast<INT32>(mRows.size())) return EKeyConsumed;
    mCurrent = next;
    if (mObserver != nullptr)
      mObserver->ListBoxKeyClicked(EListBoxFocusChanged, mCurrent, -1,
                                   mRows[mCurrent].text.data(), nullptr, mRows[mCurrent].cmd,
                                   mRows[mCurrent].id);
    return EKeyConsumed;
  }
  return EKeyNotConsumed;
}

// ---- Application interface additions ----

std::vector<pending::AppCommand>& pending::app_commands() {
  static std::vector<AppCommand> commands;
  return commands;
}

BOOL StandIn_IsLowBattery() {
  return gTAConnStatus != 1 && gBatteryLevel <= 0 &&
         !(gExtBattConnStatus != 0 && gExtBatteryLevel > 0);
}

// {CMD_APP_EVENT, sub, data} to the manager's queue, waiting while it is full.
void StandIn_SendAppCommand(UINT8 aSub, const UINT8* aData, UINT32 aSize) {
  pending::app_commands().push_back({aSub, std::vector<UINT8>(aData, aData + aSize)});
  if (theAppMsgTask != nullptr && theAppMsgTask->GetAppQueue() != nullptr) {
    theAppMsgTask->SetCommand(CMD_APP_EVENT, aSub, aData, aSize, CMODE_SUSPEND);
  }
}
INT32 gTflashIStatus = 0;
