#include "FSDB/MediaDB/FileViewerDBMgr.h"

namespace {

UINT16 SetFlag(const char* name, const char* column, UINT32 fileID, int value) {
  return SetFileColumn(KDB_SETTING, name, "FileViewerFiles", column, fileID, value);
}

UINT16 GetFlag(const char* name, const char* column, UINT32 fileID, char* value) {
  return GetFileColumn(KDB_SETTING, name, "FileViewerFiles", column, fileID, value);
}

}  // namespace

UINT16 FileViewerDB::AddFile(FileViewer_t* d) {
  DbCall c(KDB_SETTING, "AddFile");
  return c.Update("INSERT INTO FileViewerFiles VALUES(NULL, '%W', '%W', %d, %d, %d, %d, %d)", d->FileName, d->Location,
                  d->FileSize, d->FileType, d->BTVisible, d->Locked, d->CreatedDate);
}

// A document changed in place keeps its row (its id, lock and Bluetooth mark); only what the
// file itself says is written again.
UINT16 FileViewerDB::UpdateFile(FileViewer_t* d) {
  DbCall c(KDB_SETTING, "UpdateFile");
  return c.Update("UPDATE FileViewerFiles SET FileSize=%d, FileType=%d, CreatedDate=%d WHERE FileName='%W' AND "
                  "Location='%W'",
                  d->FileSize, d->FileType, d->CreatedDate, d->FileName, d->Location);
}

UINT16 FileViewerDB::RemoveFile(UINT32 fileID) {
  DbCall c(KDB_SETTING, "RemoveFile");
  return c.Update("DELETE FROM FileViewerFiles WHERE FileID=%d", fileID);
}

UINT16 FileViewerDB::DeleteFileViewerDBByLocation(FSDB_Fsdb* db, UINT32 fileID) {
  DbCall c(KDB_SETTING, "DeleteFileViewerDBByLocation", *db);
  return c.Update("DELETE FROM FileViewerFiles WHERE FileID=%d", fileID);
}

UINT16 FileViewerDB::RemoveAllFiles(UINT8 isInternalMemory) {
  if (isInternalMemory > 1) return 1;
  const std::string match = FolderMatch("Location", isInternalMemory == 1 ? u"/a/" : u"/b/");
  DbCall c(KDB_SETTING, "RemoveAllFiles");
  const UINT16 rc = c.Update("DELETE FROM FileViewerFiles WHERE %s", match.c_str());
  return rc;
}

UINT16 FileViewerDB::RemoveFileByNameLocation(const UNICHAR* fileName, const UNICHAR* location) {
  DbCall c(KDB_SETTING, "RemoveFileByNameLocation");
  return c.Update("DELETE FROM FileViewerFiles WHERE FileName='%W' AND Location='%W'", fileName, location);
}

UINT16 FileViewerDB::RemovedToFileviewerDB(const UNICHAR* name, const UNICHAR* location) {
  return RemoveFileByNameLocation(name, location);
}

UINT16 FileViewerDB::RenameFile(const UNICHAR* oldName, const UNICHAR* oldLocation, const UNICHAR* newName,
                                const UNICHAR* newLocation) {
  DbCall c(KDB_SETTING, "RenameFile");
  return c.Update("UPDATE FileViewerFiles SET Filename='%W', Location='%W' WHERE Filename='%W' AND Location='%W'",
                  newName, newLocation, oldName, oldLocation);
}

UINT16 FileViewerDB::RenameFileViewerDBByLocation(FSDB_Fsdb* db, const FSDB_CHAR* newLocation,
                                                  const FSDB_CHAR* location) {
  DbCall c(KDB_SETTING, "RenameFile", *db);
  return c.Update("UPDATE FileViewerFiles SET Location='%q' WHERE Location='%q'", newLocation, location);
}

UINT16 FileViewerDB::SetFileBTVisible(UINT32 id, char v) { return SetFlag("SetFileBTVisible", "BTVisible", id, v); }
UINT16 FileViewerDB::SetFileLock(UINT32 id, char v) { return SetFlag("SetFileLock", "Locked", id, v); }
UINT16 FileViewerDB::GetFileBTVisible(UINT32 id, char* v) { return GetFlag("GetFileBTVisible", "BTVisible", id, v); }
UINT16 FileViewerDB::GetFileLock(UINT32 id, char* v) { return GetFlag("GetFileLock", "Locked", id, v); }
UINT16 FileViewerDB::GetFileType(UINT32 id, char* v) { return GetFlag("GetFileType", "FileType", id, v); }

UINT16 FileViewerDB::GetFileIDByName(const std::u16string& fileName, const std::u16string& location, UINT32* fileID) {
  DbCall c(KDB_SETTING, "GetFileIDByName");
  const UINT16 rc = c.Query("SELECT FileID FROM FileViewerFiles WHERE FileName='%W' AND Location='%W'",
                            fileName.c_str(), location.c_str());
  if (rc == 0 && c.Next()) c.U32(0, fileID);
  return rc;
}

UINT16 FileViewerDB::GetFileDetail(UINT32 fileID, FileViewer_t* d) {
  *d = FileViewer_t{};
  DbCall c(KDB_SETTING, "GetFileDetail");
  const UINT16 rc = c.Query(
      "SELECT FileName, Location, FileSize, FileType, BTVisible, Locked, CreatedDate FROM FileViewerFiles WHERE "
      "FileID=%d",
      fileID);
  if (rc == 0 && c.Next()) {
    c.Str(0, d->FileName, 256);
    c.Str(1, d->Location, 256);
    c.U32(2, &d->FileSize);
    c.U8(3, &d->FileType);
    c.U8(4, &d->BTVisible);
    c.U8(5, &d->Locked);
    c.U32(6, &d->CreatedDate);
  }
  return rc;
}

UINT16 FileViewerDB::GetFileListAll(FSDB_ResultSet** pResult, UINT8 tflash) {
  return DbCall::List(
      KDB_SETTING, "GetFileListAll", pResult,
      "SELECT FileID, FileName, Location, FileType, BTVisible, Locked, CreatedDate, FileSize FROM FileViewerFiles %s "
      "ORDER BY FileName COLLATE fsdb_cmp",
      tflash != 0 ? "WHERE Location NOT LIKE '/b/%'" : "");
}

UINT16 FileViewerDB::GetFileListBTVisibleOn(FSDB_ResultSet** pResult, UINT8 tflash) {
  return DbCall::List(KDB_SETTING, "GetFileListBTVisibleOn", pResult,
                      "SELECT FileName, Location FROM FileViewerFiles WHERE BTVisible=1 %s",
                      tflash != 0 ? "AND Location NOT LIKE '/b/%'" : "");
}

UINT16 FileViewerDB::GetFileListAllForDBUpdate(FSDB_ResultSet** pResult, const FSDB_CHAR* rootpath) {
  const std::u16string folder = u"/" + Utf8ToWide(rootpath);
  const std::string match = FolderMatch("Location", folder.c_str());
  return DbCall::List(KDB_MUSIC, "GetFileListAllForDBUpdate", pResult,
                      "SELECT FileID, FileName, Location, CreatedDate FROM FileViewerFiles WHERE %s ORDER BY Filename",
                      match.c_str());
}
