// The music library: rows of MusicFiles, the music playlists, the library's lists and the play
// history. Every operation is its own conversation with the database task; the by-folder
// routines run on their caller's connection inside its transaction.

#pragma once

#include <string>

#include "FSDB/MediaDB/DBAccess.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "FSDB/MediaDB/PlaylistDB.h"

// The playlist calls and the play record come from PlaylistDB, on this library's tables.
class MusicDB : public PlaylistDB {
 public:
  MusicDB();
  UINT16 AddFile(Music_t* pData, UINT8 updated);
  // Refreshes the row of the same folder and name (FileID, flags and play history kept) or
  // adds one; either way the row is marked seen by this rebuild.
  UINT16 UpdateOrAddFile(Music_t* pData);
  UINT16 UpdateAlbumImageSize(UINT32 imageSize, const UNICHAR* location, const UNICHAR* fileName);
  // The row and its memberships, every playlist closed up; all or nothing.
  UINT16 RemoveFile(UINT32 fileID);
  UINT16 DeleteMusicDBByLocation(FSDB_Fsdb* db, UINT32 fileID);
  // isInternalMemory 1 the internal memory, 0 the card; anything else answers 1.
  UINT16 RemoveAllFiles(UINT8 isInternalMemory);
  UINT16 RemoveAllMtpFiles(UINT8 isInternalMemory);
  UINT16 RemoveNotUpdatedFiles(UINT8 isInternalMemory);
  UINT16 RemovedToMusicDB(const UNICHAR* name, const UNICHAR* location);
  // FileID, FileName, Location, ModifiedDate of the rows in and below "/" + rootpath.
  UINT16 GetFileListAllForDBUpdate(FSDB_ResultSet** pResult, const FSDB_CHAR* rootpath);
  // The file time of the row of this folder and name (a rebuild that refreshed it in place).
  UINT16 SetModifiedDate(const UNICHAR* name, const UNICHAR* location, UINT32 modifiedDate);
  UINT16 RenameFile(const UNICHAR* oldName, const UNICHAR* oldLocation, const UNICHAR* newName,
                    const UNICHAR* newLocation);
  UINT16 RenameMusicDBByLocation(FSDB_Fsdb* db, const FSDB_CHAR* newLocation, const FSDB_CHAR* location);
  UINT16 SetFileBTVisible(UINT32 fileID, char visible);
  UINT16 SetFileLock(UINT32 fileID, char locked);
  UINT16 SetDoNotPlay(UINT32 fileID, char doNotPlay);
  UINT16 SetProtectionStatus(UINT32 fileID, UINT16 protectionStatus);
  UINT16 SetConsumable(UINT32 fileID, UINT16 consumable);
  UINT16 SetTitle(UINT32 fileID, const UNICHAR* title);
  UINT16 SetArtist(UINT32 fileID, const UNICHAR* artist);
  UINT16 SetGenre(UINT32 fileID, const UNICHAR* genre);
  UINT16 SetMTPMeta(UINT32 fileID, const UNICHAR* title, const UNICHAR* artist, const UNICHAR* genre,
                    const UNICHAR* fileName);
  // Getters write only when the row exists.
  UINT16 GetFileIDByName(const std::u16string& fileName, const std::u16string& location, UINT32* fileID);
  UINT16 GetFileBTVisible(UINT32 fileID, char* visible);
  UINT16 GetFileLock(UINT32 fileID, char* locked);
  UINT16 GetDoNotPlay(UINT32 fileID, char* doNotPlay);
  UINT16 GetAlbumImageSize(UINT32 fileID, UINT32* imageSize);
  // Album and artist into buffers of 30 characters.
  UINT16 GetAlbumInfoToMusicDB(const UNICHAR* fileName, const UNICHAR* location, UNICHAR* album, UNICHAR* artist,
                               UINT32* imageSize);
  BOOLEAN ExistFileIDByAlbum(const UNICHAR* album);
  UINT16 GetFileDetail(UINT32 fileID, TagDetail* pData);

  // Lists; an unknown list-by code gives the list by file name. tflash leaves out the card.
  UINT16 GetFileListAll(FSDB_ResultSet** pResult, UINT8 searchMode, UINT32 limit, UINT8 tflash);
  UINT16 GetFileList(FSDB_ResultSet** pResult, UINT8 searchMode, UINT8 tflash);
  UINT16 GetFileListBy(FSDB_ResultSet** pResult, UINT8 searchMode, const UNICHAR* value, UINT8 tflash);
  UINT16 GetFileListByFormat(FSDB_ResultSet** pResult, const UNICHAR* format, UINT8 tflash);
  UINT16 GetMTPFileListAll(FSDB_ResultSet** pResult, UINT8 tflash);
  UINT16 GetFileListBTVisibleOn(FSDB_ResultSet** pResult, UINT8 tflash);
};

// The column of a list-by code, nullptr for a code that has none.
const char* MusicListColumn(UINT8 searchMode);

// Where the PC leaves the picture it sends for an album, "/c/" + album + ".jpg": MTP writes it
// there and the data manager's album-art rebuild reads it back by the same rule. Empty for an
// album text that is no plain file name (empty, "." or "..", or holding "/", "\" or ":").
std::u16string MTP_AlbumArtPath(const std::u16string& album);
