// The documents library's second-level list window: a full-screen window over the documents
// window, owned by the documents library. While it shows, the library hands it every key; when
// the library hides, it hides too.

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "base/types.h"

class MLibraryListWndObserver;

class CLibraryListWndEbook : public CControlGrafixWnd {
 public:
  CLibraryListWndEbook(CControlGrafixWnd* aParentWnd, MLibraryListWndObserver* aObserver);
  ~CLibraryListWndEbook() override = default;
  CLibraryListWndEbook(const CLibraryListWndEbook&) = delete;
  CLibraryListWndEbook& operator=(const CLibraryListWndEbook&) = delete;

  // Makes the window over the parent, hidden.
  UINT8 CreateLibraryListWnd();
  void ShowWindow();
  void HideWindow();
  bool IsHidden() const { return mIsHidden; }

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;

 private:
  CControlGrafixWnd* mParentWnd;
  MLibraryListWndObserver* mObserver;
  bool mIsHidden = true;
};
