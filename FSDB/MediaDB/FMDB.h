// The file manager's folder commands on the whole library at once: the Bluetooth visibility of
// a folder's files, and deleting or renaming the rows of a folder and everything below it in
// MusicFiles, VNIFiles and FileViewerFiles, each as one transaction. A folder matches itself
// and its subfolders only (/a/Music is not /a/Music2), letters compared without regard to case
// as FAT names them.

#pragma once

#include "FSDB/MediaDB/DBAccess.h"

class FMDB {
 public:
  UINT16 SetFileBTVisibleByLocation(const UNICHAR* folder, UINT8 visible);
  // The names of the folder's visible files, left open in *result for the caller.
  UINT16 GetFileListBTVisibleOnByLocation(const UNICHAR* folder, FSDB_ResultSet** result);
  // *status 1 when the folder's files do not all have the checked visibility (check 1: also
  // when the folder holds no library file).
  UINT16 GetBTVisibleStatusByLocation(const UNICHAR* folder, UINT8 check, UINT8* status);
  // *result gets Album, Artist, AlbumImageSize of the songs that go (for their album art).
  UINT16 DeleteDBByLocation(const UNICHAR* folder, FSDB_ResultSet** result);
  UINT16 RenameDBByLocation(const UNICHAR* oldFolder, const UNICHAR* newFolder);
};
