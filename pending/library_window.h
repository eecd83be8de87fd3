// STAND-IN, replaced by the album and players' library window for documents. Delete this file
// and library_window.cpp when it lands.

#pragma once

#include <string>
#include <vector>

#include "Apps/Common/inc/LibraryWnd.h"
#include "base/types.h"

struct _rsEvent;

// What the documents window does for the library's per-file options.
class MEbookLibraryHost {
 public:
  virtual void ProcessLibraryOptionCommand(UNSIGNED aCmdID, void* aData, INT32 aFileType, UINT32 aFileID,
                                           UINT32* aReturnValue) = 0;
  virtual ~MEbookLibraryHost() = default;
};

// The documents of the documents table as a list with a focus; it draws nothing. Keys: up and
// down move the focus, the centre key chooses, left closes.
class CLibraryWndEbook {
 public:
  struct Row {
    std::u16string name, path;
    UINT8 type;
    UINT32 id;
  };
  CLibraryWndEbook(MLibraryObserver* aObserver, MEbookLibraryHost* aHost) : mObserver(aObserver), mHost(aHost) {}

  void CreateLibraryWnd() { RefreshLibrary(TRUE); }
  void InitLibrary(INT32) { UnHideWindow(); }
  // Reads the rows again; the focus stays on its row number as far as the list reaches.
  void RefreshLibrary(BOOL aResetFocus);
  void HideWindow() { mHidden = true; }
  void UnHideWindow();
  bool IsHidden() const { return mHidden; }
  INT32 GrafixWndProc(_rsEvent* pEvent);
  void CommandProc(UNSIGNED, UNSIGNED, void*, UINT) {}

  void Select(size_t aRow);
  void Close();
  // The per-file options; the host's answer (1 done, 0 failed; the new state for lock and
  // visibility), or 0 for a row that does not exist.
  UINT32 Option(UNSIGNED aCmd, size_t aRow);

  const std::vector<Row>& Rows() const { return mRows; }
  size_t mFocus = 0;

 private:
  MLibraryObserver* mObserver;
  MEbookLibraryHost* mHost;
  std::vector<Row> mRows;
  bool mHidden = true;
};
