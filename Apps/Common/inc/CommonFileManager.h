// The small stateless file helper for single-file chores on wide paths: delete, write a
// buffer, size and time, existence, rename, path split and picture analysis.

#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "base/types.h"
#include "VOZarod/ImageService/Image_Interface.h"

struct _CFileInfo {
  UINT32 mFileID;
  UNICHAR mFileName[255];
  UNICHAR mPathName[512];
  INT8 mBTVisible;
  INT8 mLocked;
  INT8 mFileType;
};
using CFileVector = std::vector<_CFileInfo*>;

class CFileManager {
 public:
  virtual ~CFileManager() = default;
  CFileVector GetFileList(t_char* aFolderPath);
  INT DeleteFile(const std::u16string& aFilePath);
  // Replaces the file's whole content: 0 on success, 1 when it cannot be opened or written.
  UINT32 WriteFile(const std::u16string& aFolderPath, const void* aBuf, unsigned long aSize);
  bool GetImageInfo(const t_char* aFilePath, ImageInfo_t& aImageInfo);
  bool IsImage(const t_char* aFilePath);
  UINT32 GetFileSize(const std::u16string& aFilePath);
  std::time_t GetCreatedTime(const std::u16string& aFilePath);
  BOOL IsExistFile(const std::u16string& path);
  BOOL IsExistFileFast(const t_char* path);
  void ParseFilePath(const std::u16string& aFilePath, std::u16string& aPath, std::u16string& aFile);
  INT8 RenameFile(const std::u16string& oldPath, const std::u16string& newPath);
};
