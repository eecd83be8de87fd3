// The file class every part of the system uses on the local drives: open, read, write, seek
// and close one file (with the file system's fast seek while it is open), folder and copy
// chores, protection, the details of a folder or a file, and the format of a drive. The drive
// managers derive from it. Paths are wide absolute paths.

#pragma once

#include <string>

#include "MsgRouter/src/FileMgr/file_records.h"
#include "QNV5/API/qnv5.h"
#include "base/types.h"

// The copy buffer in the file-transfer window: 512 KB.

// Kinds of fileDetails.
enum FileDetailKind : UINT8 { DETAIL_IMAGE = 0, DETAIL_VIDEO = 1, DETAIL_MUSIC = 2 };

class FileManager {
 public:
  virtual ~FileManager() = default;
  virtual INT32 format() { return 0; }
  virtual FolderManager initFolderInfo(const std::u16string&) { return FolderManager(); }

  INT32 openFile(const t_char* path, UINT32 flags, FILE_TYPE type);
  INT32 readFile(void* buffer, UINT32 count);
  INT32 writeFile(const void* buffer, UINT32 count);
  UINT32 seekFile(INT32 offset, Seek_Origin origin);
  INT32 closeFile();

  INT32 createFolder(const t_char* path);
  INT32 renameFile(const t_char* from, const t_char* to);
  INT32 copyFile(const t_char* from, const t_char* to);
  INT32 removeFile(const t_char* path);
  INT32 removeFolder(const t_char* path);
  INT32 protectionSet(const t_char* path, UINT8 value);

  // Adds the sizes of every file below `folder` to `size` and returns it; the caller zeroes
  // `size` first. Trees deeper than kMaxDepth, and paths too long for the file system, are
  // skipped with a log line.
  UINT32 folderMemory(const std::u16string& folder);
  FolderDetails folderDetails(const t_char* path);
  FileDetails fileDetails(UINT8 kind, const t_char* path);
  FileDetails fileStats(const t_char* path);

  UINT32 getFileSize(const t_char* path);
  UINT32 getFileSize(INT32 fd);
  UINT32 getFileSize() { return getFileSize(descriptor); }
  INT32 isFileExist(const t_char* path);
  CP_Attribute_Format getAttribute(const t_char* path);

  // 0, or -4 (drive unknown), -1 (unmount), -2 (format), -3 (mount).
  INT32 formatFileSystem(const t_char* drive);
  void sendExceptionReport(INT32 code);

  static constexpr UINT32 kMaxDepth = 16;
  static constexpr UINT32 kMaxPath = 255;

  INT32 descriptor = -1;
  FILE_TYPE fileType = GENERAL;
  UINT32 size = 0;
  t_fast_seek_config qnv5_seek_conf{};

 private:
  void addFolderSizes(const std::u16string& folder, UINT32 depth);
};

// Playing time in whole minutes and the seconds left over.
void FileDetailsSetPlayingTime(FileDetails* d, UINT32 ms);

// The details only the engines above the file class can read: a picture's type and size (the
// image service), a clip's format, length, size and bit rate (the movie engine), a song's
// format, length and bit rate (the music engine). A file a reader cannot read keeps the
// details it had. Start-up installs the readers; a kind without one gets the file's size and
// date alone.
struct FileDetailReaders {
  void (*image)(const t_char* path, FileDetails* d);
  void (*video)(const t_char* path, FileDetails* d);
  void (*music)(const t_char* path, FileDetails* d);
};
void FileManager_InstallDetailReaders(const FileDetailReaders& readers);
