// The camera's and the camcorder's rows of VNIFiles (APPID 1 and 2): removed, renamed, looked
// up and detailed. Their captures enter the library through the album, so these rows are few.

#pragma once

#include <string>

#include "FSDB/MediaDB/DBAccess.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "FSDB/MediaDB/VniRows.h"

template <APPID_TYPE kOwner>
class CaptureRowsDB {
 public:
  // Any application's row with that id.
  UINT16 RemoveFile(UINT32 fileID) {
    DbCall c(KDB_CAMERA, "RemoveFile");
    return c.Update("DELETE FROM VNIFiles WHERE FileID=%d", fileID);
  }
  UINT16 RemoveFileByNameLocation(const UNICHAR* name, const UNICHAR* location) {
    DbCall c(KDB_CAMERA, "RemoveFileByNameLocation");
    return c.Update("DELETE FROM VNIFiles WHERE APPID=%d and FileName='%W' and Location='%W'", kOwner, name, location);
  }
  UINT16 RenameFile(const UNICHAR* oldName, const UNICHAR* oldLocation, const UNICHAR* newName,
                    const UNICHAR* newLocation) {
    return vni::Rename(oldName, oldLocation, newName, newLocation);
  }
  // Cleared first; filled when this application's row exists.
  UINT16 GetFileDetail(UINT32 fileID, AlbumDetail* d) {
    return vni::Detail(KDB_CAMERA, "APPID=" + std::to_string(kOwner) + " AND FileID=" + std::to_string(fileID), d);
  }
  UINT16 GetFileDetail(const UNICHAR* name, const UNICHAR* location, AlbumDetail* d) {
    return vni::Detail(KDB_CAMERA, Format("APPID=%d AND FileName='%W' AND Location='%W'", kOwner, name, location), d);
  }
  UINT16 GetFileIDByName(const UNICHAR* name, const UNICHAR* location, UINT32* fileID) {
    const std::string only = "APPID=" + std::to_string(kOwner) + " AND";
    return vni::IdByName(KDB_CAMERA, only.c_str(), name, location, fileID);
  }
};

class CameraDB : public CaptureRowsDB<APPID_CAMERA> {};
class CamcorderDB : public CaptureRowsDB<APPID_CAMCORDER> {};
