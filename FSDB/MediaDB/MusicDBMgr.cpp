#include "FSDB/MediaDB/MusicDBMgr.h"

#include <cstdio>

#include "FSDB/MediaDB/PlaylistDB.h"

namespace {

const char kMusicFormats[] = "Format IN ('MP3', 'AAC', 'M4A', 'WMA', 'OGG')";

const PlaylistKind kMusicPlaylists = {"MusicPlaylist",
                                      "MusicPlaylistName",
                                      "MusicFiles",
                                      kMusicFormats,
                                      "FileName, Location, BTVisible, Locked, DoNotPlay",
                                      KDB_MUSIC,
                                      "MusicSetting"};

PlaylistDB Playlists() { return PlaylistDB(kMusicPlaylists); }

const char* DriveWord(UINT8 isInternalMemory) { return isInternalMemory == 1 ? "a" : "b"; }

const char kNoCardAnd[] = "AND Location NOT LIKE '/b/%'";

UINT16 SetFlag(const char* name, const char* column, UINT32 fileID, int value) {
  return SetFileColumn(KDB_MUSIC, name, "MusicFiles", column, fileID, value);
}

UINT16 SetTag(const char* name, const char* column, UINT32 fileID, const UNICHAR* text) {
  DbCall c(KDB_MUSIC, name);
  return c.Update("UPDATE MusicFiles SET %s='%W' WHERE FileID=%d", column, text, fileID);
}

UINT16 GetFlag(const char* name, const char* column, UINT32 fileID, char* value) {
  return GetFileColumn(KDB_MUSIC, name, "MusicFiles", column, fileID, value);
}

// Every row of a folder tree and their memberships, in one transaction; the other members keep
// their places.
UINT16 RemoveTree(const UNICHAR* folder) {
  DbCall c(KDB_MUSIC, "RemoveAllFiles(1)");
  const std::string match = FolderMatch("Location", folder);
  UINT16 rc = c.Begin();
  if (rc == 0) {
    rc = c.Update("DELETE FROM MusicPlaylist WHERE FileID IN (SELECT FileID FROM MusicFiles WHERE %s)", match.c_str());
    if (rc == 0) {
      c.Name("RemoveAllFiles(2)");
      rc = c.Update("DELETE FROM MusicFiles WHERE %s", match.c_str());
    }
    rc = c.End(rc);
  }
  return rc;
}

}  // namespace

MusicDB::MusicDB() : PlaylistDB(kMusicPlaylists) {}

const char* MusicListColumn(UINT8 searchMode) {
  static const char* const kColumns[] = {"Artist", "Album",     "Genre",         "Filename",
                                         "Title",  "PlayCount", "LastPlayedDate"};
  if (searchMode < ECMD_PMP_LIST_BY_ARTIST || searchMode > ECMD_PMP_LAST_PLAYED_DATE) return nullptr;
  return kColumns[searchMode - ECMD_PMP_LIST_BY_ARTIST];
}

UINT16 MusicDB::AddFile(Music_t* d, UINT8 updated) {
  DbCall c(KDB_MUSIC, "AddFile");
  return c.Update(
      "INSERT INTO MusicFiles VALUES(NULL, '%W', '%W', '%W', '%W', '%W', '%W', %d, '%W', %d, %d, 0, 0, 0, 0, %d, %d, "
      "0, %d, %d, %d)",
      d->Title, d->Artist, d->Album, d->Genre, d->FileName, d->Location, d->AlbumImageSize, d->Format, d->FileSize,
      d->Duration, d->CreatedDate, d->ModifiedDate, d->ProtectionStatus, d->Consumable, updated);
}

UINT16 MusicDB::UpdateOrAddFile(Music_t* d) {
  INT32 changed = 0;
  {
    DbCall c(KDB_MUSIC, "UpdateOrAddFile");
    const UINT16 rc = c.Update(
        "UPDATE MusicFiles SET Title='%W', Artist='%W', Album='%W', Genre='%W',AlbumImageSize=%d, Format='%W', "
        "FileSize=%d, Duration=%d,CreatedDate=%d, Updated=1 WHERE FileName='%W' AND Location='%W'",
        d->Title, d->Artist, d->Album, d->Genre, d->AlbumImageSize, d->Format, d->FileSize, d->Duration, d->CreatedDate,
        d->FileName, d->Location);
    if (rc != 0) return rc;
    changed = c.Changed();
  }
  return changed == 0 ? AddFile(d, 1) : 0;
}

UINT16 MusicDB::UpdateAlbumImageSize(UINT32 imageSize, const UNICHAR* location, const UNICHAR* fileName) {
  DbCall c(KDB_MUSIC, "UpdateAlbumImageSize");
  return c.Update("UPDATE MusicFiles SET AlbumImageSize=%d WHERE FileName='%W' AND Location='%W'", imageSize, fileName,
                  location);
}

UINT16 MusicDB::RemoveFile(UINT32 fileID) {
  DbCall c(KDB_MUSIC, "RemoveFile(1)");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  rc = c.Update("DELETE FROM MusicFiles WHERE FileID=%d", fileID);
  if (rc == 0) rc = Playlists().LeaveAll(c.db(), fileID);
  return c.End(rc);
}

UINT16 MusicDB::DeleteMusicDBByLocation(FSDB_Fsdb* db, UINT32 fileID) {
  DbCall c(KDB_MUSIC, "DeleteMusicDBByLocation(1-1)", *db);
  const UINT16 rc = c.Update("DELETE FROM MusicFiles WHERE FileID=%d", fileID);
  return rc != 0 ? rc : Playlists().LeaveAll(*db, fileID);
}

UINT16 MusicDB::RemoveAllFiles(UINT8 isInternalMemory) {
  if (isInternalMemory > 1) return 1;
  const std::u16string drive = isInternalMemory == 1 ? u"/a/" : u"/b/";
  return RemoveTree(drive.c_str());
}

UINT16 MusicDB::RemoveAllMtpFiles(UINT8 isInternalMemory) {
  if (isInternalMemory > 1) return 1;
  const std::u16string folder = isInternalMemory == 1 ? u"/a/Media player/" : u"/b/Media player/";
  return RemoveTree(folder.c_str());
}

UINT16 MusicDB::RemoveNotUpdatedFiles(UINT8 isInternalMemory) {
  if (isInternalMemory > 1) return 1;
  DbCall c(KDB_MUSIC, "RemoveNotUpdatedFiles(1)");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  rc =
      c.Update("DELETE FROM MusicFiles WHERE Updated=0 AND UPPER(Location) LIKE '/%q/%%'", DriveWord(isInternalMemory));
  if (rc == 0) {
    c.Name("RemoveNotUpdatedFiles(2)");
    rc = c.Update("UPDATE MusicFiles SET Updated=0 WHERE UPPER(Location) LIKE '/%q/%%'", DriveWord(isInternalMemory));
  }
  return c.End(rc);
}

UINT16 MusicDB::RemovedToMusicDB(const UNICHAR* name, const UNICHAR* location) {
  DbCall c(KDB_MUSIC, "RemovedToMusicDB");
  return c.Update("DELETE FROM MusicFiles WHERE Filename='%W' AND Location='%W'", name, location);
}

UINT16 MusicDB::GetFileListAllForDBUpdate(FSDB_ResultSet** pResult, const FSDB_CHAR* rootpath) {
  const std::u16string folder = u"/" + Utf8ToWide(rootpath);
  const std::string match = FolderMatch("Location", folder.c_str());
  return DbCall::List(KDB_MUSIC, "GetFileListAllForDBUpdate", pResult,
                      "SELECT FileID, FileName, Location, ModifiedDate FROM MusicFiles WHERE %s ORDER BY Filename",
                      match.c_str());
}

UINT16 MusicDB::RenameFile(const UNICHAR* oldName, const UNICHAR* oldLocation, const UNICHAR* newName,
                           const UNICHAR* newLocation) {
  DbCall c(KDB_MUSIC, "RenameFile");
  return c.Update("UPDATE MusicFiles SET Filename='%W', Location='%W' WHERE Filename='%W' AND Location='%W'", newName,
                  newLocation, oldName, oldLocation);
}

UINT16 MusicDB::RenameMusicDBByLocation(FSDB_Fsdb* db, const FSDB_CHAR* newLocation, const FSDB_CHAR* location) {
  DbCall c(KDB_MUSIC, "RenameMusicDBByLocation", *db);
  return c.Update("UPDATE MusicFiles SET Location='%q' WHERE Location='%q'", newLocation, location);
}

UINT16 MusicDB::SetFileBTVisible(UINT32 id, char v) { return SetFlag("SetFileBTVisible", "BTVisible", id, v); }
UINT16 MusicDB::SetFileLock(UINT32 id, char v) { return SetFlag("SetFileLock", "Locked", id, v); }
UINT16 MusicDB::SetDoNotPlay(UINT32 id, char v) { return SetFlag("SetDoNotPlay", "DoNotPlay", id, v); }
UINT16 MusicDB::SetProtectionStatus(UINT32 id, UINT16 v) {
  return SetFlag("SetProtectionStatus", "ProtectionStatus", id, v);
}
UINT16 MusicDB::SetConsumable(UINT32 id, UINT16 v) { return SetFlag("SetConsumable", "Consumable", id, v); }
UINT16 MusicDB::SetTitle(UINT32 id, const UNICHAR* t) { return SetTag("SetTitle", "Title", id, t); }
UINT16 MusicDB::SetArtist(UINT32 id, const UNICHAR* t) { return SetTag("SetArtist", "Artist", id, t); }
UINT16 MusicDB::SetGenre(UINT32 id, const UNICHAR* t) { return SetTag("SetGenre", "Genre", id, t); }

UINT16 MusicDB::SetMTPMeta(UINT32 fileID, const UNICHAR* title, const UNICHAR* artist, const UNICHAR* genre,
                           const UNICHAR* fileName) {
  DbCall c(KDB_MUSIC, "SetMTPMeta");
  return c.Update("UPDATE MusicFiles SET Title='%W', Artist='%W', Genre='%W', Filename='%W' WHERE FileID=%d", title,
                  artist, genre, fileName, fileID);
}

UINT16 MusicDB::GetFileIDByName(const std::u16string& fileName, const std::u16string& location, UINT32* fileID) {
  DbCall c(KDB_MUSIC, "GetFileIDByName");
  const UINT16 rc = c.Query("SELECT FileID FROM MusicFiles WHERE FileName='%W' AND Location='%W'", fileName.c_str(),
                            location.c_str());
  if (rc == 0 && c.Next()) c.U32(0, fileID);
  return rc;
}

UINT16 MusicDB::GetFileBTVisible(UINT32 id, char* v) { return GetFlag("GetFileBTVisible", "BTVisible", id, v); }
UINT16 MusicDB::GetFileLock(UINT32 id, char* v) { return GetFlag("GetFileLock", "Locked", id, v); }
UINT16 MusicDB::GetDoNotPlay(UINT32 id, char* v) { return GetFlag("GetDoNotPlay", "DoNotPlay", id, v); }

UINT16 MusicDB::GetAlbumImageSize(UINT32 fileID, UINT32* imageSize) {
  DbCall c(KDB_MUSIC, "GetAlbumImageSize");
  const UINT16 rc = c.Query("SELECT AlbumImageSize FROM MusicFiles WHERE FileID=%d", fileID);
  if (rc == 0 && c.Next()) c.U32(0, imageSize);
  return rc;
}

UINT16 MusicDB::GetAlbumInfoToMusicDB(const UNICHAR* fileName, const UNICHAR* location, UNICHAR* album, UNICHAR* artist,
                                      UINT32* imageSize) {
  DbCall c(KDB_MUSIC, "GetAlbumInfoToMusicDB");
  const UINT16 rc = c.Query(
      "SELECT Album, Artist, AlbumImageSize FROM MusicFiles WHERE FileName='%W' AND Location='%W'", fileName, location);
  if (rc == 0 && c.Next()) {
    c.Str(0, album, 30);
    c.Str(1, artist, 30);
    c.U32(2, imageSize);
  }
  return rc;
}

BOOLEAN MusicDB::ExistFileIDByAlbum(const UNICHAR* album) {
  DbCall c(KDB_MUSIC, "ExistFileIDByAlbum");
  return c.Query("SELECT FileID FROM MusicFiles WHERE Album='%W'", album) == 0 && c.Next() ? 1 : 0;
}

UINT16 MusicDB::GetFileDetail(UINT32 fileID, TagDetail* d) {
  d->Clear();
  DbCall c(KDB_MUSIC, "GetFileDetail");
  const UINT16 rc = c.Query(
      "SELECT FileName, Location, Title, Format, FileSize, Duration, BTVisible, CreatedDate, Locked, "
      "ProtectionStatus, Consumable FROM MusicFiles WHERE FileID=%d",
      fileID);
  if (rc == 0 && c.Next()) {
    ReadTagDetail(c, d);
    c.U16(9, &d->ProtectionStatus);
    c.I8(10, &d->Consumable);
  }
  return rc;
}

UINT16 MusicDB::GetFileListAll(FSDB_ResultSet** pResult, UINT8 searchMode, UINT32 limit, UINT8 tflash) {
  const UINT8 code = searchMode == ECMD_PMP_LIST_BY_PLAY_COUNT_AllTAB ? UINT8{ECMD_PMP_LIST_BY_PLAY_COUNT} : searchMode;
  const char* column = MusicListColumn(code);
  if (column == nullptr) column = MusicListColumn(ECMD_PMP_LIST_BY_FILENAME);
  const char* history = searchMode == ECMD_PMP_LIST_BY_PLAY_COUNT ? "AND PlayCount > 0"
                        : searchMode == ECMD_PMP_LAST_PLAYED_DATE ? "AND LastPlayedDate > 0"
                                                                  : "";
  const bool descending = code == ECMD_PMP_LIST_BY_PLAY_COUNT || code == ECMD_PMP_LAST_PLAYED_DATE;
  char limitText[32] = {};
  if (limit != 0) std::snprintf(limitText, sizeof limitText, "LIMIT %u", static_cast<unsigned>(limit));
  return DbCall::List(
      KDB_MUSIC, "GetFileListAll", pResult,
      "SELECT FileID, FileName, Location, BTVisible, Locked, Title, PlayCount, DoNotPlay, Album FROM MusicFiles WHERE "
      "%s %s %s ORDER BY %s COLLATE fsdb_cmp %s, Filename COLLATE fsdb_cmp ASC %s",
      kMusicFormats, tflash != 0 ? kNoCardAnd : "", history, column, descending ? "DESC" : "ASC", limitText);
}

UINT16 MusicDB::GetFileList(FSDB_ResultSet** pResult, UINT8 searchMode, UINT8 tflash) {
  const char* column = MusicListColumn(searchMode);
  if (column == nullptr) column = MusicListColumn(ECMD_PMP_LIST_BY_FILENAME);
  return DbCall::List(KDB_MUSIC, "GetFileList", pResult,
                      "SELECT %s FROM MusicFiles WHERE %s %s GROUP BY %s ORDER BY %s COLLATE fsdb_cmp", column,
                      kMusicFormats, tflash != 0 ? kNoCardAnd : "", column, column);
}

UINT16 MusicDB::GetFileListBy(FSDB_ResultSet** pResult, UINT8 searchMode, const UNICHAR* value, UINT8 tflash) {
  const char* column = MusicListColumn(searchMode);
  if (column == nullptr) column = MusicListColumn(ECMD_PMP_LIST_BY_FILENAME);
  return DbCall::List(
      KDB_MUSIC, "GetFileListBy", pResult,
      "SELECT FileID, FileName, Location, BTVisible, Locked, DoNotPlay FROM MusicFiles WHERE %s AND %s='%W' %s ORDER "
      "BY "
      "Filename COLLATE fsdb_cmp",
      kMusicFormats, column, value, tflash != 0 ? kNoCardAnd : "");
}

UINT16 MusicDB::GetFileListByFormat(FSDB_ResultSet** pResult, const UNICHAR* format, UINT8 tflash) {
  return DbCall::List(KDB_MUSIC, "GetFileListByFormat", pResult,
                      "SELECT FileID, FileName, Location FROM MusicFiles WHERE Format='%W' %s", format,
                      tflash != 0 ? kNoCardAnd : "");
}

UINT16 MusicDB::GetMTPFileListAll(FSDB_ResultSet** pResult, UINT8 tflash) {
  return DbCall::List(KDB_MUSIC, "GetMTPFileListAll", pResult, "SELECT FileID, FileName, Location FROM MusicFiles %s",
                      tflash != 0 ? "WHERE Location NOT LIKE '/b/%'" : "");
}

UINT16 MusicDB::GetFileListBTVisibleOn(FSDB_ResultSet** pResult, UINT8 tflash) {
  return DbCall::List(KDB_MUSIC, "GetFileListBTVisibleOn", pResult,
                      "SELECT FileName, Location FROM MusicFiles WHERE BTVisible=1 %s", tflash != 0 ? kNoCardAnd : "");
}

UINT16 MusicDB::SetModifiedDate(const UNICHAR* name, const UNICHAR* location, UINT32 modifiedDate) {
  DbCall c(KDB_MUSIC, "SetModifiedDate");
  return c.Update("UPDATE MusicFiles SET ModifiedDate=%d WHERE FileName='%W' AND Location='%W'", modifiedDate, name,
                  location);
}

std::u16string MTP_AlbumArtPath(const std::u16string& album) {
  if (album.empty() || album == u"." || album == u".." || album.find_first_of(u"/\\:") != std::u16string::npos) {
    return u"";
  }
  return u"/c/" + album + u".jpg";
}
