#include "Apps/DB/VideoDBMgr.h"

#include "Apps/DB/PlaylistDB.h"
#include "Apps/DB/VniRows.h"

namespace {

const PlaylistKind kVideoPlaylists = {
    "VideoPlaylist", "VideoPlaylistName", "VNIFiles",
    "Format IN ('MP4','3GP','AVI', 'WMV', 'ASF', '3GPP', '3G2', 'K3G') AND Type=0",
    "FileName, Location, BTVisible&1, Locked, DoNotPlay", KDB_VIDEO};

PlaylistDB Playlists() { return PlaylistDB(kVideoPlaylists); }

// The row, then its places in every playlist, on the caller's connection.
UINT16 DeleteClip(FSDB_Fsdb db, UINT32 fileID) {
  DbCall c(KDB_VIDEO, "DeleteVideoDBByLocation", db);
  const UINT16 rc = c.Update("DELETE FROM VNIFiles WHERE FileID=%d", fileID);
  return rc != 0 ? rc : Playlists().LeaveAll(db, fileID);
}

}  // namespace

UINT32 CreatedYYYYMM(UINT32 createdDate) {
  return (((createdDate >> 25) & 0x7F) + 1980) * 100 + ((createdDate >> 21) & 0x0F);
}

UINT16 VideoDB::AddFile(Video_t* d, UINT8 updated) { return vni::InsertVideo(APPID_VIDEO, d, updated); }

UINT16 VideoDB::UpdateOrAddFile(Video_t* d) {
  INT32 changed = 0;
  const UINT16 rc = vni::RefreshVideo(d, &changed);
  if (rc != 0) return rc;
  return changed == 0 ? AddFile(d, 1) : 0;
}

UINT16 VideoDB::RemoveFile(UINT32 fileID) {
  DbCall c(KDB_VIDEO, "RemoveFile(1)");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  rc = DeleteClip(c.db(), fileID);
  return c.End(rc);
}

UINT16 VideoDB::DeleteVideoDBByLocation(FSDB_Fsdb* db, UINT32 fileID) {
  return DeleteClip(*db, fileID);
}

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

UINT16 VideoDB::AddPlaylist(const UNICHAR* n) { return Playlists().AddPlaylist(n); }
UINT16 VideoDB::RenamePlaylist(const UNICHAR* o, const UNICHAR* n) { return Playlists().RenamePlaylist(o, n); }
UINT16 VideoDB::RemovePlaylist(const UNICHAR* n) { return Playlists().RemovePlaylist(n); }
UINT16 VideoDB::AddFileToPlaylist(UINT32 id, const UNICHAR* n) { return Playlists().AddFileToPlaylist(id, n); }
UINT16 VideoDB::RemoveFileFromPlaylist(UINT32 id, const UNICHAR* n) {
  return Playlists().RemoveFileFromPlaylist(id, n);
}
UINT16 VideoDB::removeFileFromPlaylistByID(UINT32 id, UINT16 plid) { return Playlists().CloseGap(nullptr, id, plid); }
UINT16 VideoDB::SetPlaylistOrder(const UNICHAR* n, UINT32 id, UINT16 cur, UINT16 next) {
  return Playlists().SetPlaylistOrder(n, id, cur, next);
}
UINT16 VideoDB::GetPlaylist(FSDB_ResultSet** r) { return Playlists().GetPlaylist(r); }
UINT16 VideoDB::GetPlaylistNameExceptThisFile(FSDB_ResultSet** r, UINT32 id) {
  return Playlists().GetPlaylistNameExceptThisFile(r, id);
}
UINT16 VideoDB::GetFileListAllExceptThisPlaylist(FSDB_ResultSet** r, const UNICHAR* n, UINT8 tflash) {
  return Playlists().GetFileListAllExceptThisPlaylist(r, n, tflash);
}
UINT16 VideoDB::GetFileListByPlaylist(FSDB_ResultSet** r, const UNICHAR* n) {
  return Playlists().GetFileListByPlaylist(r, n);
}
UINT16 VideoDB::UpdatePlayInfo(UINT32 id, INT32 plid, const UNICHAR* n) {
  return Playlists().UpdatePlayInfo("VideoSetting", id, plid, n);
}
UINT16 VideoDB::GetLastPlayInfo(UINT32* id, UNICHAR* name, UNICHAR* folder, INT32* plid, UNICHAR* list) {
  return Playlists().GetLastPlayInfo("VideoSetting", id, name, folder, plid, list);
}
UINT16 VideoDB::ResetPlayCountORLastPlayTime(UINT32 id, UINT8 mode) {
  return Playlists().ResetPlayCountORLastPlayTime(id, mode);
}
UINT16 VideoDB::ResetAllPlayCountORLastPlayTime(UINT32 id, UINT8 mode) {
  return Playlists().ResetAllPlayCountORLastPlayTime(id, mode);
}
