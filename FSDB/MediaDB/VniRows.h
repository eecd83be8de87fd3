// The statements on VNIFiles rows that the video player's and the album's tables share.

#pragma once

#include <string>

#include "FSDB/MediaDB/DBAccess.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"

namespace vni {

UINT16 InsertVideo(APPID_TYPE owner, Video_t* d, UINT8 updated);
UINT16 InsertImage(APPID_TYPE owner, _Image_t* d, UINT8 updated);
// Refresh the row of the same folder and name, whoever owns it; *changed rows.
UINT16 RefreshVideo(Video_t* d, INT32* changed);
UINT16 RefreshImage(_Image_t* d, INT32* changed);
// The refreshed row, or when there is none a new one of `owner`, marked seen by this rebuild.
UINT16 RefreshOrInsert(APPID_TYPE owner, Video_t* d);
UINT16 RefreshOrInsert(APPID_TYPE owner, _Image_t* d);
UINT16 RemoveByName(const char* op, const UNICHAR* name, const UNICHAR* location);
// Every row in and below the folder (of `type`: "Type=1 AND", or "" for any), with their
// playlist places and category entries when asked; one transaction.
UINT16 RemoveTree(const UNICHAR* folder, const char* type, bool playlists, bool categories);
UINT16 RemoveNotUpdated(UINT8 isInternalMemory);
UINT16 Rename(const UNICHAR* oldName, const UNICHAR* oldLocation, const UNICHAR* newName, const UNICHAR* newLocation);
UINT16 RenameFolder(FSDB_Fsdb db, const FSDB_CHAR* newLocation, const FSDB_CHAR* location);

// One bit of BTVisible: set when `on` is 1, else cleared; read as 0 or the mask.
UINT16 SetBit(UINT32 mask, const char* op, UINT32 fileID, UINT8 bit, char on);
UINT16 GetBit(UINT32 mask, const char* op, UINT32 fileID, UINT8 bit, char* value);
UINT16 SetColumn(UINT32 mask, const char* op, const char* column, UINT32 fileID, int value);
UINT16 GetColumn(UINT32 mask, const char* op, const char* column, UINT32 fileID, char* value);
// The detail record of a row chosen by `where` (already formatted); cleared first.
UINT16 Detail(UINT32 mask, const std::string& where, AlbumDetail* d);
// FileID of a row of that folder and name; `only` narrows it ("Type=0 AND", "APPID=1 AND").
UINT16 IdByName(UINT32 mask, const char* only, const UNICHAR* name, const UNICHAR* location, UINT32* fileID);

}  // namespace vni
