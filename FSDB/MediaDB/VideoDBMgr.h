// The video player's rows of VNIFiles, its playlists, play record and lists. Rows of any owner
// share VNIFiles; a row keeps the owner that added it.

#pragma once

#include <string>

#include "FSDB/MediaDB/DBAccess.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "FSDB/MediaDB/PlaylistDB.h"

// The playlist calls and the play record come from PlaylistDB, on this library's tables.
class VideoDB : public PlaylistDB {
 public:
  VideoDB();
  UINT16 AddFile(Video_t* pData, UINT8 updated);
  UINT16 UpdateOrAddFile(Video_t* pData);
  // The row, its playlist places closed up and its memberships; all or nothing.
  UINT16 RemoveFile(UINT32 fileID);
  UINT16 DeleteVideoDBByLocation(FSDB_Fsdb* db, UINT32 fileID);
  UINT16 RemovedToVideoDB(const UNICHAR* name, const UNICHAR* location);
  UINT16 RemoveAllMtpFiles(UINT8 isInternalMemory);
  UINT16 RemoveNotUpdatedFiles(UINT8 isInternalMemory);
  // The file time of the row of this folder and name (a rebuild that refreshed it in place).
  UINT16 SetModifiedDate(const UNICHAR* name, const UNICHAR* location, UINT32 modifiedDate);
  UINT16 RenameFile(const UNICHAR* oldName, const UNICHAR* oldLocation, const UNICHAR* newName,
                    const UNICHAR* newLocation);
  UINT16 RenameVideoDBByLocation(FSDB_Fsdb* db, const FSDB_CHAR* newLocation, const FSDB_CHAR* location);


  // Lists of clips of the video formats; an unknown list-by code gives the file-name order.
  UINT16 GetFileListAll(FSDB_ResultSet** pResult, UINT8 searchMode, UINT32 limit, UINT8 tflash);
  UINT16 GetFileList(FSDB_ResultSet** pResult, UINT8 searchMode, UINT8 tflash);
  UINT16 GetFileListBy(FSDB_ResultSet** pResult, UINT8 searchMode, const UNICHAR* value, UINT8 tflash);
  UINT16 GetFileListByFormat(FSDB_ResultSet** pResult, const UNICHAR* format);
  UINT16 GetMTPFileListAll(FSDB_ResultSet** pResult);
  UINT16 GetFileListAllForDBUpdate(FSDB_ResultSet** pResult, const FSDB_CHAR* rootpath);

  // Flags and details.
  UINT16 SetFileBTVisible(UINT32 fileID, char visible);
  UINT16 GetFileBTVisible(UINT32 fileID, char* visible);
  UINT16 SetFileLock(UINT32 fileID, char locked);
  UINT16 GetFileLock(UINT32 fileID, char* locked);
  UINT16 SetDoNotPlay(UINT32 fileID, char doNotPlay);
  UINT16 GetDoNotPlay(UINT32 fileID, char* doNotPlay);
  UINT16 SetTitle(UINT32 fileID, const UNICHAR* title);
  UINT16 SetMTPMeta(UINT32 fileID, const UNICHAR* title, const UNICHAR* fileName);
  UINT16 SetProtectionStatus(UINT32 fileID, UINT16 protectionStatus);
  UINT16 SetConsumable(UINT32 fileID, UINT16 consumable);
  // Clips only.
  UINT16 GetFileIDByName(const std::u16string& fileName, const std::u16string& location, UINT32* fileID);
  UINT16 GetFileDetail(UINT32 fileID, TagDetail* pData);
};

// Year x 100 + month of a packed FAT date and time.
UINT32 CreatedYYYYMM(UINT32 createdDate);
