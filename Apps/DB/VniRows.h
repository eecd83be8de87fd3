// The statements on VNIFiles rows that the video player's and the album's tables share.

#pragma once

#include "Apps/DB/DBAccess.h"
#include "Apps/DB/MetaDBCommonDef.h"

namespace vni {

UINT16 InsertVideo(APPID_TYPE owner, Video_t* d, UINT8 updated);
UINT16 InsertImage(APPID_TYPE owner, _Image_t* d, UINT8 updated);
// Refresh the row of the same folder and name, whoever owns it; *changed rows.
UINT16 RefreshVideo(Video_t* d, INT32* changed);
UINT16 RefreshImage(_Image_t* d, INT32* changed);
UINT16 RemoveByName(const char* op, const UNICHAR* name, const UNICHAR* location);
// Every row in and below the folder (of `type`: "Type=1 AND", or "" for any), with their
// playlist places and category entries when asked; one transaction.
UINT16 RemoveTree(const UNICHAR* folder, const char* type, bool playlists, bool categories);
UINT16 RemoveNotUpdated(UINT8 isInternalMemory);
UINT16 Rename(const UNICHAR* oldName, const UNICHAR* oldLocation, const UNICHAR* newName, const UNICHAR* newLocation);
UINT16 RenameFolder(FSDB_Fsdb db, const FSDB_CHAR* newLocation, const FSDB_CHAR* location);

}  // namespace vni
