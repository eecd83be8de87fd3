// The video player's rows of VNIFiles, its playlists, play record and lists. Rows of any owner
// share VNIFiles; a row keeps the owner that added it.

#pragma once

#include <string>

#include "Apps/DB/DBAccess.h"
#include "Apps/DB/MetaDBCommonDef.h"

class VideoDB {
 public:
  UINT16 AddFile(Video_t* pData, UINT8 updated);
  UINT16 UpdateOrAddFile(Video_t* pData);
  // The row, its playlist places closed up and its memberships; all or nothing.
  UINT16 RemoveFile(UINT32 fileID);
  UINT16 DeleteVideoDBByLocation(FSDB_Fsdb* db, UINT32 fileID);
  UINT16 RemovedToVideoDB(const UNICHAR* name, const UNICHAR* location);
  UINT16 RemoveAllMtpFiles(UINT8 isInternalMemory);
  UINT16 RemoveNotUpdatedFiles(UINT8 isInternalMemory);
  UINT16 RenameFile(const UNICHAR* oldName, const UNICHAR* oldLocation, const UNICHAR* newName,
                    const UNICHAR* newLocation);
  UINT16 RenameVideoDBByLocation(FSDB_Fsdb* db, const FSDB_CHAR* newLocation, const FSDB_CHAR* location);

  UINT16 AddPlaylist(const UNICHAR* name);
  UINT16 RenamePlaylist(const UNICHAR* oldName, const UNICHAR* newName);
  UINT16 RemovePlaylist(const UNICHAR* name);
  UINT16 AddFileToPlaylist(UINT32 fileID, const UNICHAR* name);
  UINT16 RemoveFileFromPlaylist(UINT32 fileID, const UNICHAR* name);
  UINT16 removeFileFromPlaylistByID(UINT32 fileID, UINT16 playlistID);
  UINT16 SetPlaylistOrder(const UNICHAR* name, UINT32 fileID, UINT16 currentOrd, UINT16 newOrd);
  UINT16 GetPlaylist(FSDB_ResultSet** pResult);
  UINT16 GetPlaylistNameExceptThisFile(FSDB_ResultSet** pResult, UINT32 fileID);
  UINT16 GetFileListAllExceptThisPlaylist(FSDB_ResultSet** pResult, const UNICHAR* name, UINT8 tflash);
  UINT16 GetFileListByPlaylist(FSDB_ResultSet** pResult, const UNICHAR* name);
  UINT16 UpdatePlayInfo(UINT32 fileID, INT32 playlistID, const UNICHAR* playlistName);
  UINT16 GetLastPlayInfo(UINT32* fileID, UNICHAR* fileName, UNICHAR* location, INT32* playlistID,
                         UNICHAR* playlistName);
  UINT16 ResetPlayCountORLastPlayTime(UINT32 fileID, UINT8 searchMode);
  UINT16 ResetAllPlayCountORLastPlayTime(UINT32 fileID, UINT8 searchMode);
};

// Year x 100 + month of a packed FAT date and time.
UINT32 CreatedYYYYMM(UINT32 createdDate);
