// STAND-IN, replaced by the players' library window, which owns the deletion flag and the
// tabbed library window itself. Delete this file when it lands.

#pragma once

#include "Apps/Common/inc/ILibrary.h"
#include "Apps/Common/inc/app_interface.h"
#include "base/types.h"

// Set to 1 by the players' library window after it deleted a row; the next left step down
// reads and clears it.
inline UINT8 mDelete = 0;

class MLibraryObserver;

// The players' tabbed library as the player sees it: a window that may take keys and
// commands, and the play queue behind ILibraryPMP. The stand-in never shows.
class CLibraryWndPMP : public ILibraryPMP {
 public:
  CLibraryWndPMP() = default;
  ~CLibraryWndPMP() override = default;

  virtual void CreateLibraryWnd(AppId) {}
  virtual void GetInitialPlaylist(bool) {}
  virtual void CommandProc(UNSIGNED, UNSIGNED, void*, UINT) {}
  // Keys the library takes while it shows or holds the focus.
  virtual INT32 GrafixWndProc(rsEvent*, INT32) { return 0; }
  virtual void RefreshLibrary(BOOL) {}
  virtual bool IsHidden() const { return true; }
  virtual void UnHideWindow(BOOL) {}
  virtual void HideWindow() {}
};
