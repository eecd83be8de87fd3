#include "FSDB/MediaDB/FMDB.h"

#include <string>

#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/MediaDB/VideoDBMgr.h"

namespace {

enum Kind : UINT8 { kMusic = 1, kVni = 2, kDocument = 3 };

// The rows' owners that follow their folder: the video player's and the album's.
UINT16 DeleteVniRow(FSDB_Fsdb db, UINT32 fileID) {
  DbCall q(KDB_FOLDER, "DeleteDBByLocation(2-1)", db);
  UINT16 rc = q.Query("SELECT APPID FROM VNIFiles WHERE FileID=%d", fileID);
  while (rc == 0 && q.Next()) {
    UINT8 owner = 0xFF;
    q.U8(0, &owner);
    if (owner == APPID_VIDEO) rc = VideoDB().DeleteVideoDBByLocation(&db, fileID);
    if (owner == APPID_ALBUM) rc = AlbumDB().DeleteAlbumDBByLocation(&db, fileID);
  }
  return rc;
}

}  // namespace

UINT16 FMDB::SetFileBTVisibleByLocation(const UNICHAR* folder, UINT8 visible) {
  DbCall c(KDB_FOLDER, "SetFileBTVisibleByLocation");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  rc = c.Update("UPDATE MusicFiles SET BTVisible=%d WHERE Location='%W'", visible, folder);
  if (rc == 0) {
    rc = visible == 1 ? c.Update("UPDATE VNIFiles SET BTVisible=BTVisible|%d WHERE Location='%W'", 1, folder)
                      : c.Update("UPDATE VNIFiles SET BTVisible=BTVisible&(~%d) WHERE Location='%W'", 1, folder);
  }
  if (rc == 0) rc = c.Update("UPDATE FileViewerFiles SET BTVisible=%d WHERE Location='%W'", visible, folder);
  return c.End(rc);
}

UINT16 FMDB::GetFileListBTVisibleOnByLocation(const UNICHAR* folder, FSDB_ResultSet** result) {
  return DbCall::List(
      KDB_FOLDER, "GetFileListBTVisibleOnByLocation", result,
      "SELECT FileName FROM MusicFiles WHERE BTVisible=1 AND Location='%W' UNION SELECT FileName FROM VNIFiles WHERE "
      "BTVisible&%d=%d AND Location='%W' UNION SELECT FileName FROM FileViewerFiles WHERE BTVisible=1 AND "
      "Location='%W'",
      folder, 1, 1, folder, folder);
}

UINT16 FMDB::GetBTVisibleStatusByLocation(const UNICHAR* folder, UINT8 check, UINT8* status) {
  *status = 0;
  if (check > 1) return 1;
  DbCall c(KDB_FOLDER, "GetFileListBTVisibleOnByLocation");
  UINT16 rc = check == 1 ? c.Query(
                               "SELECT BTVisible FROM MusicFiles WHERE BTVisible!=%d AND Location='%W' UNION SELECT "
                               "BTVisible FROM VNIFiles WHERE BTVisible!=BTVisible|%d AND Location='%W' UNION SELECT "
                               "BTVisible FROM FileViewerFiles WHERE BTVisible!=%d AND Location='%W'",
                               check, folder, 1, folder, check, folder)
                         : c.Query(
                               "SELECT BTVisible FROM MusicFiles WHERE BTVisible!=%d AND Location='%W' UNION SELECT "
                               "BTVisible FROM VNIFiles WHERE BTVisible!=BTVisible&(~%d) AND Location='%W' UNION "
                               "SELECT BTVisible FROM FileViewerFiles WHERE BTVisible!=%d AND Location='%W'",
                               check, folder, 1, folder, check, folder);
  if (rc == 0 && c.Next()) *status = 1;
  if (rc == 0 && check == 1 && *status == 0) {
    c.Name("GetFileListBTVisibleOnByLocation(2)");
    rc = c.Query(
        "SELECT BTVisible FROM MusicFiles WHERE Location='%W' UNION SELECT BTVisible&%d FROM VNIFiles WHERE "
        "Location='%W' UNION SELECT BTVisible FROM FileViewerFiles WHERE Location='%W'",
        folder, 1, folder, folder);
    if (rc == 0 && !c.Next()) *status = 1;
  }
  return rc;
}

UINT16 FMDB::DeleteDBByLocation(const UNICHAR* folder, FSDB_ResultSet** result) {
  const std::string match = FolderMatch("Location", folder);
  DbCall c(KDB_MUSIC, "DeleteDBByLocation(1-1)");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  rc = c.Query("SELECT Album, Artist, AlbumImageSize FROM MusicFiles WHERE %s", match.c_str());
  *result = c.Take();
  if (rc == 0) {
    c.Name("DeleteDBByLocation(1-4)");
    rc = c.Query(
        "SELECT 1, FileID FROM MusicFiles WHERE %s UNION SELECT 2, FileID FROM VNIFiles WHERE %s UNION SELECT 3, "
        "FileID "
        "FROM FileViewerFiles WHERE %s",
        match.c_str(), match.c_str(), match.c_str());
  }
  FSDB_Fsdb db = c.db();
  while (rc == 0 && c.Next()) {
    UINT8 kind = 0;
    UINT32 fileID = 0;
    c.U8(0, &kind);
    c.U32(1, &fileID);
    if (kind == kMusic) rc = MusicDB().DeleteMusicDBByLocation(&db, fileID);
    if (kind == kVni) rc = DeleteVniRow(db, fileID);
    if (kind == kDocument) rc = FileViewerDB().DeleteFileViewerDBByLocation(&db, fileID);
  }
  return c.End(rc);
}

UINT16 FMDB::RenameDBByLocation(const UNICHAR* oldFolder, const UNICHAR* newFolder) {
  // Whole characters: the folders as UTF-8, as the rows hold them. The matched start of a row's
  // folder differs from the old folder at most in the case of ASCII letters, so it has the same
  // length in bytes.
  const std::string from = FolderUtf8(oldFolder);
  const std::string to = FolderUtf8(newFolder);
  if (from == to) return 0;
  const std::string match = FolderMatch("Location", oldFolder);
  DbCall c(KDB_FOLDER, "RenameDBByLocation(1-2)");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  rc = c.Query(
      "SELECT 1, Location FROM MusicFiles WHERE %s UNION SELECT 2, Location FROM VNIFiles WHERE %s UNION SELECT 3, "
      "Location FROM FileViewerFiles WHERE %s",
      match.c_str(), match.c_str(), match.c_str());
  FSDB_Fsdb db = c.db();
  while (rc == 0 && c.Next()) {
    UINT8 kind = 0;
    std::string location;
    c.U8(0, &kind);
    if (!c.Utf8(1, &location) || location.size() < from.size()) continue;
    const std::string moved = to + location.substr(from.size());
    if (kind == kMusic) rc = MusicDB().RenameMusicDBByLocation(&db, moved.c_str(), location.c_str());
    // Every row of the folder moves with it, whichever application owns it.
    if (kind == kVni) rc = VideoDB().RenameVideoDBByLocation(&db, moved.c_str(), location.c_str());
    if (kind == kDocument) rc = FileViewerDB().RenameFileViewerDBByLocation(&db, moved.c_str(), location.c_str());
  }
  return c.End(rc);
}
