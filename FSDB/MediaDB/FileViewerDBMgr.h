// The documents application's rows of FileViewerFiles.

#pragma once

#include <string>

#include "FSDB/MediaDB/DBAccess.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"

class FileViewerDB {
 public:
  UINT16 AddFile(FileViewer_t* pData);
  UINT16 UpdateFile(FileViewer_t* pData);
  UINT16 RemoveFile(UINT32 fileID);
  UINT16 DeleteFileViewerDBByLocation(FSDB_Fsdb* db, UINT32 fileID);
  UINT16 RemoveAllFiles(UINT8 isInternalMemory);
  UINT16 RemoveFileByNameLocation(const UNICHAR* fileName, const UNICHAR* location);
  UINT16 RemovedToFileviewerDB(const UNICHAR* name, const UNICHAR* location);
  UINT16 RenameFile(const UNICHAR* oldName, const UNICHAR* oldLocation, const UNICHAR* newName,
                    const UNICHAR* newLocation);
  UINT16 RenameFileViewerDBByLocation(FSDB_Fsdb* db, const FSDB_CHAR* newLocation, const FSDB_CHAR* location);
  UINT16 SetFileBTVisible(UINT32 fileID, char visible);
  UINT16 SetFileLock(UINT32 fileID, char locked);
  UINT16 GetFileIDByName(const std::u16string& fileName, const std::u16string& location, UINT32* fileID);
  UINT16 GetFileBTVisible(UINT32 fileID, char* visible);
  UINT16 GetFileLock(UINT32 fileID, char* locked);
  UINT16 GetFileType(UINT32 fileID, char* fileType);
  // Clears the record, then fills it when the row exists; texts cut to their fields.
  UINT16 GetFileDetail(UINT32 fileID, FileViewer_t* pData);
  UINT16 GetFileListAll(FSDB_ResultSet** pResult, UINT8 tflash);
  UINT16 GetFileListBTVisibleOn(FSDB_ResultSet** pResult, UINT8 tflash);
  // FileID, FileName, Location of the rows in and below "/" + rootpath.
  UINT16 GetFileListAllForDBUpdate(FSDB_ResultSet** pResult, const FSDB_CHAR* rootpath);
};
