#include "FSDB/MediaDB/AlbumDBMgr.h"

#include <cstdio>

#include "FSDB/MediaDB/VniRows.h"

namespace {

// The row, then its category entries, on the caller's connection.
UINT16 DeletePicture(FSDB_Fsdb db, UINT32 fileID) {
  DbCall c(KDB_ALBUM, "DeleteAlbumDBByLocation", db);
  UINT16 rc = c.Update("DELETE FROM VNIFiles WHERE FileID=%d", fileID);
  if (rc == 0) rc = c.Update("DELETE FROM AlbumCategory WHERE FileID=%d", fileID);
  return rc;
}

const char kNoCardAnd[] = "AND Location NOT LIKE '/b/%'";
const char kAlbumColumns[] = "FileID, FileName, Location, Title, BTVisible&1, Locked, PlayCount, DoNotPlay, Type";

// Sort column, direction and tie order of an album list-by code; unknown codes list by date.
struct AlbumOrder {
  const char* column;
  const char* direction;
  const char* ties;
};

AlbumOrder OrderOf(UINT8 code, bool categoryList) {
  switch (code) {
    case ECMD_ALBUM_LIST_BY_TYPE:
      return {"Type", "ASC", ", Format ASC, Filename COLLATE fsdb_cmp ASC"};
    case ECMD_ALBUM_LIST_BY_NAME:
      return {"FileName COLLATE fsdb_cmp", "ASC", ", Filename COLLATE fsdb_cmp ASC"};
    case ECMD_ALBUM_LIST_BY_FOLDERS:
      return {"Location COLLATE fsdb_cmp", "ASC", ", Filename COLLATE fsdb_cmp ASC"};
    default:
      return {"CreatedDate", "DESC",
              categoryList ? ", Filename COLLATE fsdb_cmp ASC" : ", Filename COLLATE fsdb_cmp DESC"};
  }
}

}  // namespace

UINT16 AlbumDB::AddImageFile(_Image_t* d, UINT8 updated) { return vni::InsertImage(APPID_ALBUM, d, updated); }

UINT16 AlbumDB::AddVideoFile(Video_t* d, UINT8 updated) { return vni::InsertVideo(APPID_ALBUM, d, updated); }

UINT16 AlbumDB::UpdateOrAddImageFile(_Image_t* d) { return vni::RefreshOrInsert(APPID_ALBUM, d); }

UINT16 AlbumDB::UpdateOrAddVideoFile(Video_t* d) { return vni::RefreshOrInsert(APPID_ALBUM, d); }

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

UINT16 AlbumDB::RemoveFile(UINT32 fileID) { return InTransaction(KDB_ALBUM, "RemoveFile", DeletePicture, fileID); }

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

UINT16 AlbumDB::AddCategory(const UNICHAR* name) {
  DbCall c(KDB_ALBUM, "AddCategory");
  return c.Update("INSERT INTO AlbumCategoryName VALUES(NULL, '%W')", name);
}

UINT16 AlbumDB::RenameCategory(const std::u16string& oldName, const std::u16string& newName) {
  DbCall c(KDB_ALBUM, "RenameCategory");
  return c.Update("UPDATE AlbumCategoryName SET CategoryName='%W' WHERE CategoryName='%W'", newName.c_str(),
                  oldName.c_str());
}

UINT16 AlbumDB::RemoveCategory(const UNICHAR* name) {
  DbCall c(KDB_ALBUM, "RemoveCategory(1)");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  rc = c.Update(
      "DELETE FROM AlbumCategory WHERE CategoryID=(SELECT CategoryID FROM AlbumCategoryName WHERE CategoryName='%W')",
      name);
  if (rc == 0) {
    c.Name("RemoveCategory(2)");
    rc = c.Update("DELETE FROM AlbumCategoryName WHERE CategoryName='%W'", name);
  }
  return c.End(rc);
}

UINT16 AlbumDB::AddFileToCategory(UINT32 fileID, const UNICHAR* name) {
  DbCall c(KDB_ALBUM, "AddFileToCategory(1)");
  UINT32 category = 0;
  UINT16 rc = c.Query("SELECT CategoryID FROM AlbumCategoryName WHERE CategoryName='%W'", name);
  if (rc == 0 && c.Next()) c.U32(0, &category);
  if (category == 0) return rc;
  c.Name("AddFileToCategory(2)");
  UINT32 count = 0;
  rc = c.Query("SELECT count(*) FROM AlbumCategory WHERE CategoryID=%d AND fileID=%d", category, fileID);
  if (rc == 0 && c.Next()) c.U32(0, &count);
  if (rc != 0 || count != 0) return rc;
  c.Name("AddFileToCategory(3)");
  return c.Update("INSERT INTO AlbumCategory VALUES(%d, %d)", fileID, category);
}

UINT16 AlbumDB::RemoveFileFromCategory(UINT32 fileID, const UNICHAR* name) {
  DbCall c(KDB_ALBUM, "RemoveFileFromCategory(3)");
  return c.Update(
      "DELETE FROM AlbumCategory WHERE FileID=%d AND CategoryID=(SELECT CategoryID FROM AlbumCategoryName WHERE "
      "CategoryName='%W')",
      fileID, name);
}

UINT16 AlbumDB::GetCategory(FSDB_ResultSet** pResult) {
  return DbCall::List(KDB_ALBUM, "GetCategory", pResult,
                      "SELECT CategoryName FROM AlbumCategoryName ORDER BY CategoryID");
}

UINT16 AlbumDB::GetFileListByCategory(FSDB_ResultSet** pResult, const UNICHAR* name, UINT8 searchMode, UINT8 tflash) {
  const AlbumOrder o = OrderOf(searchMode, true);
  return DbCall::List(
      KDB_ALBUM, "GetFileListByCategory", pResult,
      "SELECT VNIFiles.FileID, FileName, Location, BTVisible&%d, Locked, DoNotPlay, Type FROM "
      "AlbumCategory, VNIFiles WHERE AlbumCategory.CategoryID=(SELECT CategoryID FROM AlbumCategoryName "
      "WHERE CategoryName='%W') AND AlbumCategory.FileID = VNIFiles.FileID %s ORDER BY %s %s %s",
      EBTVisible, name, tflash != 0 ? kNoCardAnd : "", o.column, o.direction, o.ties);
}

UINT16 AlbumDB::GetFileListAll(FSDB_ResultSet** pResult, UINT8 searchMode, UINT32 limit, UINT8 tflash) {
  const AlbumOrder o = OrderOf(searchMode, false);
  char limitText[32] = {};
  if (limit != 0) std::snprintf(limitText, sizeof limitText, "LIMIT %u", static_cast<unsigned>(limit));
  return DbCall::List(KDB_ALBUM, "GetFileListAll", pResult,
                      "SELECT %s FROM VNIFiles WHERE APPID=%d %s ORDER BY %s %s %s %s", kAlbumColumns, APPID_ALBUM,
                      tflash != 0 ? kNoCardAnd : "", o.column, o.direction, o.ties, limitText);
}

UINT16 AlbumDB::GetFileListNameByDate(FSDB_ResultSet** pResult, UINT8 tflash) {
  return DbCall::List(KDB_ALBUM, "GetFileListNameByDate", pResult,
                      "SELECT CreatedYYYYMM FROM VNIFiles WHERE APPID=%d %s GROUP BY CreatedYYYYMM ORDER BY "
                      "CreatedYYYYMM DESC",
                      APPID_ALBUM, tflash != 0 ? kNoCardAnd : "");
}

UINT16 AlbumDB::GetFileListNameByLocation(FSDB_ResultSet** pResult, UINT8 tflash) {
  return DbCall::List(KDB_ALBUM, "GetFileListNameByLocation", pResult,
                      "SELECT Location FROM VNIFiles WHERE APPID=%d %s GROUP BY Location ORDER BY Location COLLATE "
                      "fsdb_cmp",
                      APPID_ALBUM, tflash != 0 ? kNoCardAnd : "");
}

UINT16 AlbumDB::GetFileListByDate(FSDB_ResultSet** pResult, UINT32 date, UINT8 tflash) {
  return DbCall::List(KDB_ALBUM, "GetFileListByDate", pResult,
                      "SELECT %s FROM VNIFiles WHERE APPID=%d AND CreatedYYYYMM=%d %s ORDER BY CreatedDate DESC",
                      kAlbumColumns, APPID_ALBUM, date, tflash != 0 ? kNoCardAnd : "");
}

UINT16 AlbumDB::GetFileListByLocation(FSDB_ResultSet** pResult, const UNICHAR* location) {
  return DbCall::List(KDB_ALBUM, "GetFileListByLocation", pResult,
                      "SELECT %s FROM VNIFiles WHERE APPID=%d AND Location='%W' ORDER BY FileName COLLATE fsdb_cmp",
                      kAlbumColumns, APPID_ALBUM, location);
}

UINT16 AlbumDB::GetFileListByName(FSDB_ResultSet** pResult, const UNICHAR* fileName, UINT8 tflash) {
  return DbCall::List(KDB_ALBUM, "GetFileListByName", pResult,
                      "SELECT %s FROM VNIFiles WHERE APPID=%d AND FileName='%W' %s", kAlbumColumns, APPID_ALBUM,
                      fileName, tflash != 0 ? kNoCardAnd : "");
}

UINT16 AlbumDB::GetFileListImage(FSDB_ResultSet** pResult, UINT8 tflash) {
  return DbCall::List(KDB_ALBUM, "GetFileListImage", pResult,
                      "SELECT %s FROM VNIFiles WHERE Type=1 %s ORDER BY Format ASC, Filename COLLATE fsdb_cmp ASC",
                      kAlbumColumns, tflash != 0 ? kNoCardAnd : "");
}

UINT16 AlbumDB::GetFileListVideo(FSDB_ResultSet** pResult, UINT8 tflash) {
  return DbCall::List(KDB_ALBUM, "GetFileListVideo", pResult,
                      "SELECT %s FROM VNIFiles WHERE APPID=%d AND Type=0 %s ORDER BY Format ASC, Filename COLLATE "
                      "fsdb_cmp ASC",
                      kAlbumColumns, APPID_ALBUM, tflash != 0 ? kNoCardAnd : "");
}

UINT16 AlbumDB::GetFileListBTVisibleOn(FSDB_ResultSet** pResult, UINT8 tflash) {
  return DbCall::List(KDB_ALBUM, "GetFileListBTVisibleOn", pResult,
                      "SELECT FileName, Location FROM VNIFiles WHERE (BTVisible&%d)=%d %s", EBTVisible, EBTVisible,
                      tflash != 0 ? kNoCardAnd : "");
}

UINT16 AlbumDB::SetFileBTVisibleToMultiField(UINT32 id, char v) {
  return vni::SetBit(KDB_ALBUM, "SetFileBTVisibleToMultiField", id, EBTVisible, v);
}
UINT16 AlbumDB::SetFileBTVisible(UINT32 id, char v) { return SetFileBTVisibleToMultiField(id, v); }
UINT16 AlbumDB::SetFileWallpaperToMultiField(UINT32 id, char v) {
  return vni::SetBit(KDB_ALBUM, "SetFileWallpaperToMultiField", id, EWallpaper, v);
}
UINT16 AlbumDB::SetFileCallerImageToMultiField(UINT32 id, char v) {
  return vni::SetBit(KDB_ALBUM, "SetFileCallerImageToMultiField", id, ECallImage, v);
}
UINT16 AlbumDB::GetFileBTVisibleFromMultiField(UINT32 id, char* v) {
  return vni::GetBit(KDB_ALBUM, "GetFileBTVisibleFromMultiField", id, EBTVisible, v);
}
UINT16 AlbumDB::GetFileBTVisible(UINT32 id, char* v) { return GetFileBTVisibleFromMultiField(id, v); }
UINT16 AlbumDB::GetFileWallpaperFromMultiField(UINT32 id, char* v) {
  return vni::GetBit(KDB_ALBUM, "GetFileWallpaperFromMultiField", id, EWallpaper, v);
}
UINT16 AlbumDB::GetFileCallerImageFromMultiField(UINT32 id, char* v) {
  return vni::GetBit(KDB_ALBUM, "GetFileCallerImageFromMultiField", id, ECallImage, v);
}
UINT16 AlbumDB::SetFileLock(UINT32 id, char v) { return vni::SetColumn(KDB_ALBUM, "SetFileLock", "Locked", id, v); }
UINT16 AlbumDB::GetFileLock(UINT32 id, char* v) { return vni::GetColumn(KDB_ALBUM, "GetFileLock", "Locked", id, v); }
UINT16 AlbumDB::SetFileDoNotPlay(UINT32 id, char v) {
  return vni::SetColumn(KDB_ALBUM, "SetDoNotPlay", "DoNotPlay", id, v);
}
UINT16 AlbumDB::GetFileDoNotPlay(UINT32 id, char* v) {
  return vni::GetColumn(KDB_ALBUM, "GetDoNotPlay", "DoNotPlay", id, v);
}

UINT16 AlbumDB::GetFileIDByName(const std::u16string& fileName, const std::u16string& location, UINT32* fileID) {
  return vni::IdByName(KDB_ALBUM, "", fileName.c_str(), location.c_str(), fileID);
}

UINT16 AlbumDB::GetFileDetail(UINT32 fileID, AlbumDetail* d) {
  return vni::Detail(KDB_ALBUM, "FileID=" + std::to_string(fileID), d);
}

UINT16 AlbumDB::GetFileDetail(const std::u16string& fileName, const std::u16string& location, AlbumDetail* d) {
  return vni::Detail(KDB_ALBUM, Format("FileName='%W' AND Location='%W'", fileName.c_str(), location.c_str()), d);
}
