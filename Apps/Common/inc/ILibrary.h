// The playlist interface a player walks its play queue through. The players' library window
// and the album's library window implement it; every operation has a default that says on the
// debug port that the library at hand does not define it, and answers 0, false or nothing.

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "base/types.h"

class CDetailWnd;
struct CPlayFileInfo;

class ILibrary {
 public:
  virtual ~ILibrary() = default;
};

class ILibraryPMP : public ILibrary {
 public:
  virtual void InitPlaylist();
  virtual void SetLastPlayedFile(UINT32 aFileID, UNICHAR* pCategory);
  virtual void SetLastPlayedFileInfo();
  virtual UINT16 GetCurrentFilePosition();
  virtual UINT16 GetCurrentListCount();
  virtual UINT32 GetCurrentFileID();
  virtual INT32 GetCurrentPlayListIndex();
  virtual const CPlayFileInfo* GetFileInfo();
  virtual UNICHAR* GetCurrentFile();
  virtual UNICHAR* GetCurrentFileforLockandDonotplay();
  virtual UNICHAR* GetCurrentPlaylistName();
  virtual UINT32 CurrentLibrary();
  virtual UNICHAR* GetNextFile(INT32 aRIndex, BOOL aNext);
  virtual UNICHAR* GetPreviousFile(INT32 aRIndex);
  virtual void SetShuffle(bool aShuffle);
  virtual void AddToFavourite();
  virtual void AddToOtherList();
  virtual void DoNotPlayCurrentFile(UINT32 aFID);
  virtual void RemoveCurrentFile();
  virtual void LockCurrentFile(bool bOpenedbyMain);
  virtual void ToggleBTVisibility(bool bOpenedbyMain);
  virtual void PopDetailWnd(CControlGrafixWnd* aGrafixWnd);
  virtual void ShowDetails(CControlGrafixWnd* aGrafixWnd);
  virtual void ShowDetailsFromExternal(CControlGrafixWnd* aGrafixWnd);
  virtual CDetailWnd* GetDetailWnd();
  virtual void InitLibrary(INT32 aInitialIndex);
  virtual void OpenPlaylist();
  virtual BOOL GetWindowVisibility();
  virtual UNICHAR* GetFilePath(INT32 aRIndex);
  virtual UINT8 GetFileType(INT32 aRIndex);
};
