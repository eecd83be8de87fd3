// The album's pictures and clips (VNIFiles rows owned by the album), its categories, lists and
// flags. A row keeps the owner that added it.

#pragma once

#include "Apps/DB/DBAccess.h"
#include "Apps/DB/MetaDBCommonDef.h"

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
};
