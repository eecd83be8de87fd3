// Every PC-given name reaches SQL only through %W, which quotes it; no text is pasted into a
// statement as it came.

#include "usb/mtp_db_bridge.h"

#include <cstring>

#include "FSDB/MediaDB/DBAccess.h"

namespace {

constexpr UINT32 kMask = KDB_MUSIC;

INT32 look_up(const char* name, const char* sql, const UNICHAR* file, const UNICHAR* folder, UINT32* id) {
  DbCall c(kMask, name);
  const UINT16 rc = c.Query(sql, file, folder);
  if (rc == 0 && c.Next()) c.U32(0, id);
  return rc;
}

INT32 in_transaction(const char* name, const char* first, const char* second, const UNICHAR* a,
                     const UNICHAR* b) {
  DbCall c(kMask, name);
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  rc = c.Update(first, a, b);
  if (rc == 0 && second) rc = c.Update(second, a, b);
  return c.End(rc);
}

INT32 update(const char* name, const char* sql, const UNICHAR* a, const UNICHAR* b = nullptr,
             const UNICHAR* c1 = nullptr, const UNICHAR* d = nullptr) {
  DbCall c(kMask, name);
  return c.Update(sql, a, b, c1, d);
}

// Appends a file to a music or video playlist once, after the playlist's last place.
INT32 add_to_list(const char* names, const char* entries, UINT32 fileID, const UNICHAR* list) {
  DbCall c(kMask, "AddFileToPlaylist");
  UINT16 plid = 0;
  UINT16 rc = c.Query((std::string("SELECT PLID FROM ") + names + " WHERE ListName='%W'").c_str(), list);
  if (rc == 0 && c.Next()) c.U16(0, &plid);
  if (plid == 0) return rc;
  UINT16 order = 0;
  rc = c.Query((std::string("SELECT MAX(PLorder)+1 FROM ") + entries + " WHERE PLID=%d").c_str(), plid);
  if (rc == 0) {
    if (c.Next()) c.U16(0, &order);
    if (order == 0) order = 1;
  }
  rc = c.Begin();
  if (rc != 0) return rc;
  UINT32 count = 0;
  rc = c.Query((std::string("SELECT count(*) FROM ") + entries + " WHERE PLID=%d AND fileID=%d").c_str(),
               plid, fileID);
  if (rc == 0 && c.Next()) c.U32(0, &count);
  if (rc != 0 || count != 0) return c.End(rc);
  rc = c.Update((std::string("INSERT INTO ") + entries + " VALUES(%d, %d, %d)").c_str(), fileID, plid, order);
  return c.End(rc);
}

const char* drive_word(UINT8 internal, bool upper) {
  if (upper) return internal ? "A/Media player" : "B/Media player";
  return internal ? "a/Media player" : "b/Media player";
}

}  // namespace

INT32 AddFile_InMusic(const Music_insert* m, UINT8 updated) {
  DbCall c(kMask, "AddFile_InMusic");
  return c.Update(
      "INSERT INTO MusicFiles(FileID,Title,Artist,Album,Genre,FileName,Location,AlbumImageSize,Format,FileSize,"
      "Duration,PlayCount,BTVisible,Locked,DoNotPlay,CreatedDate,ModifiedDate,LastPlayedDate,ProtectionStatus,"
      "Consumable,Updated) VALUES(NULL,'%W','%W','%W','%W','%W','%W',%u,'%W',%u,%u,0,0,0,0,%u,%u,0,%u,%u,%u)",
      m->Title, m->Artist, m->Album, m->Genre, m->FileName, m->Location, static_cast<unsigned>(m->AlbumImageSize),
      m->Format, static_cast<unsigned>(m->FileSize), static_cast<unsigned>(m->Duration),
      static_cast<unsigned>(m->CreatedDate), static_cast<unsigned>(m->ModifiedDate),
      static_cast<unsigned>(m->ProtectionStatus), static_cast<unsigned>(m->Consumable), static_cast<unsigned>(updated));
}

namespace {
INT32 add_vni(const char* name, const Video_insert* v, UINT8 updated, bool picture) {
  DbCall c(kMask, name);
  const UINT32 year = (v->CreatedDate >> 25) + 1980, month = (v->CreatedDate >> 21) & 0xF;
  return c.Update(
      "INSERT INTO VNIFiles(FileID,APPID,FileName,Location,Title,FileSize,Format,Type,BTVisible,Locked,DoNotPlay,"
      "Xres,Yres,Quality,Bitrate,Duration,CreatedDate,CreatedYYYYMM,ModifiedDate,LastPlayedDate,PlayCount,"
      "ProtectionStatus,Consumable,Updated) VALUES(NULL,%u,'%W','%W','%W',%u,'%W',%u,0,0,0,%u,%u,0,0,%u,%u,%u,%u,0,0,"
      "%u,%u,%u)",
      picture ? 4u : 0u, v->FileName, v->Location, v->Title, static_cast<unsigned>(v->FileSize), v->Format,
      picture ? 1u : 0u, picture ? static_cast<unsigned>(v->Xres) : 0u, picture ? static_cast<unsigned>(v->Yres) : 0u,
      picture ? 0u : static_cast<unsigned>(v->Duration), static_cast<unsigned>(v->CreatedDate),
      static_cast<unsigned>(year * 100 + month), static_cast<unsigned>(v->ModifiedDate),
      static_cast<unsigned>(v->ProtectionStatus), static_cast<unsigned>(v->Consumable), static_cast<unsigned>(updated));
}
}  // namespace

INT32 AddFile_InVideo(const Video_insert* v, UINT8 updated) { return add_vni("AddFile_InVideo", v, updated, false); }
INT32 AddFile_InImage(const Video_insert* v, UINT8 updated) { return add_vni("AddFile_InImage", v, updated, true); }

INT32 GetFileNamesByPlaylist(UINT8 kind, const UNICHAR* list,
                             BOOLEAN (*each)(const UNICHAR*, const UNICHAR*, VOID*), VOID* ctx) {
  // Music lists only songs the players play, video lists only clips (not the pictures of the
  // same table), both in the list's own order; an album lists its files by type, then name.
  static const char* const kSql[] = {
      "SELECT f.FileName, f.Location FROM MusicPlaylist p, MusicFiles f WHERE p.PLID=(SELECT PLID FROM "
      "MusicPlaylistName WHERE ListName='%W') AND p.FileID=f.FileID AND f.Format IN ('MP3','AAC','M4A','WMA','OGG') "
      "ORDER BY p.PLorder",
      "SELECT f.FileName, f.Location FROM VideoPlaylist p, VNIFiles f WHERE p.PLID=(SELECT PLID FROM "
      "VideoPlaylistName WHERE ListName='%W') AND p.FileID=f.FileID AND f.Format IN ('MP4','3GP','AVI','WMV','ASF',"
      "'3GPP','3G2','K3G') AND f.Type=0 ORDER BY p.PLorder",
      "SELECT f.FileName, f.Location FROM AlbumCategory p, VNIFiles f WHERE p.CategoryID=(SELECT CategoryID FROM "
      "AlbumCategoryName WHERE CategoryName='%W') AND p.FileID=f.FileID ORDER BY f.Type ASC, f.Filename ASC",
  };
  if (kind > 2) return 0;
  DbCall c(kMask, "GetFileListByPlaylist");
  const UINT16 rc = c.Query(kSql[kind], list);
  static UNICHAR name[256], location[256];
  while (rc == 0 && c.Next()) {
    c.Str(0, name, 256);
    c.Str(1, location, 256);
    if (!each(name, location, ctx)) break;
  }
  return rc;
}

INT32 GetFileIDByName_InMusic(const UNICHAR* f, const UNICHAR* l, UINT32* id) {
  return look_up("GetFileIDByName_InMusic", "SELECT FileID FROM MusicFiles WHERE FileName='%W' AND Location='%W'",
                 f, l, id);
}
INT32 GetFileIDByName_InVideo(const UNICHAR* f, const UNICHAR* l, UINT32* id) {
  return look_up("GetFileIDByName_InVideo", "SELECT FileID FROM VNIFiles WHERE FileName='%W' AND Location='%W'",
                 f, l, id);
}

INT32 GetFileDetail_InMusic(const UNICHAR* f, const UNICHAR* l, _TagDetail* d) {
  std::memset(d, 0, sizeof *d);
  DbCall c(kMask, "GetFileDetail_InMusic");
  const UINT16 rc = c.Query(
      "SELECT Artist, Album, Genre, FileName, Location, Title, Format, FileSize, Duration, CreatedDate, Locked, "
      "ProtectionStatus, Consumable FROM MusicFiles WHERE FileName='%W' AND Location='%W'",
      f, l);
  if (rc != 0 || !c.Next()) return rc;
  c.Str(0, d->Artist, 30);
  c.Str(1, d->Album, 30);
  c.Str(2, d->Genre, 30);
  c.Str(3, d->FileName, 256);
  c.Str(4, d->Location, 256);
  c.Str(5, d->Title, 30);
  c.Str(6, d->Format, 10);
  c.U32(7, &d->FileSize);
  c.U32(8, &d->Duration);
  c.U32(9, &d->CreatedDate);
  c.U8(10, &d->Locked);
  c.U16(11, &d->ProtectionStatus);
  c.U8(12, &d->Consumable);
  return rc;
}

INT32 GetFileDetail_InVideo(const UNICHAR* f, const UNICHAR* l, _TagDetail* d) {
  std::memset(d, 0, sizeof *d);
  DbCall c(kMask, "GetFileDetail_InVideo");
  const UINT16 rc = c.Query(
      "SELECT FileName, Location, Title, Format, FileSize, Duration, CreatedDate, Locked, ProtectionStatus, "
      "Consumable FROM VNIFiles WHERE FileName='%W' AND Location='%W'",
      f, l);
  if (rc != 0 || !c.Next()) return rc;
  c.Str(0, d->FileName, 256);
  c.Str(1, d->Location, 256);
  c.Str(2, d->Title, 30);
  c.Str(3, d->Format, 10);
  c.U32(4, &d->FileSize);
  c.U32(5, &d->Duration);
  c.U32(6, &d->CreatedDate);
  c.U8(7, &d->Locked);
  c.U16(8, &d->ProtectionStatus);
  c.U8(9, &d->Consumable);
  return rc;
}

INT32 RemoveFileByPath_InMusic(const UNICHAR* f, const UNICHAR* l) {
  return in_transaction("RemoveFileByPath_InMusic",
                        "DELETE FROM MusicFiles WHERE FileName='%W' AND Location='%W'", nullptr, f, l);
}
INT32 RemoveFileByPath_InVideo(const UNICHAR* f, const UNICHAR* l) {
  return in_transaction("RemoveFileByPath_InVideo",
                        "DELETE FROM VNIFiles WHERE FileName='%W' AND Location='%W'", nullptr, f, l);
}

INT32 RemoveAllFiles_InMusic(UINT8 internal) {
  if (internal > 1) return 1;
  DbCall c(kMask, "RemoveAllFiles_InMusic");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  const char* word = drive_word(internal, false);
  rc = c.Update("DELETE FROM MusicPlaylist WHERE FileID IN (SELECT FileID FROM MusicFiles WHERE Location LIKE '/%q/%%')",
                word);
  if (rc == 0) rc = c.Update("DELETE FROM MusicFiles WHERE Location LIKE '/%q/%%'", word);
  return c.End(rc);
}

INT32 RemoveAllFiles_InVideo(UINT8 internal) {
  if (internal > 1) return 1;
  DbCall c(kMask, "RemoveAllFiles_InVideo");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  rc = c.Update("DELETE FROM VNIFiles WHERE UPPER(Location) LIKE '/%q/%%'", drive_word(internal, true));
  return c.End(rc);
}

INT32 RenameFile_InMusic(const UNICHAR* on, const UNICHAR* ol, const UNICHAR* nn, const UNICHAR* nl) {
  return update("RenameFile_InMusic",
                "UPDATE MusicFiles SET Filename='%W', Location='%W' WHERE Filename='%W' AND Location='%W'", nn,
                nl, on, ol);
}
INT32 RenameFile_InVideo(const UNICHAR* on, const UNICHAR* ol, const UNICHAR* nn, const UNICHAR* nl) {
  return update("RenameFile_InVideo",
                "UPDATE VNIFiles SET Filename='%W', Location='%W' WHERE Filename='%W' AND Location='%W'", nn, nl,
                on, ol);
}

INT32 AddPlaylist_InMusic(const UNICHAR* n) {
  return update("AddPlaylist_InMusic", "INSERT INTO MusicPlaylistName VALUES(NULL, '%W')", n);
}
INT32 AddPlaylist_InVideo(const UNICHAR* n) {
  return update("AddPlaylist_InVideo", "INSERT INTO VideoPlaylistName VALUES(NULL, '%W')", n);
}
INT32 AddPlaylist_InAlbum(const UNICHAR* n) {
  return update("AddPlaylist_InAlbum", "INSERT INTO AlbumCategoryName VALUES(NULL, '%W')", n);
}

INT32 AddFileToPlaylist_InMusic(UINT32 id, const UNICHAR* n) {
  return add_to_list("MusicPlaylistName", "MusicPlaylist", id, n);
}
INT32 AddFileToPlaylist_InVideo(UINT32 id, const UNICHAR* n) {
  return add_to_list("VideoPlaylistName", "VideoPlaylist", id, n);
}
INT32 AddFileToPlaylist_InAlbum(UINT32 id, const UNICHAR* n) {
  DbCall c(kMask, "AddFileToPlaylist_InAlbum");
  UINT32 category = 0;
  UINT16 rc = c.Query("SELECT CategoryID FROM AlbumCategoryName WHERE CategoryName='%W'", n);
  if (rc == 0 && c.Next()) c.U32(0, &category);
  if (category == 0) return rc;
  UINT32 count = 0;
  rc = c.Query("SELECT count(*) FROM AlbumCategory WHERE CategoryID=%d AND fileID=%d", category, id);
  if (rc == 0 && c.Next()) c.U32(0, &count);
  if (rc != 0 || count != 0) return rc;
  return c.Update("INSERT INTO AlbumCategory VALUES(%d, %d)", id, category);
}

INT32 RemovePlaylist_InMusic(const UNICHAR* n) {
  return in_transaction("RemovePlaylist_InMusic",
                        "DELETE FROM MusicPlaylist WHERE PLID=(SELECT PLID FROM MusicPlaylistName WHERE ListName='%W')",
                        "DELETE FROM MusicPlaylistName WHERE ListName='%W'", n, nullptr);
}
INT32 RemovePlaylist_InVideo(const UNICHAR* n) {
  return in_transaction("RemovePlaylist_InVideo",
                        "DELETE FROM VideoPlaylist WHERE PLID=(SELECT PLID FROM VideoPlaylistName WHERE ListName='%W')",
                        "DELETE FROM VideoPlaylistName WHERE ListName='%W'", n, nullptr);
}
INT32 RemovePlaylist_InAlbum(const UNICHAR* n) {
  return in_transaction(
      "RemovePlaylist_InAlbum",
      "DELETE FROM AlbumCategory WHERE CategoryID=(SELECT CategoryID FROM AlbumCategoryName WHERE CategoryName='%W')",
      "DELETE FROM AlbumCategoryName WHERE CategoryName='%W'", n, nullptr);
}

INT32 RenamePlaylist_InMusic(const UNICHAR* o, const UNICHAR* n) {
  return update("RenamePlaylist_InMusic", "UPDATE MusicPlaylistName SET ListName='%W' WHERE ListName='%W'", n, o);
}
INT32 RenamePlaylist_InVideo(const UNICHAR* o, const UNICHAR* n) {
  return update("RenamePlaylist_InVideo", "UPDATE VideoPlaylistName SET ListName='%W' WHERE ListName='%W'", n, o);
}
INT32 RenamePlaylist_InAlbum(const UNICHAR* o, const UNICHAR* n) {
  return update("RenamePlaylist_InAlbum", "UPDATE AlbumCategoryName SET CategoryName='%W' WHERE CategoryName='%W'",
                n, o);
}
