// The library windows' list boxes, filled through the list templates.

#include "Apps/Common/src/DataManagerLists.h"

#include "DBGUTL/debug.h"
#include "platform/nucleus/nucleus.h"

UINT16 gCheckvideoDBerrStatus = 0;
bool remove_fileID = false;

using namespace datamgr::lists;

void CDataManager::SetMusicDefaultList(CListBox* pListbox, const UNICHAR* pCategory, INT32 aSortType) {
  DefaultList(Music(), pListbox, pCategory, aSortType);
}

void CDataManager::SetMovieDefaultList(CListBox* pListbox, const UNICHAR* pCategory, INT32 aSortType) {
  DefaultList(Video(), pListbox, pCategory, aSortType);
}

void CDataManager::MusicListBy(CListBox* pListbox, INT32 aListboxOption, INT32 alistby, UINT32 aTabIndex,
                               const UNICHAR*, const UNICHAR* aSubTitle) {
  const UNSIGNED start = NU_Retrieve_Clock();
  ListBy(Music(), pListbox, aListboxOption, alistby, aTabIndex, aSubTitle);
  DBG_LINE(0x200000, "[Datamanager]Music List by --- wating = %d ms...", static_cast<int>(NU_Retrieve_Clock() - start));
}

void CDataManager::VideoListBy(CListBox* pListbox, INT32 aListboxOption, INT32 alistby, UINT32 aTabIndex,
                               const UNICHAR*, const UNICHAR* aSubTitle) {
  ListBy(Video(), pListbox, aListboxOption, alistby, aTabIndex, aSubTitle);
}

BOOL CDataManager::OpenSelectList(CListBox* pListbox, INT32 aListboxOption, UINT32 aTabIndex, INT32 alistby,
                                  INT32 aSelectOpt, const UNICHAR* aText) {
  return SelectList(Music(), pListbox, aListboxOption, aTabIndex, alistby, aSelectOpt, aText);
}

BOOL CDataManager::OpenSelectListV(CListBox* pListbox, INT32 aListboxOption, UINT32 aTabIndex, INT32 alistby,
                                   INT32 aSelectOpt, const UNICHAR* aText) {
  return SelectList(Video(), pListbox, aListboxOption, aTabIndex, alistby, aSelectOpt, aText);
}

BOOL CDataManager::OpenSelectListDocument(CListBox* pListbox, INT32 aListboxOption, INT32 aSelectOpt) {
  return SelectDocuments(pListbox, aListboxOption, aSelectOpt);
}
