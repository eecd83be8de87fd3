// STAND-IN: see detail_wnd.h.

#include "pending/detail_wnd.h"

void CDetailWnd::AddField(const std::u16string& aLabel, const std::u16string& aValue) {
  mFields.emplace_back(aLabel, aValue);
}

void CDetailWnd::Open() {
  mHidden = false;
  if (mObserver != nullptr) mObserver->HandleDetailWndEvent(EDetailWndOpened);
}

void CDetailWnd::Close() {
  if (mHidden) return;
  mHidden = true;
  if (mObserver != nullptr) mObserver->HandleDetailWndEvent(EDetailWndClosed);
}

INT32 CDetailWnd::GrafixWndProc(rsEvent*, INT32) {
  Close();
  return 0;
}
