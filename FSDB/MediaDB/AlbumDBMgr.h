// The album's pictures and clips (VNIFiles rows owned by the album), its categories, lists and
// flags. A row keeps the owner that added it.

#pragma once

#include <string>

#include "FSDB/MediaDB/DBAccess.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"

class AlbumDB {
 public:
  // A failed insert is reported; it never empties the library.
  UINT16 AddImageFile(_Image_t* pData, UINT8 updated);
  UINT16 AddVideoFile(Video_t* pData, UINT8 updated);
  UINT16 UpdateOrAddImageFile(_Image_t* pData);
  UINT16 UpdateOrAddVideoFile(Video_t* pData);
  // Empties the video and album tables (the category names stay), in one transaction.
  UINT16 Clean();
  // The row and its category entries; all or nothing.
  UINT16 RemoveFile(UINT32 fileID);
  UINT16 DeleteAlbumDBByLocation(FSDB_Fsdb* db, UINT32 fileID);
  UINT16 RemoveFileByNameLocation(const UNICHAR* fileName, const UNICHAR* location);
  UINT16 RemoveAllImageFiles(UINT8 isInternalMemory);
  UINT16 RemoveAllVideoFiles(UINT8 isInternalMemory);
  UINT16 RemoveNotUpdatedFiles(UINT8 isInternalMemory);
  UINT16 RenameFile(const UNICHAR* oldName, const UNICHAR* oldLocation, const UNICHAR* newName,
                    const UNICHAR* newLocation);
  UINT16 RenameAlbumDBByLocation(FSDB_Fsdb* db, const FSDB_CHAR* newLocation, const FSDB_CHAR* location);

  // Categories (the favourites tab's folders): memberships without moving the files.
  UINT16 AddCategory(const UNICHAR* name);
  UINT16 RenameCategory(const std::u16string& oldName, const std::u16string& newName);
  UINT16 RemoveCategory(const UNICHAR* name);
  // An unknown name or a file already in the category changes nothing.
  UINT16 AddFileToCategory(UINT32 fileID, const UNICHAR* name);
  UINT16 RemoveFileFromCategory(UINT32 fileID, const UNICHAR* name);
  UINT16 GetCategory(FSDB_ResultSet** pResult);
  UINT16 GetFileListByCategory(FSDB_ResultSet** pResult, const UNICHAR* name, UINT8 searchMode, UINT8 tflash);

  // Lists of the album's rows; an unknown list-by code gives the date order.
  UINT16 GetFileListAll(FSDB_ResultSet** pResult, UINT8 searchMode, UINT32 limit, UINT8 tflash);
  UINT16 GetFileListNameByDate(FSDB_ResultSet** pResult, UINT8 tflash);
  UINT16 GetFileListNameByLocation(FSDB_ResultSet** pResult, UINT8 tflash);
  UINT16 GetFileListByDate(FSDB_ResultSet** pResult, UINT32 date, UINT8 tflash);
  UINT16 GetFileListByLocation(FSDB_ResultSet** pResult, const UNICHAR* location);
  UINT16 GetFileListByName(FSDB_ResultSet** pResult, const UNICHAR* fileName, UINT8 tflash);
  UINT16 GetFileListImage(FSDB_ResultSet** pResult, UINT8 tflash);
  UINT16 GetFileListVideo(FSDB_ResultSet** pResult, UINT8 tflash);
  UINT16 GetFileListBTVisibleOn(FSDB_ResultSet** pResult, UINT8 tflash);

  // Flags: the bits of BTVisible each on its own, lock and do-not-play; details.
  UINT16 SetFileBTVisibleToMultiField(UINT32 fileID, char visible);
  UINT16 SetFileBTVisible(UINT32 fileID, char visible);
  UINT16 SetFileWallpaperToMultiField(UINT32 fileID, char wallpaper);
  UINT16 SetFileCallerImageToMultiField(UINT32 fileID, char callerImage);
  UINT16 GetFileBTVisibleFromMultiField(UINT32 fileID, char* visible);
  UINT16 GetFileBTVisible(UINT32 fileID, char* visible);
  UINT16 GetFileWallpaperFromMultiField(UINT32 fileID, char* wallpaper);
  UINT16 GetFileCallerImageFromMultiField(UINT32 fileID, char* callerImage);
  UINT16 SetFileLock(UINT32 fileID, char locked);
  UINT16 GetFileLock(UINT32 fileID, char* locked);
  UINT16 SetFileDoNotPlay(UINT32 fileID, char doNotPlay);
  UINT16 GetFileDoNotPlay(UINT32 fileID, char* doNotPlay);
  // Any type and owner.
  UINT16 GetFileIDByName(const std::u16string& fileName, const std::u16string& location, UINT32* fileID);
  UINT16 GetFileDetail(UINT32 fileID, AlbumDetail* pData);
  UINT16 GetFileDetail(const std::u16string& fileName, const std::u16string& location, AlbumDetail* pData);
};
