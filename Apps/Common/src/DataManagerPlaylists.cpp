// Playlists, the two built-in lists, the per-file flags, and the deletion of a media file with
// its row: mostly single calls of the library's tables.

#include <string>
#include <vector>

#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/GFunctions.h"
#include "Apps/Common/src/DataManagerRows.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "FSDB/MediaDB/VideoDBMgr.h"
#include "DBGUTL/debug.h"

namespace {

using datamgr::S;
using datamgr::U;

void LoadNames(PlaylistDB& table, CPlayList* list, int* pSize) {
  list->clear();
  FSDB_ResultSet* rs = nullptr;
  if (table.GetPlaylist(&rs) != 0) {
    if (rs != nullptr) FSDB_CloseResultSet(&rs);
    return;
  }
  while (FSDB_Next(rs) == FSDB_ROW) {
    tagListInfo info{};
    Put(info.list, MAX_NAME_SIZE, Cell(rs, 0));
    list->push_back(info);
  }
  FSDB_CloseResultSet(&rs);
  *pSize = static_cast<int>(list->size());
}

// The history a built-in list shows: its last-played times or its play counts.
UINT8 HistoryOf(INT32 listId) {
  return listId == PLAYLIST_RECENTLY_PLAYED ? ECMD_PMP_LAST_PLAYED_DATE : ECMD_PMP_LIST_BY_PLAY_COUNT;
}
bool Builtin(INT32 listId) { return listId == PLAYLIST_RECENTLY_PLAYED || listId == PLAYLIST_MOST_PLAYED; }

UINT16 RemoveOne(PlaylistDB& table, UINT32 fileID, INT32 listId, const UNICHAR* name) {
  if (Builtin(listId)) return table.ResetPlayCountORLastPlayTime(fileID, HistoryOf(listId));
  return table.RemoveFileFromPlaylist(fileID, name);
}

UINT16 RemoveAllBut(PlaylistDB& table, UINT32 fileID, INT32 listId, const UNICHAR* name) {
  if (Builtin(listId)) return table.ResetAllPlayCountORLastPlayTime(fileID, HistoryOf(listId));
  FSDB_ResultSet* rs = nullptr;
  UINT16 rc = table.GetFileListByPlaylist(&rs, name);
  if (rc != 0) {
    if (rs != nullptr) FSDB_CloseResultSet(&rs);
    return rc;
  }
  std::vector<UINT32> others;
  while (FSDB_Next(rs) == FSDB_ROW) {
    const UINT32 id = static_cast<UINT32>(datamgr::IntCell(rs, 0));
    if (id != fileID) others.push_back(id);
  }
  FSDB_CloseResultSet(&rs);
  for (UINT32 id : others) {
    if (const UINT16 r = table.RemoveFileFromPlaylist(id, name); r != 0) rc = r;
  }
  return rc;
}

template <class Table>
bool IsLocked(Table& table, UINT32 fileID) {
  char locked = 0;
  return table.GetFileLock(fileID, &locked) == 0 && locked != 0;
}

template <class Table>
UINT16 GetVisible(Table& table, UINT32 fileID, INT8* visible) {
  char v = 0;
  const UINT16 rc = table.GetFileBTVisible(fileID, &v);
  if (rc == 0) *visible = static_cast<INT8>(v);
  return rc;
}

}  // namespace

void CDataManager::GetPlaylist(int* pSize) { LoadNames(mMusicDBManager, &pList, pSize); }
void CDataManager::GetPlaylistV(int* pSize) { LoadNames(mVideoDBManager, &pList, pSize); }
void CDataManager::CreateCategory(const UNICHAR* pCategory) { mMusicDBManager.AddPlaylist(pCategory); }
void CDataManager::CreateCategoryV(const UNICHAR* pCategory) { mVideoDBManager.AddPlaylist(pCategory); }
UINT16 CDataManager::DeletePlaylistMusic(const UNICHAR* pCategory) { return mMusicDBManager.RemovePlaylist(pCategory); }
UINT16 CDataManager::DeletePlaylistVideo(const UNICHAR* pCategory) { return mVideoDBManager.RemovePlaylist(pCategory); }
void CDataManager::AddToPlaylist(UINT32 aFID, const UNICHAR* pCategory) {
  mMusicDBManager.AddFileToPlaylist(aFID, pCategory);
}
void CDataManager::AddToPlaylistV(UINT32 aFID, const UNICHAR* pCategory) {
  mVideoDBManager.AddFileToPlaylist(aFID, pCategory);
}

UINT16 CDataManager::RemoveFileFromPlaylistMusic(UINT32 fileID, INT32 listId, const UNICHAR* pCategory) {
  return RemoveOne(mMusicDBManager, fileID, listId, pCategory);
}
UINT16 CDataManager::RemoveFileFromPlaylistVideo(UINT32 fileID, INT32 listId, const UNICHAR* pCategory) {
  return RemoveOne(mVideoDBManager, fileID, listId, pCategory);
}
UINT16 CDataManager::RemoveAllFileFromPlaylistMusic(UINT32 fileID, INT32 listId, const UNICHAR* pCategory) {
  return RemoveAllBut(mMusicDBManager, fileID, listId, pCategory);
}
UINT16 CDataManager::RemoveAllFileFromPlaylistVideo(UINT32 fileID, INT32 listId, const UNICHAR* pCategory) {
  return RemoveAllBut(mVideoDBManager, fileID, listId, pCategory);
}

UINT16 CDataManager::SetMusicPlayOrder(const UNICHAR* pCategory, UINT32 fileID, UINT16 currentOrd, UINT16 newOrd) {
  return mMusicDBManager.SetPlaylistOrder(pCategory, fileID, currentOrd, newOrd);
}
UINT16 CDataManager::SetVideoPlayOrder(const UNICHAR* pCategory, UINT32 fileID, UINT16 currentOrd, UINT16 newOrd) {
  return mVideoDBManager.SetPlaylistOrder(pCategory, fileID, currentOrd, newOrd);
}
void CDataManager::UpdatePlayInfo(UINT32 fID, INT32 pID, const UNICHAR* pCategory) {
  mMusicDBManager.UpdatePlayInfo(fID, pID, pCategory);
}
void CDataManager::UpdatePlayInfoV(UINT32 fID, INT32 pID, const UNICHAR* pCategory) {
  mVideoDBManager.UpdatePlayInfo(fID, pID, pCategory);
}

UINT16 CDataManager::SetDoNotPlayMusic(UINT32 id, INT8 v) { return mMusicDBManager.SetDoNotPlay(id, static_cast<char>(v)); }
UINT16 CDataManager::SetDoNotPlayVideo(UINT32 id, INT8 v) { return mVideoDBManager.SetDoNotPlay(id, static_cast<char>(v)); }
UINT16 CDataManager::SetFileLockMusic(UINT32 id, INT8 v) { return mMusicDBManager.SetFileLock(id, static_cast<char>(v)); }
UINT16 CDataManager::SetFileLockVideo(UINT32 id, INT8 v) { return mVideoDBManager.SetFileLock(id, static_cast<char>(v)); }
UINT16 CDataManager::SetFileBTVisibleMusic(UINT32 id, INT8 v) {
  return mMusicDBManager.SetFileBTVisible(id, static_cast<char>(v));
}
UINT16 CDataManager::SetFileBTVisibleVideo(UINT32 id, INT8 v) {
  return mVideoDBManager.SetFileBTVisible(id, static_cast<char>(v));
}
UINT16 CDataManager::SetFileBTVisibleDocument(UINT32 id, INT8 v) {
  return mFileViewerDBManager.SetFileBTVisible(id, static_cast<char>(v));
}
UINT16 CDataManager::GetFileBTVisibleMusic(UINT32 id, INT8* v) { return GetVisible(mMusicDBManager, id, v); }
UINT16 CDataManager::GetFileBTVisibleVideo(UINT32 id, INT8* v) { return GetVisible(mVideoDBManager, id, v); }
UINT16 CDataManager::GetFileBTVisibleDocument(UINT32 id, INT8* v) { return GetVisible(mFileViewerDBManager, id, v); }
bool CDataManager::IsLockMusicItem(UINT32 id) { return IsLocked(mMusicDBManager, id); }
bool CDataManager::IsLockVideoItem(UINT32 id) { return IsLocked(mVideoDBManager, id); }
bool CDataManager::IsLockDocumentItem(UINT32 id) { return IsLocked(mFileViewerDBManager, id); }
void CDataManager::GetDetailMusic(UINT32 id, TagDetail* d) { mMusicDBManager.GetFileDetail(id, d); }
void CDataManager::GetDetailVideo(UINT32 id, TagDetail* d) { mVideoDBManager.GetFileDetail(id, d); }

UINT16 CDataManager::GetBT(const std::u16string& fullpath, INT8* bt) {
  const std::u16string folder = GetFilePath(fullpath), name = GetFileName(fullpath);
  UINT32 id = 0;  // a file without a row reads row 0, which matches none
  char v = 0;
  UINT16 rc = 0;
  switch (GetFormatByExtension(fullpath)) {
    case EXT_IMAGE:
    case EXT_VIDEO:
      mAlbumDBManager.GetFileIDByName(name, folder, &id);
      rc = mAlbumDBManager.GetFileBTVisibleFromMultiField(id, &v);
      break;
    case EXT_SOUND:
      mMusicDBManager.GetFileIDByName(name, folder, &id);
      rc = mMusicDBManager.GetFileBTVisible(id, &v);
      break;
    case EXT_FILEVIEWER:
      mFileViewerDBManager.GetFileIDByName(name, folder, &id);
      rc = mFileViewerDBManager.GetFileBTVisible(id, &v);
      break;
    default:
      return 0;
  }
  if (rc == 0) *bt = static_cast<INT8>(v);
  return rc;
}

UINT16 CDataManager::GetListBy(UINT8* aListby) {
  DBG_LINE(0x200000, "CDataManager:: GetListBy ");
  return gDBMusicSetting.GetListBy(aListby);
}
UINT16 CDataManager::GetListVBy(UINT8* aListby) { return gDBVideoSetting.GetListBy(aListby); }

void CDataManager::RemoveNotUpdatedFiles(UINT16 app, BOOL isInternalMemory) {
  switch (app) {
    case 1: mMusicDBManager.RemoveNotUpdatedFiles(isInternalMemory); break;
    case 2: mVideoDBManager.RemoveNotUpdatedFiles(isInternalMemory); break;
    case 3: mAlbumDBManager.RemoveNotUpdatedFiles(isInternalMemory); break;
    default: break;
  }
}

void CDataManager::DeleteMusicFile(UINT32 fileID, const t_char* filePath, FILE_TYPE) {
  const std::u16string path = S(filePath);
  const std::u16string folder = GetFilePath(path), name = GetFileName(path);
  UNICHAR album[31] = {}, artist[31] = {};
  UINT32 art = 0;
  mMusicDBManager.GetAlbumInfoToMusicDB(U(name), U(folder), album, artist, &art);
  if (mFileManager.removeFile(filePath) != 0) return;
  mMusicDBManager.RemoveFile(fileID);
  if (art != 0) DeleteAlbumArt(S(album));
}

void CDataManager::DeleteVideoFile(UINT32 fileID, const t_char* filePath, FILE_TYPE) {
  if (mFileManager.removeFile(filePath) != 0) return;
  mVideoDBManager.RemoveFile(fileID);
}

void CDataManager::DeleteDocumentFile(UINT32 fileID, const t_char* filePath) {
  if (DBG_ON(0x200000)) {
    char text[512];
    UCS2toUTF8(text, sizeof text, filePath);
    sprintln("[Ebook] File Path : [%s] ", text);
  }
  if (mFileManager.removeFile(filePath) != 0) return;
  mFileViewerDBManager.RemoveFile(fileID);
}
