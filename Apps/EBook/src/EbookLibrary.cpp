// The documents window's library window, made once and shown again between uses.

#include "Apps/EBook/inc/EbookLibrary.h"

#include "Apps/EBook/inc/EbookWnd.h"
#include "base/base/panic.h"

CEbookLibrary::CEbookLibrary(CControlGrafixWnd* aParentWnd, MLibraryObserver* aEbookWndObserver, CEbookWnd* aEbookWnd)
    : mParentWnd(aParentWnd), mEbookWndObserver(aEbookWndObserver), mEbookWnd(aEbookWnd) {
  mLibraryWnd = new CLibraryWndEbook(aParentWnd, aEbookWndObserver, aEbookWnd, nullptr);
}

CEbookLibrary::~CEbookLibrary() { delete mLibraryWnd; }

void CEbookLibrary::OpenTLibraryWnd() {
  if (mLibraryWnd == nullptr) mLibraryWnd = new CLibraryWndEbook(mParentWnd, mEbookWndObserver, mEbookWnd, nullptr);
  ASSERT(mLibraryWnd != nullptr);
  // The window and its tab are made once; a second opening shows them again.
  if (mOpened) {
    UnHideWindow();
    return;
  }
  mOpened = true;
  mLibraryWnd->CreateLibraryWnd(EAppEbookViewer);
  mLibraryWnd->InitLibrary(0);
}

void CEbookLibrary::HideWindow() {
  if (mLibraryWnd != nullptr) mLibraryWnd->HideWindow();
  // The keys come back to the documents window.
  if (mParentWnd != nullptr && mParentWnd->GetWindowHandle() != nullptr) TK_Set_Focus(mParentWnd->GetWindowHandle());
}

void CEbookLibrary::UnHideWindow() {
  if (mLibraryWnd == nullptr) return;
  mLibraryWnd->RefreshLibrary(FALSE);
  mLibraryWnd->UnHideWindow(TRUE);
  // The list was read while hidden: it is drawn now that it shows.
  mLibraryWnd->DrawLibraryWnd();
}

INT32 CEbookLibrary::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  return mLibraryWnd != nullptr ? mLibraryWnd->GrafixWndProc(aWnd, pEvent, aCommand) : 0;
}

void CEbookLibrary::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (mLibraryWnd != nullptr) mLibraryWnd->CommandProc(aMainCmd, aSubCmd, aData, aSize);
}
