#include "Apps/DB/AlbumDBMgr.h"

#include "Apps/DB/VniRows.h"

namespace {

// The row, then its category entries, on the caller's connection.
UINT16 DeletePicture(FSDB_Fsdb db, UINT32 fileID) {
  DbCall c(KDB_ALBUM, "DeleteAlbumDBByLocation", db);
  UINT16 rc = c.Update("DELETE FROM VNIFiles WHERE FileID=%d", fileID);
  if (rc == 0) rc = c.Update("DELETE FROM AlbumCategory WHERE FileID=%d", fileID);
  return rc;
}

}  // namespace

UINT16 AlbumDB::AddImageFile(_Image_t* d, UINT8 updated) { return vni::InsertImage(APPID_ALBUM, d, updated); }

UINT16 AlbumDB::AddVideoFile(Video_t* d, UINT8 updated) { return vni::InsertVideo(APPID_ALBUM, d, updated); }

UINT16 AlbumDB::UpdateOrAddImageFile(_Image_t* d) {
  INT32 changed = 0;
  const UINT16 rc = vni::RefreshImage(d, &changed);
  if (rc != 0) return rc;
  return changed == 0 ? AddImageFile(d, 1) : 0;
}

UINT16 AlbumDB::UpdateOrAddVideoFile(Video_t* d) {
  INT32 changed = 0;
  const UINT16 rc = vni::RefreshVideo(d, &changed);
  if (rc != 0) return rc;
  return changed == 0 ? AddVideoFile(d, 1) : 0;
}

UINT16 AlbumDB::Clean() {
  DbCall c(KDB_ALBUM, "Clean");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  for (const char* sql : {"DELETE FROM VideoPlaylistName;", "DELETE FROM VideoPlaylist;", "DELETE FROM AlbumCategory;",
                          "DELETE FROM VNIFiles;"}) {
    rc = c.Update("%s", sql);
    if (rc != 0) break;
  }
  return c.End(rc);
}

UINT16 AlbumDB::RemoveFile(UINT32 fileID) {
  DbCall c(KDB_ALBUM, "RemoveFile");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  rc = DeletePicture(c.db(), fileID);
  return c.End(rc);
}

UINT16 AlbumDB::DeleteAlbumDBByLocation(FSDB_Fsdb* db, UINT32 fileID) { return DeletePicture(*db, fileID); }

UINT16 AlbumDB::RemoveFileByNameLocation(const UNICHAR* fileName, const UNICHAR* location) {
  return vni::RemoveByName("RemoveFileByNameLocation", fileName, location);
}

UINT16 AlbumDB::RemoveAllImageFiles(UINT8 isInternalMemory) {
  if (isInternalMemory > 1) return 1;
  return vni::RemoveTree(isInternalMemory == 1 ? u"/a/" : u"/b/", "Type=1 AND", false, true);
}

UINT16 AlbumDB::RemoveAllVideoFiles(UINT8 isInternalMemory) {
  if (isInternalMemory > 1) return 1;
  return vni::RemoveTree(isInternalMemory == 1 ? u"/a/" : u"/b/", "Type=0 AND", true, true);
}

UINT16 AlbumDB::RemoveNotUpdatedFiles(UINT8 isInternalMemory) { return vni::RemoveNotUpdated(isInternalMemory); }

UINT16 AlbumDB::RenameFile(const UNICHAR* oldName, const UNICHAR* oldLocation, const UNICHAR* newName,
                           const UNICHAR* newLocation) {
  return vni::Rename(oldName, oldLocation, newName, newLocation);
}

UINT16 AlbumDB::RenameAlbumDBByLocation(FSDB_Fsdb* db, const FSDB_CHAR* newLocation, const FSDB_CHAR* location) {
  return vni::RenameFolder(*db, newLocation, location);
}
