// The application window base. The operations that carry the indicator bar (creating,
// closing, showing and hiding the window, and the command procedure's hand-off of modem-side
// messages) are with the bar, in Controls/indicator.cpp.

#include "UIFramework/inc/control_grafix_wnd.h"

#include "base/DBGUTL/debug.h"

namespace {
// Ids below are the toolkit's and the windows' fixed ones; a window's own controls count up
// from here.
constexpr UINT32 kFirstUserControlID = 280;
}  // namespace

CControlGrafixWnd::CControlGrafixWnd(BOOL aSysIndicatorAutoAttach)
    : mUserControlID(kFirstUserControlID), mSysIndicatorAutoAttach(aSysIndicatorAutoAttach) {}

CControlGrafixWnd::~CControlGrafixWnd() {
  DBG_LINE(KGRAFIX, "[ControlGrafixWnd] ControlGrafixWnd object now deleted.");
  DeRegisterAllControls();
  CloseWindow(TRUE);
}

INT32 CControlGrafixWnd::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (CallControlProc(pEvent, aCommand) == EKeyConsumed) return 0;
  return CGrafixWnd::GrafixWndProc(aWnd, pEvent, aCommand);
}

KeyEventConsumed CControlGrafixWnd::CallControlProc(rsEvent* pEvent, INT32 aCommand) {
  CNode* node = mControlManager.GetFirstNode();
  if (node == nullptr) return EKeyNotConsumed;
  KeyEventConsumed result = EKeyNotConsumed;
  do {
    result = static_cast<MControlProc*>(node->mInstance)->ControlProc(pEvent, aCommand, 0);
  } while (result != EKeyConsumed && mControlManager.GetNextNode(node));
  return result;
}

UINT32 CControlGrafixWnd::GetCTLID(BOOL aNew) {
  if (!aNew) return mUserControlID;
  ++mUserControlID;
  // Controls made with fixed ids (the toolkit's own, a window's title) must not be shadowed.
  while (mWindow != nullptr && TK_Find_Control(mWindow, static_cast<INT32>(mUserControlID))) {
    DBG_LINE(KGRAFIX,
             "[ControlGrafixWnd] Control ID was duplicated. IT's incremented by one: [Dup ID: %d]",
             mUserControlID);
    ++mUserControlID;
  }
  return mUserControlID;
}

void CControlGrafixWnd::RegisterControl(INT32 aID, MControlProc* aControl) {
  mControlManager.AddNode(new CNode(aID, aControl));
}

void CControlGrafixWnd::DeRegisterControl(INT32 aID) { mControlManager.DeleteNode(aID); }

void CControlGrafixWnd::DeRegisterAllControls() { mControlManager.DeleteAllNode(); }

MControlProc* CControlGrafixWnd::GetControl(INT32 aID) {
  CNode* node = mControlManager.SearchNode(aID);
  return node != nullptr ? static_cast<MControlProc*>(node->mInstance) : nullptr;
}
