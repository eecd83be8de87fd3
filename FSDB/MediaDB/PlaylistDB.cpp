#include "FSDB/MediaDB/PlaylistDB.h"

#include "base/Settings/sys_time.h"

namespace {

const char kNoCard[] = "Location NOT LIKE '/b/%' AND";

// The playlist's number, 0 when none has the name.
UINT16 LookUp(DbCall& c, const PlaylistKind& k, const UNICHAR* name, UINT32* plid) {
  *plid = 0;
  const UINT16 rc = c.Query("SELECT PLID FROM %s WHERE ListName='%W'", k.names, name);
  if (rc == 0 && c.Next()) c.U32(0, plid);
  return rc;
}

}  // namespace

UINT16 PlaylistDB::AddPlaylist(const UNICHAR* name) {
  DbCall c(k_.mask, "AddPlaylist");
  return c.Update("INSERT INTO %s VALUES(NULL, '%W')", k_.names, name);
}

UINT16 PlaylistDB::RenamePlaylist(const UNICHAR* oldName, const UNICHAR* newName) {
  DbCall c(k_.mask, "RenamePlaylist");
  return c.Update("UPDATE %s SET ListName='%W' WHERE ListName='%W'", k_.names, newName, oldName);
}

UINT16 PlaylistDB::RemovePlaylist(const UNICHAR* name) {
  DbCall c(k_.mask, "RemovePlaylist(1)");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  rc = c.Update("DELETE FROM %s WHERE PLID=(SELECT PLID FROM %s WHERE ListName='%W')", k_.members, k_.names, name);
  if (rc == 0) {
    c.Name("RemovePlaylist(2)");
    rc = c.Update("DELETE FROM %s WHERE ListName='%W'", k_.names, name);
  }
  return c.End(rc);
}

UINT16 PlaylistDB::AddFileToPlaylist(UINT32 fileID, const UNICHAR* name) {
  DbCall c(k_.mask, "AddFileToPlaylist(1)");
  UINT32 plid = 0;
  UINT16 rc = LookUp(c, k_, name, &plid);
  if (plid == 0) return rc;
  UINT16 rc2 = c.Begin();
  if (rc2 != 0) return rc2;
  // The place is read inside the transaction, so two appends cannot take the same place.
  c.Name("AddFileToPlaylist(2)");
  UINT32 place = 0;
  rc = c.Query("SELECT MAX(PLorder)+1 FROM %s WHERE PLID=%d", k_.members, plid);
  if (rc == 0 && c.Next()) c.U32(0, &place);
  if (place == 0) place = 1;
  c.Name("AddFileToPlaylist(a)");
  UINT32 count = 0;
  rc = c.Query("SELECT count(*) FROM %s WHERE PLID=%d AND fileID=%d", k_.members, plid, fileID);
  if (rc == 0 && c.Next()) c.U32(0, &count);
  if (rc == 0 && count == 0) {
    c.Name("AddFileToPlaylist(3)");
    rc = c.Update("INSERT INTO %s VALUES(%d, %d, %d)", k_.members, fileID, plid, place);
  }
  return c.End(rc);
}

UINT16 PlaylistDB::CloseGap(FSDB_Fsdb db, UINT32 fileID, UINT32 plid) {
  DbCall c(k_.mask, "removeFileFromPlaylistByID", db);
  return c.Update(
      "UPDATE %s SET PLorder=PLorder-1 WHERE PLID=%d AND PLorder>(SELECT PLorder FROM %s WHERE FileID=%d AND PLID=%d)",
      k_.members, plid, k_.members, fileID, plid);
}

UINT16 PlaylistDB::RemoveFileFromPlaylist(UINT32 fileID, const UNICHAR* name) {
  DbCall c(k_.mask, "RemoveFileFromPlaylist(1)");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  UINT32 plid = 0;
  rc = LookUp(c, k_, name, &plid);
  if (rc == 0) rc = CloseGap(c.db(), fileID, plid);
  if (rc == 0) {
    c.Name("RemoveFileFromPlaylist(3)");
    rc = c.Update("DELETE FROM %s WHERE FileID=%d AND PLID=%d", k_.members, fileID, plid);
  }
  return c.End(rc);
}

UINT16 PlaylistDB::SetPlaylistOrder(const UNICHAR* name, UINT32 fileID, UINT16 currentOrd, UINT16 newOrd) {
  if (newOrd == currentOrd) return 0;
  DbCall c(k_.mask, "SetPlaylistOrder(1)");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  if (newOrd < currentOrd) {
    rc = c.Update(
        "UPDATE %s SET PLorder = PLorder+1 WHERE PLID = (SELECT PLID FROM %s WHERE ListName='%W') AND (PLorder >= "
        "%d) AND (PLorder < %d)",
        k_.members, k_.names, name, newOrd, currentOrd);
  } else {
    rc = c.Update(
        "UPDATE %s SET PLorder = PLorder-1 WHERE PLID = (SELECT PLID FROM %s WHERE ListName='%W') AND (PLorder <= "
        "%d) AND (PLorder > %d)",
        k_.members, k_.names, name, newOrd, currentOrd);
  }
  if (rc == 0) {
    c.Name("SetPlaylistOrder(2)");
    rc = c.Update("UPDATE %s SET PLorder=%d WHERE FileID=%d AND PLID=(SELECT PLID FROM %s WHERE ListName='%W')",
                  k_.members, newOrd, fileID, k_.names, name);
  }
  return c.End(rc);
}

UINT16 PlaylistDB::GetPlaylist(FSDB_ResultSet** result) {
  DbCall c(k_.mask, "GetPlaylist");
  const UINT16 rc = c.Query("SELECT ListName FROM %s ORDER BY PLID", k_.names);
  *result = c.Take();
  return rc;
}

UINT16 PlaylistDB::GetPlaylistNameExceptThisFile(FSDB_ResultSet** result, UINT32 fileID) {
  DbCall c(k_.mask, "GetPlaylistName");
  const UINT16 rc = c.Query("SELECT ListName FROM %s WHERE PLID NOT IN (SELECT PLID From %s WHERE FileID=%d)", k_.names,
                            k_.members, fileID);
  *result = c.Take();
  return rc;
}

UINT16 PlaylistDB::GetFileListAllExceptThisPlaylist(FSDB_ResultSet** result, const UNICHAR* name, UINT8 tflash) {
  DbCall c(k_.mask, "GetFileListAllExceptThisPlaylist");
  const UINT16 rc = c.Query(
      "SELECT FileID, %s FROM %s WHERE %s AND %s FileID NOT IN (SELECT FileID FROM %s WHERE PLID=(SELECT PLID FROM "
      "%s WHERE ListName='%W')) ORDER BY Filename COLLATE fsdb_cmp",
      k_.columns, k_.files, k_.filter, tflash != 0 ? kNoCard : "", k_.members, k_.names, name);
  *result = c.Take();
  return rc;
}

UINT16 PlaylistDB::GetFileListByPlaylist(FSDB_ResultSet** result, const UNICHAR* name) {
  DbCall c(k_.mask, "GetFileListByPlaylist");
  const UINT16 rc = c.Query(
      "SELECT %s.FileID, %s FROM %s, %s WHERE %s AND %s.PLID=(SELECT PLID FROM %s WHERE ListName='%W') AND "
      "%s.FileID = %s.FileID ORDER BY %s.PLorder",
      k_.files, k_.columns, k_.members, k_.files, k_.filter, k_.members, k_.names, name, k_.members, k_.files,
      k_.members);
  *result = c.Take();
  return rc;
}

UINT16 PlaylistDB::LeaveAll(FSDB_Fsdb db, UINT32 fileID) {
  DbCall q(k_.mask, "RemoveFile(2)", db);
  UINT16 rc = q.Query("SELECT PLID FROM %s WHERE fileID=%d GROUP BY PLID", k_.members, fileID);
  while (rc == 0 && q.Next()) {
    UINT32 plid = 0;
    q.U32(0, &plid);
    if (plid != 0) rc = CloseGap(db, fileID, plid);
  }
  if (rc != 0) return rc;
  DbCall c(k_.mask, "RemoveFile(3)", db);
  return c.Update("DELETE FROM %s WHERE FileID=%d", k_.members, fileID);
}

UINT16 PlaylistDB::UpdatePlayInfo(UINT32 fileID, INT32 playlistID, const UNICHAR* name) {
  const char* setting = k_.setting;
  DbCall c(k_.mask, "UpdatePlayInfo(1)");
  UINT16 rc = c.Begin();
  if (rc != 0) return rc;
  const int now = static_cast<int>(TheSystemTime.getCurrentTime());
  rc = c.Update("UPDATE %s SET PlayCount=PlayCount+1, LastPlayedDate=%d WHERE FileID=%d", k_.files, now, fileID);
  if (rc == 0) {
    c.Name("UpdatePlayInfo(2)");
    if (playlistID >= 1) {
      rc = c.Update("UPDATE %s SET FileID=%d, PLID=(SELECT PLID FROM %s WHERE ListName='%W')", setting, fileID,
                    k_.names, name);
    } else {
      rc = c.Update("UPDATE %s SET FileID=%d, PLID=%d", setting, fileID, playlistID);
    }
  }
  return c.End(rc);
}

UINT16 PlaylistDB::GetLastPlayInfo(UINT32* fileID, UNICHAR* fileName, UNICHAR* location, INT32* playlistID,
                                   UNICHAR* playlistName) {
  const char* setting = k_.setting;
  DbCall c(k_.mask, "GetLastPlayInfo(1)");
  UINT16 rc = c.Query("SELECT %s.FileID, %s.FileName, %s.Location, %s.PLID FROM %s, %s WHERE %s.FileID = %s.FileID",
                      setting, k_.files, k_.files, setting, setting, k_.files, setting, k_.files);
  if (rc == 0 && c.Next()) {
    c.U32(0, fileID);
    c.Str(1, fileName, 256);
    c.Str(2, location, 256);
    c.I32(3, playlistID);
  }
  if (rc != 0 || *fileID == 0) {
    *playlistID = 0;
    return rc;
  }
  if (*playlistID >= 1) {
    c.Name("GetLastPlayInfo(2)");
    rc = c.Query("SELECT %s.PLID, %s.ListName FROM %s, %s WHERE %s.PLID = %s.PLID", setting, k_.names, setting,
                 k_.names, setting, k_.names);
    if (rc == 0 && c.Next()) {
      c.I32(0, playlistID);
      c.Str(1, playlistName, 256);
    }
  }
  return rc;
}

UINT16 PlaylistDB::ResetPlayCountORLastPlayTime(UINT32 fileID, UINT8 searchMode) {
  const char* column = searchMode == 162 ? "PlayCount" : searchMode == 163 ? "LastPlayedDate" : nullptr;
  if (column == nullptr) return 1;
  DbCall c(k_.mask, "ResetPlayCountORLastPlayTime");
  return c.Update("UPDATE %s SET %s=0 WHERE FileID=%d", k_.files, column, fileID);
}

UINT16 PlaylistDB::ResetAllPlayCountORLastPlayTime(UINT32 fileID, UINT8 searchMode) {
  const char* column = searchMode == 162 ? "PlayCount" : searchMode == 163 ? "LastPlayedDate" : nullptr;
  if (column == nullptr) return 1;
  DbCall c(k_.mask, "ResetAllPlayCountORLastPlayTime");
  return c.Update("UPDATE %s SET %s=0 WHERE %s!=0 AND FileID!=%d", k_.files, column, column, fileID);
}
