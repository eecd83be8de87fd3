// STAND-IN for the photo album's model, replaced by the album's own work (delete album_model.h
// and album_model.cpp then): the album's list of pictures and clips and the removal of one
// file's row.

#pragma once

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "base/types.h"

class CAlbumModel {
 public:
  // The album's list holds no more files than this.
  static constexpr UINT32 kMaxFiles = 700;

  explicit CAlbumModel(AppCmd aCmd);
  // A copy of the album's files (FileID, name, folder) in the list mode's order, at most
  // kMaxFiles; the caller deletes the entries.
  CFileVector GetAllFileList(UINT8 aListMode);
  // Removes the album row of the file at aPath; 0 when a row went.
  UINT16 RemoveFile(const UNICHAR* aPath);
};
