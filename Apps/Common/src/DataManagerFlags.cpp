// The data manager's flags: the library's update flag (storage changed without the library
// knowing, so the next start rebuilds it), and the Bluetooth and protection flags of a file
// given by its path, in the table of the file's class.

#include "Apps/Common/inc/DataManager.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/FMDB.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "DBGUTL/debug.h"
#include "SysUtil/textconv.h"

namespace {
struct Split {
  std::u16string name, folder;
  explicit Split(const std::u16string& path) {
    const size_t slash = path.rfind(u'/');
    name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    folder = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
  }
};

// The row's id in the table of the file's class (0: none), and the class.
UINT32 RowOf(CDataManager& dm, const t_char* path, UINT32* ext) {
  const std::u16string p = reinterpret_cast<const char16_t*>(path);
  const Split s(p);
  UINT32 id = 0;
  *ext = dm.GetFormatByExtension(p);
  switch (*ext) {
    case EXT_IMAGE:
    case EXT_VIDEO: mAlbumDBManager.GetFileIDByName(s.name, s.folder, &id); break;
    case EXT_SOUND: mMusicDBManager.GetFileIDByName(s.name, s.folder, &id); break;
    case EXT_FILEVIEWER: mFileViewerDBManager.GetFileIDByName(s.name, s.folder, &id); break;
    default: break;
  }
  return id;
}
}  // namespace

UINT16 CDataManager::SetUpdateFlag(UINT8 flag) { return gSetting.SetUMSUpdated(flag); }
UINT16 CDataManager::GetUpdateFlag(UINT8* flag) { return gSetting.GetUMSUpdated(flag); }

UINT16 CDataManager::SetBT(const t_char* path, INT8 bt) {
  UINT32 ext = 0;
  const UINT32 id = RowOf(*this, path, &ext);
  switch (ext) {
    case EXT_IMAGE:
    case EXT_VIDEO: return mAlbumDBManager.SetFileBTVisibleToMultiField(id, static_cast<char>(bt));
    case EXT_SOUND: return mMusicDBManager.SetFileBTVisible(id, static_cast<char>(bt));
    case EXT_FILEVIEWER: return mFileViewerDBManager.SetFileBTVisible(id, static_cast<char>(bt));
    default: return 0;
  }
}

INT32 CDataManager::SetProtection(const t_char* path, UINT8 protect) {
  if (DBG_ON(KMUSIC)) {
    char text[1024];
    UCS2toUTF8(text, sizeof text, reinterpret_cast<const UNICHAR*>(path));
    sprintln("[CDataManager::SetProtection] %s %d", text, protect);
  }
  UINT32 ext = 0;
  const UINT32 id = RowOf(*this, path, &ext);
  switch (ext) {
    case EXT_IMAGE:
    case EXT_VIDEO: return mAlbumDBManager.SetFileLock(id, static_cast<char>(protect));
    case EXT_SOUND: return mMusicDBManager.SetFileLock(id, static_cast<char>(protect));
    case EXT_FILEVIEWER: return mFileViewerDBManager.SetFileLock(id, static_cast<char>(protect));
    default: return 0;
  }
}

UINT16 CDataManager::GetBTVisibleAll(const t_char* folder, INT8* status) {
  UINT8 s = static_cast<UINT8>(*status);
  const std::u16string rows = FolderOfRows(folder);
  const UINT16 rc = mFMDBManager.GetBTVisibleStatusByLocation(reinterpret_cast<const UNICHAR*>(rows.c_str()), 1, &s);
  *status = static_cast<INT8>(s);
  return rc;
}
