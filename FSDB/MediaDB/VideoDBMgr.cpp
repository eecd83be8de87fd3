#include "FSDB/MediaDB/VideoDBMgr.h"

#include <cstdio>

#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/MediaDB/PlaylistDB.h"
#include "FSDB/MediaDB/VniRows.h"

namespace {

const PlaylistKind kVideoPlaylists = {"VideoPlaylist",
                                      "VideoPlaylistName",
                                      "VNIFiles",
                                      "Format IN ('MP4','3GP','AVI', 'WMV', 'ASF', '3GPP', '3G2', 'K3G') AND Type=0",
                                      "FileName, Location, BTVisible&1, Locked, DoNotPlay",
                                      KDB_VIDEO,
                                      "VideoSetting"};

const char kVideos[] = "Format IN ('MP4','3GP','AVI', 'WMV', 'ASF', '3GPP', '3G2', 'K3G') AND Type=0";
const char kNoCardAnd[] = "AND Location NOT LIKE '/b/%'";

// The sort column of a list-by code; the music-only and unknown codes give the file name.
const char* VideoColumn(UINT8 code) {
  if (code == ECMD_PMP_LIST_BY_PLAY_COUNT_AllTAB) code = ECMD_PMP_LIST_BY_PLAY_COUNT;
  if (code < ECMD_PMP_LIST_BY_FILENAME || code > ECMD_PMP_LAST_PLAYED_DATE) code = ECMD_PMP_LIST_BY_FILENAME;
  return MusicListColumn(code);
}

PlaylistDB Playlists() { return PlaylistDB(kVideoPlaylists); }

// The row, then its places in every playlist, on the caller's connection.
UINT16 DeleteClip(FSDB_Fsdb db, UINT32 fileID) {
  DbCall c(KDB_VIDEO, "DeleteVideoDBByLocation", db);
  const UINT16 rc = c.Update("DELETE FROM VNIFiles WHERE FileID=%d", fileID);
  return rc != 0 ? rc : Playlists().LeaveAll(db, fileID);
}

}  // namespace

VideoDB::VideoDB() : PlaylistDB(kVideoPlaylists) {}

UINT32 CreatedYYYYMM(UINT32 createdDate) {
  return (((createdDate >> 25) & 0x7F) + 1980) * 100 + ((createdDate >> 21) & 0x0F);
}

UINT16 VideoDB::AddFile(Video_t* d, UINT8 updated) { return vni::InsertVideo(APPID_VIDEO, d, updated); }

UINT16 VideoDB::UpdateOrAddFile(Video_t* d) { return vni::RefreshOrInsert(APPID_VIDEO, d); }

UINT16 VideoDB::RemoveFile(UINT32 fileID) { return InTransaction(KDB_VIDEO, "RemoveFile(1)", DeleteClip, fileID); }

UINT16 VideoDB::DeleteVideoDBByLocation(FSDB_Fsdb* db, UINT32 fileID) { return DeleteClip(*db, fileID); }

UINT16 VideoDB::RemovedToVideoDB(const UNICHAR* name, const UNICHAR* location) {
  return vni::RemoveByName("RemovedToVideoDB", name, location);
}

UINT16 VideoDB::RemoveAllMtpFiles(UINT8 isInternalMemory) {
  if (isInternalMemory > 1) return 1;
  return vni::RemoveTree(isInternalMemory == 1 ? u"/a/Media player/" : u"/b/Media player/", "", false, false);
}

UINT16 VideoDB::RemoveNotUpdatedFiles(UINT8 isInternalMemory) { return vni::RemoveNotUpdated(isInternalMemory); }

UINT16 VideoDB::RenameFile(const UNICHAR* oldName, const UNICHAR* oldLocation, const UNICHAR* newName,
                           const UNICHAR* newLocation) {
  return vni::Rename(oldName, oldLocation, newName, newLocation);
}

UINT16 VideoDB::RenameVideoDBByLocation(FSDB_Fsdb* db, const FSDB_CHAR* newLocation, const FSDB_CHAR* location) {
  return vni::RenameFolder(*db, newLocation, location);
}

UINT16 VideoDB::GetFileListAll(FSDB_ResultSet** pResult, UINT8 searchMode, UINT32 limit, UINT8 tflash) {
  const char* column = VideoColumn(searchMode);
  const char* history = searchMode == ECMD_PMP_LIST_BY_PLAY_COUNT ? "AND PlayCount > 0"
                        : searchMode == ECMD_PMP_LAST_PLAYED_DATE ? "AND LastPlayedDate > 0"
                                                                  : "";
  const bool descending = searchMode == ECMD_PMP_LIST_BY_PLAY_COUNT || searchMode == ECMD_PMP_LAST_PLAYED_DATE ||
                          searchMode == ECMD_PMP_LIST_BY_PLAY_COUNT_AllTAB;
  char limitText[32] = {};
  if (limit != 0) std::snprintf(limitText, sizeof limitText, "LIMIT %u", static_cast<unsigned>(limit));
  return DbCall::List(
      KDB_VIDEO, "GetFileListAll", pResult,
      "SELECT FileID, FileName, Location, BTVisible&%d, Locked, Title, PlayCount, DoNotPlay FROM VNIFiles WHERE %s %s "
      "%s ORDER BY %s COLLATE fsdb_cmp %s, Filename COLLATE fsdb_cmp ASC %s",
      EBTVisible, kVideos, history, tflash != 0 ? kNoCardAnd : "", column, descending ? "DESC" : "ASC", limitText);
}

UINT16 VideoDB::GetFileList(FSDB_ResultSet** pResult, UINT8 searchMode, UINT8 tflash) {
  const char* column = VideoColumn(searchMode);
  return DbCall::List(KDB_VIDEO, "GetFileList", pResult,
                      "SELECT %s FROM VNIFiles WHERE %s %s GROUP BY %s ORDER BY %s COLLATE fsdb_cmp", column, kVideos,
                      tflash != 0 ? kNoCardAnd : "", column, column);
}

UINT16 VideoDB::GetFileListBy(FSDB_ResultSet** pResult, UINT8 searchMode, const UNICHAR* value, UINT8 tflash) {
  return DbCall::List(
      KDB_VIDEO, "GetFileListBy", pResult,
      "SELECT FileID, FileName, Location, BTVisible&%d, Locked, DoNotPlay FROM VNIFiles WHERE %s AND %s='%W' %s ORDER "
      "BY Filename COLLATE fsdb_cmp",
      EBTVisible, kVideos, VideoColumn(searchMode), value, tflash != 0 ? kNoCardAnd : "");
}

UINT16 VideoDB::GetFileListByFormat(FSDB_ResultSet** pResult, const UNICHAR* format) {
  return DbCall::List(KDB_VIDEO, "GetFileListByFormat", pResult,
                      "SELECT FileID, FileName, Location FROM VNIFiles WHERE Format='%W'", format);
}

UINT16 VideoDB::GetMTPFileListAll(FSDB_ResultSet** pResult) {
  return DbCall::List(KDB_VIDEO, "GetMTPFileListAll", pResult, "SELECT FileID, FileName, Location FROM VNIFiles");
}

UINT16 VideoDB::GetFileListAllForDBUpdate(FSDB_ResultSet** pResult, const FSDB_CHAR* rootpath) {
  const std::u16string folder = u"/" + Utf8ToWide(rootpath);
  const std::string match = FolderMatch("Location", folder.c_str());
  return DbCall::List(KDB_MUSIC, "GetFileListAllForDBUpdate", pResult,
                      "SELECT FileID, FileName, Location, ModifiedDate FROM VNIFiles WHERE %s ORDER BY Filename",
                      match.c_str());
}

UINT16 VideoDB::SetFileBTVisible(UINT32 id, char v) {
  return vni::SetBit(KDB_VIDEO, "SetFileBTVisible", id, EBTVisible, v);
}
UINT16 VideoDB::GetFileBTVisible(UINT32 id, char* v) {
  return vni::GetBit(KDB_VIDEO, "GetFileBTVisible", id, EBTVisible, v);
}
UINT16 VideoDB::SetFileLock(UINT32 id, char v) { return vni::SetColumn(KDB_VIDEO, "SetFileLock", "Locked", id, v); }
UINT16 VideoDB::GetFileLock(UINT32 id, char* v) { return vni::GetColumn(KDB_VIDEO, "GetFileLock", "Locked", id, v); }
UINT16 VideoDB::SetDoNotPlay(UINT32 id, char v) {
  return vni::SetColumn(KDB_VIDEO, "SetDoNotPlay", "DoNotPlay", id, v);
}
UINT16 VideoDB::GetDoNotPlay(UINT32 id, char* v) {
  return vni::GetColumn(KDB_VIDEO, "GetDoNotPlay", "DoNotPlay", id, v);
}
UINT16 VideoDB::SetProtectionStatus(UINT32 id, UINT16 v) {
  return vni::SetColumn(KDB_VIDEO, "SetProtectionStatus", "ProtectionStatus", id, v);
}
UINT16 VideoDB::SetConsumable(UINT32 id, UINT16 v) {
  return vni::SetColumn(KDB_VIDEO, "SetConsumable", "Consumable", id, v);
}

UINT16 VideoDB::SetTitle(UINT32 fileID, const UNICHAR* title) {
  DbCall c(KDB_VIDEO, "SetTitle");
  return c.Update("UPDATE VNIFiles SET Title='%W' WHERE FileID=%d", title, fileID);
}

UINT16 VideoDB::SetMTPMeta(UINT32 fileID, const UNICHAR* title, const UNICHAR* fileName) {
  DbCall c(KDB_VIDEO, "SetMTPMeta");
  return c.Update("UPDATE VNIFiles SET Title='%W', Filename='%W' WHERE FileID=%d", title, fileName, fileID);
}

UINT16 VideoDB::GetFileIDByName(const std::u16string& fileName, const std::u16string& location, UINT32* fileID) {
  return vni::IdByName(KDB_VIDEO, "Type=0 AND", fileName.c_str(), location.c_str(), fileID);
}

UINT16 VideoDB::GetFileDetail(UINT32 fileID, TagDetail* d) {
  d->Clear();
  DbCall c(KDB_VIDEO, "GetFileDetail");
  const UINT16 rc = c.Query(
      "SELECT FileName, Location, Title, Format, FileSize, Duration, BTVisible, CreatedDate, Locked FROM VNIFiles "
      "WHERE FileID=%d",
      fileID);
  if (rc == 0 && c.Next()) {
    ReadTagDetail(c, d);
  }
  return rc;
}

UINT16 VideoDB::SetModifiedDate(const UNICHAR* name, const UNICHAR* location, UINT32 modifiedDate) {
  DbCall c(KDB_VIDEO, "SetModifiedDate");
  return c.Update("UPDATE VNIFiles SET ModifiedDate=%d WHERE FileName='%W' AND Location='%W'", modifiedDate, name,
                  location);
}
