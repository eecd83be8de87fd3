// The application window base. The operations that carry the indicator bar (creating, showing
// and hiding the window, attaching and detaching the bar) are with the bar, in
// Apps/Common/src/Controls/indicator.cpp; closing the window and the command procedure reach
// it through the calls the start-up installs.

#include "UIFramework/inc/control_grafix_wnd.h"

#include "base/DBGUTL/debug.h"

namespace {
// Ids below are the toolkit's and the windows' fixed ones; a window's own controls count up
// from here.
constexpr UINT32 kFirstUserControlID = 280;

// The indicator bar's calls: the start-up installs them before any application can attach a
// bar.
IndicatorBarCalls g_indicatorBar{};
}  // namespace

void WindowFramework_InstallIndicatorBar(const IndicatorBarCalls& calls) { g_indicatorBar = calls; }

CControlGrafixWnd::CControlGrafixWnd(BOOL aSysIndicatorAutoAttach)
    : mUserControlID(kFirstUserControlID), mSysIndicatorAutoAttach(aSysIndicatorAutoAttach) {}

CControlGrafixWnd::~CControlGrafixWnd() {
  DBG_LINE(KGRAFIX, "[ControlGrafixWnd] ControlGrafixWnd object now deleted.");
  DeRegisterAllControls();
  CloseWindow(TRUE);
}

// A bar subscribed through an agent leaves with that agent.
void CControlGrafixWnd::CloseWindow(BOOL bUpdateBg) {
  if (mSysIndicator != nullptr && g_indicatorBar.detach != nullptr)
    g_indicatorBar.detach(this, mSea);
  CGrafixWnd::CloseWindow(bUpdateBg);
}

// Timer events go to their timers; a modem-side message to the bar.
void CControlGrafixWnd::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData,
                                    UINT aSize) {
  MCommandProcA::CommandProc(aMainCmd, aSubCmd, aData, aSize);
  if (mWindow != nullptr && mSysIndicator != nullptr && g_indicatorBar.command != nullptr)
    g_indicatorBar.command(mSysIndicator, aMainCmd, aSubCmd, aData, aSize);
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
