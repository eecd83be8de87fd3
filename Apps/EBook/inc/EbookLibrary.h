// The documents window's hold on its library window: it makes the window, shows and hides it,
// refreshes it each time it comes back and hands it the keys and commands meant for it.

#pragma once

#include "Apps/Common/inc/LibraryWndEbook.h"
#include "base/types.h"

class CEbookWnd;

class CEbookLibrary {
 public:
  CEbookLibrary(CControlGrafixWnd* aParentWnd, MLibraryObserver* aEbookWndObserver, CEbookWnd* aEbookWnd);
  virtual ~CEbookLibrary();
  CEbookLibrary(const CEbookLibrary&) = delete;
  CEbookLibrary& operator=(const CEbookLibrary&) = delete;

  // The first showing: the window and its list are made.
  void OpenTLibraryWnd();
  void HideWindow();
  // Later showings: the list is read again first.
  void UnHideWindow();
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);
  bool IsHidden() const { return mLibraryWnd == nullptr || mLibraryWnd->IsHidden(); }

  CControlGrafixWnd* mParentWnd;
  MLibraryObserver* mEbookWndObserver;
  CEbookWnd* mEbookWnd;
  CLibraryWndEbook* mLibraryWnd = nullptr;
  bool mOpened = false;
};
