// The documents library's second-level list window.

#include "Apps/Common/inc/LibraryListWndEbook.h"

#include "Apps/Common/inc/LibraryWnd.h"
#include "UIFramework/inc/grafix_system.h"
#include "base/key_events.h"

namespace {
constexpr UINT16 kBackground = 32;
}  // namespace

CLibraryListWndEbook::CLibraryListWndEbook(CControlGrafixWnd* aParentWnd, MLibraryListWndObserver* aObserver)
    : CControlGrafixWnd(TRUE), mParentWnd(aParentWnd), mObserver(aObserver) {}

UINT8 CLibraryListWndEbook::CreateLibraryListWnd() {
  CreateWindow(mParentWnd, APPLICATION, u"LibraryListWndEbook", 0, 0, 320, 240, 0, 0);
  theWndSetUp.cBack = kBackground;
  theWndSetUp.cBackChangeFlag = TRUE;
  theWndSetUp.wTitle = u"LibraryListWndEbook";
  TK_Window_Setup(mWindow);
  CControlGrafixWnd::HideWindow();
  mIsHidden = true;
  return 0;
}

void CLibraryListWndEbook::ShowWindow() {
  if (!mIsHidden) return;
  MoveToFront();
  CControlGrafixWnd::UnHideWindow(true);
  mIsHidden = false;
  if (mObserver != nullptr) mObserver->HandleLibraryListWndEvent(ELibraryListWndOpend, -1, -1, nullptr, nullptr, -1);
}

// Hidden with the library: the library, which asked, hears nothing back.
void CLibraryListWndEbook::HideWindow() {
  if (mIsHidden) return;
  CControlGrafixWnd::HideWindow();
  mIsHidden = true;
}

INT32 CLibraryListWndEbook::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  if (pEvent->eventType == tkeyClick && pEvent->eventButtons == EKEYRIGHT) {
    if (!mIsHidden) {
      HideWindow();
      if (mObserver != nullptr) mObserver->HandleLibraryListWndEvent(ELibraryListWndBack, -1, -1, nullptr, nullptr, -1);
    }
    return 0;
  }
  CallControlProc(pEvent, aCommand);
  return 0;
}
