#include "FSDB/MediaDB/VniRows.h"

#include "FSDB/MediaDB/VideoDBMgr.h"

namespace vni {

UINT16 InsertVideo(APPID_TYPE owner, Video_t* d, UINT8 updated) {
  DbCall c(KDB_VIDEO, "AddFile");
  return c.Update(
      "INSERT INTO VNIFiles VALUES(NULL, %d, '%W', '%W', '%W', %d, '%W', 0, 0, 0, 0, %d, %d, 0, %d, %d, %d, %d, %d, 0, "
      "0, "
      "%d, %d, %d)",
      owner, d->FileName, d->Location, d->Title, d->FileSize, d->Format, d->Xres, d->Yres, d->Bitrate, d->Duration,
      d->CreatedDate, CreatedYYYYMM(d->CreatedDate), d->ModifiedDate, d->ProtectionStatus, d->Consumable, updated);
}

UINT16 InsertImage(APPID_TYPE owner, _Image_t* d, UINT8 updated) {
  DbCall c(KDB_ALBUM, "AddImageFile");
  return c.Update(
      "INSERT INTO VNIFiles VALUES(NULL, %d, '%W', '%W', '%W', %d, '%W', 1, 0, 0, 0, %d, %d, %d, %d, 0, %d, %d, %d, 0, "
      "0, "
      "%d, %d, %d)",
      owner, d->FileName.c_str(), d->Location.c_str(), d->Title, d->FileSize, d->Format, d->Xres, d->Yres, d->Quality,
      d->Bitrate, d->CreatedDate, CreatedYYYYMM(d->CreatedDate), d->ModifiedDate, d->ProtectionStatus, d->Consumable,
      updated);
}

UINT16 RefreshVideo(Video_t* d, INT32* changed) {
  DbCall c(KDB_VIDEO, "UpdateOrAddVideoFile");
  const UINT16 rc = c.Update(
      "UPDATE VNIFiles SET Title='%W', FileSize=%d, Format='%W', Xres=%d, Yres=%d,Bitrate=%d, Duration=%d, Updated=1 "
      "WHERE FileName='%W' AND Location='%W'",
      d->Title, d->FileSize, d->Format, d->Xres, d->Yres, d->Bitrate, d->Duration, d->FileName, d->Location);
  if (rc == 0) *changed = c.Changed();
  return rc;
}

UINT16 RefreshImage(_Image_t* d, INT32* changed) {
  DbCall c(KDB_ALBUM, "UpdateOrAddImageFile");
  const UINT16 rc = c.Update(
      "UPDATE VNIFiles SET Title='%W', FileSize=%d, Format='%W', Xres=%d, Yres=%d,Quality=%d, Bitrate=%d, Updated=1 "
      "WHERE FileName='%W' AND Location='%W'",
      d->Title, d->FileSize, d->Format, d->Xres, d->Yres, d->Quality, d->Bitrate, d->FileName.c_str(),
      d->Location.c_str());
  if (rc == 0) *changed = c.Changed();
  return rc;
}

namespace {

template <class Row>
UINT16 Upsert(APPID_TYPE owner, Row* d, UINT16 (*refresh)(Row*, INT32*), UINT16 (*insert)(APPID_TYPE, Row*, UINT8)) {
  INT32 changed = 0;
  const UINT16 rc = refresh(d, &changed);
  if (rc != 0) return rc;
  return changed == 0 ? insert(owner, d, 1) : 0;
}

}  // namespace

UINT16 RefreshOrInsert(APPID_TYPE owner, Video_t* d) { return Upsert(owner, d, RefreshVideo, InsertVideo); }
UINT16 RefreshOrInsert(APPID_TYPE owner, _Image_t* d) { return Upsert(owner, d, RefreshImage, InsertImage); }

UINT16 RemoveByName(const char* op, const UNICHAR* name, const UNICHAR* location) {
  DbCall c(KDB_VIDEO, op);
  return c.Update("DELETE FROM VNIFiles WHERE Filename='%W' AND Location='%W'", name, location);
}

UINT16 RemoveTree(const UNICHAR* folder, const char* type, bool playlists, bool categories) {
  const std::string match = FolderMatch("Location", folder);
  DbCall c(KDB_VIDEO, "RemoveAllFiles");
  UINT16 rc = c.Begin();
  if (rc == 0) {
    if (playlists) {
      rc = c.Update("DELETE FROM VideoPlaylist WHERE FileID IN (SELECT FileID FROM VNIFiles WHERE %s %s)", type,
                    match.c_str());
    }
    if (rc == 0 && categories) {
      rc = c.Update("DELETE FROM AlbumCategory WHERE FileID IN (SELECT FileID FROM VNIFiles WHERE %s %s)", type,
                    match.c_str());
    }
    if (rc == 0) rc = c.Update("DELETE FROM VNIFiles WHERE %s %s", type, match.c_str());
    rc = c.End(rc);
  }
  return rc;
}

UINT16 RemoveNotUpdated(UINT8 isInternalMemory) {
  if (isInternalMemory > 1) return 1;
  const char* drive = isInternalMemory == 1 ? "A" : "B";
  DbCall c(KDB_VIDEO, "RemoveNotUpdatedFiles(1)");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  rc = c.Update("DELETE FROM VNIFiles WHERE Updated=0 AND UPPER(Location) LIKE '/%q/%%'", drive);
  if (rc == 0) {
    c.Name("RemoveNotUpdatedFiles(2)");
    rc = c.Update("UPDATE VNIFiles SET Updated=0 WHERE UPPER(Location) LIKE '/%q/%%'", drive);
  }
  return c.End(rc);
}

UINT16 Rename(const UNICHAR* oldName, const UNICHAR* oldLocation, const UNICHAR* newName, const UNICHAR* newLocation) {
  DbCall c(KDB_VIDEO, "RenameFile");
  return c.Update("UPDATE VNIFiles SET Filename='%W', Location='%W' WHERE Filename='%W' AND Location='%W'", newName,
                  newLocation, oldName, oldLocation);
}

UINT16 RenameFolder(FSDB_Fsdb db, const FSDB_CHAR* newLocation, const FSDB_CHAR* location) {
  DbCall c(KDB_VIDEO, "RenameVideoDBByLocation", db);
  return c.Update("UPDATE VNIFiles SET Location='%q' WHERE Location='%q'", newLocation, location);
}

UINT16 SetBit(UINT32 mask, const char* op, UINT32 fileID, UINT8 bit, char on) {
  DbCall c(mask, op);
  return on == 1 ? c.Update("UPDATE VNIFiles SET BTVisible=BTVisible|%d WHERE FileID=%d", bit, fileID)
                 : c.Update("UPDATE VNIFiles SET BTVisible=BTVisible&(~%d) WHERE FileID=%d", bit, fileID);
}

UINT16 GetBit(UINT32 mask, const char* op, UINT32 fileID, UINT8 bit, char* value) {
  DbCall c(mask, op);
  const UINT16 rc = c.Query("SELECT BTVisible&%d FROM VNIFiles WHERE FileID=%d", bit, fileID);
  if (rc == 0 && c.Next()) {
    UINT8 v = 0;
    c.U8(0, &v);
    *value = static_cast<char>(v);
  }
  return rc;
}

UINT16 SetColumn(UINT32 mask, const char* op, const char* column, UINT32 fileID, int value) {
  return SetFileColumn(mask, op, "VNIFiles", column, fileID, value);
}

UINT16 GetColumn(UINT32 mask, const char* op, const char* column, UINT32 fileID, char* value) {
  return GetFileColumn(mask, op, "VNIFiles", column, fileID, value);
}

UINT16 Detail(UINT32 mask, const std::string& where, AlbumDetail* d) {
  *d = AlbumDetail{};
  DbCall c(mask, "GetFileDetail");
  const UINT16 rc = c.Query(
      "SELECT FileName, Location, Title, FileSize, Type, Format, Xres, Yres, Duration, CreatedDate, Locked, "
      "BTVisible&%d FROM VNIFiles WHERE %s",
      EBTVisible, where.c_str());
  if (rc == 0 && c.Next()) {
    c.Str(0, d->FileName, 256);
    c.Str(1, d->Location, 256);
    c.Str(2, d->Title, 30);
    c.U32(3, &d->Size);
    c.U16(4, &d->Type);
    c.Str(5, d->Format, 10);
    c.U16(6, &d->ResolutionX);
    c.U16(7, &d->ResolutionY);
    c.U32(8, &d->Duration);
    c.U32(9, &d->CreatedDate);
    c.U8(10, &d->Locked);
    c.U8(11, &d->BluetoothVisibility);
  }
  return rc;
}

UINT16 IdByName(UINT32 mask, const char* only, const UNICHAR* name, const UNICHAR* location, UINT32* fileID) {
  DbCall c(mask, "GetFileIDByName");
  const UINT16 rc =
      c.Query("SELECT FileID FROM VNIFiles WHERE %s FileName='%W' AND Location='%W'", only, name, location);
  if (rc == 0 && c.Next()) c.U32(0, fileID);
  return rc;
}

}  // namespace vni
