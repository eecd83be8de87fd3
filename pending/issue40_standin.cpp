// STAND-IN popup, spin and tab strip of the settings pages; see issue40_standin.h.

#include "pending/issue40_standin.h"

#include "Apps/AppMgr/inc/menu_overlay.h"
#include "Apps/Common/inc/key_events.h"

namespace {
constexpr INT32 kPopupX = 5;
constexpr INT32 kPopupY = 37;
constexpr INT32 kPopupWidth = 310;
constexpr INT32 kPopupHeight = 166;
}  // namespace

BOOL CSpinControl::Up() {
  if (mCurrentValue >= 5) return FALSE;
  ++mCurrentValue;
  return TRUE;
}

BOOL CSpinControl::Down() {
  if (mCurrentValue <= 1) return FALSE;
  --mCurrentValue;
  return TRUE;
}

CPopupWnd::CPopupWnd(CControlGrafixWnd* aParentWnd, MPopupWndObserver* aObserver)
    : CControlGrafixWnd(FALSE), mParentWnd(aParentWnd), mObserver(aObserver) {}

CPopupWnd::~CPopupWnd() = default;

void CPopupWnd::CreatePopupWnd(bool /*aDrawBGFlag*/, const UNICHAR* aTitleText, UINT32 /*aCmdBarType*/) {
  mHasTitle = aTitleText != nullptr;
  _TatMenuOverayStart();
  CreateWindow(mParentWnd, APPLICATION, u"Popup wnd", kPopupX, kPopupY, kPopupWidth, kPopupHeight, 0, 0);
}

void CPopupWnd::InitPopupWnd(CListBox* aListBox, CSpinControl* aSpinControl, bool /*isCheckPopupWnd*/) {
  mListBox = aListBox;
  mSpinControl = aSpinControl;
  theWndSetUp.removeAttrib = HIDEATTR;
  TK_Window_Setup(mWindow);
  MoveToFront();
  TK_Set_Focus(mWindow);
  PaintWindow();
  if (mListBox != nullptr) mListBox->DrawListBox(true);
  ShowWindow(nullptr);
  mIsHidden = false;
  _TatMenuOverayRefresh();
}

void CPopupWnd::HideWindow() {
  if (mIsHidden) return;
  mIsHidden = true;
  CControlGrafixWnd::HideWindow();
  MenuOverayStopOrMenuOverayRefresh();
  if (mParentWnd != nullptr && mParentWnd->GetWindowHandle() != nullptr) TK_Set_Focus(mParentWnd->GetWindowHandle());
}

void CPopupWnd::Close(PopupWndEvent aEvent, INT32 aIndex) {
  HideWindow();
  if (mObserver != nullptr) mObserver->HandlePopupWndEvent(aEvent, aIndex, nullptr);
}

INT32 CPopupWnd::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (mIsHidden || pEvent == nullptr) return EKeyConsumed;
  if (pEvent->eventType == tkeyClick && (pEvent->eventButtons == EKEYRIGHT || pEvent->eventButtons == EKEYCPSTAR)) {
    Close(EPopupCancelAndClosed, -1);
  } else if (mSpinControl != nullptr && pEvent->eventType == tkeyClick) {
    if (pEvent->eventButtons == EKEYCENTER) Close(EPopupSavedAndClosed, static_cast<INT32>(mSpinControl->GetCurrentValue()));
    if (pEvent->eventButtons == EKEYUP) mSpinControl->Up();
    if (pEvent->eventButtons == EKEYDOWN) mSpinControl->Down();
  } else if (mListBox != nullptr) {
    mListBox->ControlProc(pEvent, aCommand, 0);
  }
  return EKeyConsumed;
}

void CPopupWnd::ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32, UNICHAR*, UNICHAR*, INT32,
                                  UINT32) {
  if (aEvent == EListBoxItemSelected) Close(EPopupSavedAndClosed, aParentIndex);
}

void CTabControl::DrawControl() {}
