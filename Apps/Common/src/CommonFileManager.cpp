#include "Apps/Common/inc/CommonFileManager.h"

#include "Apps/Common/inc/GFunctions.h"
#include "DBGUTL/debug.h"
#include "QNV5/API/qnv5.h"

namespace {
constexpr UINT32 kErrorBit = 0x4000000;
}

CFileVector CFileManager::GetFileList(t_char*) { return CFileVector(); }

INT CFileManager::DeleteFile(const std::u16string& aFilePath) { return qnv5_unlink(aFilePath.c_str()); }

// Truncated on open: a shorter picture written over a longer one must not keep the old tail.
UINT32 CFileManager::WriteFile(const std::u16string& aFolderPath, const void* aBuf, unsigned long aSize) {
  const t_int32 fd = qnv5_open(aFolderPath.c_str(), O_RDWR | O_CREAT | O_TRUNC);
  if (fd < 0) {
    DBG_LINE(0x1, "[JPEG] JPEG file open error!!!");
    return 1;
  }
  DBG_LINE(0x1, "[JPEG] JPEG file open ok!!!");
  const t_int32 written = qnv5_write(fd, aBuf, static_cast<t_uint32>(aSize));
  const bool ok = written >= 0 && static_cast<unsigned long>(written) == aSize;
  if (ok) {
    DBG_LINE(0x1, "[JPEG] JPEG file Write ok!!! [size:%d]", static_cast<int>(written));
  } else {
    DBG_LINE(0x1, "[JPEG] JPEG file Write Error!!! [status:%d]", static_cast<int>(written));
  }
  qnv5_fsync(fd);
  qnv5_close(fd);
  return ok ? 0 : 1;
}

bool CFileManager::GetImageInfo(const t_char* aFilePath, ImageInfo_t& aImageInfo) {
  return CI_ImgFileAnalysis(aFilePath, &aImageInfo) == 0;
}

bool CFileManager::IsImage(const t_char* aFilePath) {
  ImageInfo_t scratch{};
  return GetImageInfo(aFilePath, scratch);
}

UINT32 CFileManager::GetFileSize(const std::u16string& aFilePath) {
  t_stat st{};
  if (qnv5_stat(aFilePath.c_str(), &st) != 0) {
    DBG_LINE(kErrorBit, "getFileSize file error: %d \r\n", qnv5_get_errno());
    return 0;
  }
  return st.st_size;
}

std::time_t CFileManager::GetCreatedTime(const std::u16string& aFilePath) {
  t_stat st{};
  if (qnv5_stat(aFilePath.c_str(), &st) != 0) {
    DBG_LINE(kErrorBit, "getFileSize file error: %d \r\n", qnv5_get_errno());
    return 0;
  }
  return static_cast<std::time_t>(st.st_mtime);
}

// A path without a dot is taken for a folder, one with a dot anywhere for a file.
BOOL CFileManager::IsExistFile(const std::u16string& path) {
  if (path.find(u'.') == std::u16string::npos) {
    if (t_DIR* dir = qnv5_opendir(path.c_str())) {
      qnv5_closedir(dir);
      return 1;
    }
    DBG_LINE(kErrorBit, "The Folder is not exist: %d ", qnv5_get_errno());
    return 0;
  }
  const t_int32 fd = qnv5_open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    DBG_LINE(kErrorBit, "The File is not exist: %d", qnv5_get_errno());
    return 0;
  }
  qnv5_close(fd);
  return 1;
}

BOOL CFileManager::IsExistFileFast(const t_char* path) {
  const t_int32 fd = qnv5_open(path, O_RDONLY);
  if (fd < 0) return 0;
  qnv5_close(fd);
  return 1;
}

void CFileManager::ParseFilePath(const std::u16string& aFilePath, std::u16string& aPath,
                                 std::u16string& aFile) {
  aPath = GetFilePath(aFilePath);
  aFile = GetFileName(aFilePath);
}

INT8 CFileManager::RenameFile(const std::u16string& oldPath, const std::u16string& newPath) {
  return static_cast<INT8>(qnv5_rename(oldPath.c_str(), newPath.c_str()));
}
