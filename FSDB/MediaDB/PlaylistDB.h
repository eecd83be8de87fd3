// Named playlists kept as a table of names (PLID, ListName) and a table of memberships (FileID,
// PLID, PLorder) over one table of files: the music player's and the video player's. Places
// within a playlist run 1, 2, 3 ... without gaps; a file is at most once in a playlist; every
// operation finds a playlist by its name.

#pragma once

#include "FSDB/MediaDB/DBAccess.h"

struct PlaylistKind {
  const char* members;  // "MusicPlaylist"
  const char* names;    // "MusicPlaylistName"
  const char* files;    // "MusicFiles"
  const char* filter;   // which rows of `files` the lists show
  const char* columns;  // the list columns after FileID
  UINT32 mask;
  const char* setting;  // the last-played record: "MusicSetting"
};

// A player's library (music, video) is a PlaylistDB over its own tables and answers these calls.
class PlaylistDB {
 public:
  explicit PlaylistDB(const PlaylistKind& kind) : k_(kind) {}

  UINT16 AddPlaylist(const UNICHAR* name);
  UINT16 RenamePlaylist(const UNICHAR* oldName, const UNICHAR* newName);
  UINT16 RemovePlaylist(const UNICHAR* name);
  // Appends the file; an unknown name or a file already in the playlist changes nothing.
  UINT16 AddFileToPlaylist(UINT32 fileID, const UNICHAR* name);
  UINT16 RemoveFileFromPlaylist(UINT32 fileID, const UNICHAR* name);
  // Moves the file from place `currentOrd` to `newOrd`; the files between shift by one.
  UINT16 SetPlaylistOrder(const UNICHAR* name, UINT32 fileID, UINT16 currentOrd, UINT16 newOrd);
  UINT16 GetPlaylist(FSDB_ResultSet** result);
  UINT16 GetPlaylistNameExceptThisFile(FSDB_ResultSet** result, UINT32 fileID);
  UINT16 GetFileListAllExceptThisPlaylist(FSDB_ResultSet** result, const UNICHAR* name, UINT8 tflash);
  UINT16 GetFileListByPlaylist(FSDB_ResultSet** result, const UNICHAR* name);
  // Closes the gap the file leaves in one playlist (its own membership stays).
  UINT16 removeFileFromPlaylistByID(UINT32 fileID, UINT16 playlistID) { return CloseGap(nullptr, fileID, playlistID); }
  // Closes the gap the file leaves in one playlist (its own membership stays), on `db`.
  UINT16 CloseGap(FSDB_Fsdb db, UINT32 fileID, UINT32 plid);
  // Closes the file's gap in every playlist and removes its memberships, on the caller's
  // connection and inside its transaction.
  UINT16 LeaveAll(FSDB_Fsdb db, UINT32 fileID);
  // The last-played record: play counted, the record's FileID and PLID stored (a playlist of 1
  // or more by its name), in one transaction.
  UINT16 UpdatePlayInfo(UINT32 fileID, INT32 playlistID, const UNICHAR* name);
  UINT16 GetLastPlayInfo(UINT32* fileID, UNICHAR* fileName, UNICHAR* location, INT32* playlistID,
                         UNICHAR* playlistName);
  // 162 empties the play count, 163 the last-played time, of one file / of every file but one.
  UINT16 ResetPlayCountORLastPlayTime(UINT32 fileID, UINT8 searchMode);
  UINT16 ResetAllPlayCountORLastPlayTime(UINT32 fileID, UINT8 searchMode);

 private:
  const PlaylistKind& k_;
};
