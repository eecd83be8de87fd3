// The defaults of the playlist interface: a library that lacks an operation says so and
// answers as if it had nothing.

#include "Apps/Common/inc/ILibrary.h"

#include "Apps/Common/inc/PMPDefs.h"
#include "base/DBGUTL/debug.h"

namespace {
UNICHAR gNoPath[1] = {0};

void Undefined(const char* name) {
  DBG_LINE(kPMPLogBit, "[ILibrary] Library interface, %s was not defined.", name);
}
}  // namespace

void ILibraryPMP::InitPlaylist() { Undefined("InitPlaylist"); }
void ILibraryPMP::SetLastPlayedFile(UINT32, UNICHAR*) { Undefined("SetLastPlayedFile"); }
void ILibraryPMP::SetLastPlayedFileInfo() { Undefined("SetLastPlayedFileInfo"); }
UINT16 ILibraryPMP::GetCurrentFilePosition() {
  Undefined("GetCurrentFilePosition");
  return 0;
}
UINT16 ILibraryPMP::GetCurrentListCount() {
  Undefined("GetCurrentListCount");
  return 0;
}
UINT32 ILibraryPMP::GetCurrentFileID() {
  Undefined("GetCurrentFileID");
  return 0;
}
INT32 ILibraryPMP::GetCurrentPlayListIndex() {
  Undefined("GetCurrentPlayListIndex");
  return 0;
}
const CPlayFileInfo* ILibraryPMP::GetFileInfo() {
  Undefined("GetFileInfo");
  return nullptr;
}
UNICHAR* ILibraryPMP::GetCurrentFile() {
  Undefined("GetCurrentFile");
  return nullptr;
}
UNICHAR* ILibraryPMP::GetCurrentFileforLockandDonotplay() {
  Undefined("GetCurrentFile(LOCK and Do Not Play)");
  return nullptr;
}
UNICHAR* ILibraryPMP::GetCurrentPlaylistName() {
  Undefined("GetCurrentPlaylistName");
  return nullptr;
}
UINT32 ILibraryPMP::CurrentLibrary() {
  Undefined("CurrentLibrary");
  return 0;
}
UNICHAR* ILibraryPMP::GetNextFile(INT32, BOOL) {
  Undefined("GetNextFile");
  return nullptr;
}
UNICHAR* ILibraryPMP::GetPreviousFile(INT32) {
  Undefined("GetPreviousFile");
  return nullptr;
}
void ILibraryPMP::SetShuffle(bool) { Undefined("SetShuffle"); }
void ILibraryPMP::AddToFavourite() { Undefined("AddToFavourite"); }
void ILibraryPMP::AddToOtherList() { Undefined("AddToOtherList"); }
void ILibraryPMP::DoNotPlayCurrentFile(UINT32) { Undefined("DoNotPlayCurrentFile"); }
void ILibraryPMP::RemoveCurrentFile() { Undefined("RemoveCurrentFile"); }
void ILibraryPMP::LockCurrentFile(bool) { Undefined("LockCurrentFile"); }
void ILibraryPMP::ToggleBTVisibility(bool) { Undefined("ToggleBTVisibility"); }
void ILibraryPMP::PopDetailWnd(CControlGrafixWnd*) { Undefined("PopDetailWnd"); }
void ILibraryPMP::ShowDetails(CControlGrafixWnd*) { Undefined("ShowDetails"); }
void ILibraryPMP::ShowDetailsFromExternal(CControlGrafixWnd*) {
  Undefined("ShowDetailsFromExternal");
}
CDetailWnd* ILibraryPMP::GetDetailWnd() {
  Undefined("GetDetailWnd");
  return nullptr;
}
void ILibraryPMP::InitLibrary(INT32) { Undefined("InitLibrary"); }
void ILibraryPMP::OpenPlaylist() { Undefined("OpenPlaylist"); }
BOOL ILibraryPMP::GetWindowVisibility() {
  Undefined("GetWindowVisibility");
  return FALSE;
}
UNICHAR* ILibraryPMP::GetFilePath(INT32) {
  Undefined("GetFilePath");
  return gNoPath;
}
UINT8 ILibraryPMP::GetFileType(INT32) {
  Undefined("GetFileType");
  return 2;
}
