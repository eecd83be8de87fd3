// STAND-IN; see album_model.h.

#include "pending/album_model.h"

#include <string>

#include "Apps/DB/AlbumDBMgr.h"
#include "FSDB/port/fsdb.h"
#include "base/SysUtil/textconv.h"
#include "pending/pending.h"

namespace {

void CopyCell(FSDB_ResultSet* aRows, FSDB_UINT16 aColumn, UNICHAR* aOut, size_t aUnits) {
  FSDB_CHAR* text = nullptr;
  FSDB_GetStr(aRows, aColumn, &text);
  if (text != nullptr) UTF8toUCS2(aOut, static_cast<INT32>(aUnits), reinterpret_cast<const char*>(text));
}

}  // namespace

CAlbumModel::CAlbumModel(AppCmd) { PendingLog("CAlbumModel"); }

CFileVector CAlbumModel::GetAllFileList(UINT8 aListMode) {
  CFileVector files;
  FSDB_ResultSet* rows = nullptr;
  if (AlbumDB().GetFileListAll(&rows, aListMode, kMaxFiles, 0) != 0) return files;
  while (rows != nullptr && FSDB_Next(rows) == FSDB_ROW) {
    auto* info = new _CFileInfo{};
    FSDB_UINT32 id = 0;
    FSDB_GetUInt32(rows, 0, &id);
    info->mFileID = id;
    CopyCell(rows, 1, info->mFileName, std::size(info->mFileName));
    CopyCell(rows, 2, info->mPathName, std::size(info->mPathName));
    files.push_back(info);
  }
  FSDB_CloseResultSet(&rows);
  return files;
}

UINT16 CAlbumModel::RemoveFile(const UNICHAR* aPath) {
  const std::u16string path = reinterpret_cast<const char16_t*>(aPath);
  const size_t slash = path.rfind(u'/');
  if (slash == std::u16string::npos) return 1;
  const std::u16string folder = path.substr(0, slash + 1);
  const std::u16string name = path.substr(slash + 1);
  return AlbumDB().RemoveFileByNameLocation(reinterpret_cast<const UNICHAR*>(name.c_str()),
                                            reinterpret_cast<const UNICHAR*>(folder.c_str()));
}
