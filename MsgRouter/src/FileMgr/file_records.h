// The value records in which the file managers describe folders and files to the file server
// and the reply side: a listing's entries, the listing, folder and file details, a card-status
// entry and a file's attribute. Plain copyable values; the wide strings copy deeply.

#pragma once

#include <string>
#include <vector>

#include "base/file_type.h"
#include "DBGUTL/debug.h"
#include "base/types.h"

enum FS_ATTRIBUTE_MASK : UINT8 {
  UNRESTRICTED = 255,
  READ_ONLY = 191,
  RERMANENT = 127,
  SYS_PREMANENT = 63,
  REMOTE = 31,
};

enum Quality_Type : UINT8 {
  EQUALITY_UNKNOWN = 0,
  EQUALITY_ECONOMY = 1,
  EQUALITY_NORMAL = 2,
  EQUALITY_FINE = 3,
  EQUALITY_SUPERFILE = 4,
  EQUALITY_BITCOLOR = 5,
  EQUALITY_GRAYSCALE = 6,
};

enum Seek_Origin : UINT8 { START = 0, CURRENT = 1, END_OF_FILE = 2 };

class FileInfo {
 public:
  UINT16 getLength() const { return length; }
  const std::u16string& getFileName() const { return fileName; }
  FS_ATTRIBUTE_MASK getAttributes() const { return attributes; }
  UINT32 getSize() const { return size; }
  UINT8 getType() const { return type; }
  UINT8 getValidityInfo() const { return validity; }
  UINT8 getBTType() const { return btType; }
  FileInfo& setFileName(const std::u16string& name) {
    fileName = name;
    length = name.empty() ? 0 : static_cast<UINT16>(name.size() + 1);
    return *this;
  }
  FileInfo& setAttributes(FS_ATTRIBUTE_MASK a) { attributes = a; return *this; }
  FileInfo& setSize(UINT32 s) { size = s; return *this; }
  FileInfo& setType(UINT8 t) { type = t; return *this; }
  FileInfo& setValidity(UINT8 v) { validity = v; return *this; }
  FileInfo& setBTType(UINT8 b) { btType = b; return *this; }

 private:
  UINT16 length = 0;
  std::u16string fileName;
  FS_ATTRIBUTE_MASK attributes = UNRESTRICTED;
  UINT32 size = 0;
  UINT8 type = GENERAL;
  UINT8 validity = 0;
  UINT8 btType = 0;
};

class FolderInfo {
 public:
  UINT16 getLength() const { return length; }
  const std::u16string& getName() const { return name; }
  FolderInfo& setName(const std::u16string& n) {
    name = n;
    length = n.empty() ? 0 : static_cast<UINT16>(n.size() + 1);
    return *this;
  }

 private:
  UINT16 length = 0;
  std::u16string name;
};

class FolderManager {
 public:
  FolderManager() {
    folders.reserve(5);
    files.reserve(10);
  }
  void addFolder(const FolderInfo& f) { folders.push_back(f); }
  void addFile(const FileInfo& f) { files.push_back(f); }
  std::vector<FolderInfo> getFolders() const { return folders; }
  std::vector<FileInfo> getFiles() const { return files; }
  FileInfo getFileInfo(const std::u16string& name) const {
    for (const FileInfo& f : files) {
      if (f.getFileName() == name) return f;
    }
    return FileInfo();
  }
  void removeFile(const std::u16string& name) {
    if (!EraseFirst(files, name, &FileInfo::getFileName)) {
      DBG_LINE(0x1, "Remove file trial was failed!! Not existing file name ");
    }
  }
  void removeFolder(const std::u16string& name) {
    if (!EraseFirst(folders, name, &FolderInfo::getName)) {
      DBG_LINE(0x1, "Remove folder trial was failed!! Not existing folder name ");
    }
  }
  void removeAll() {
    folders.clear();
    files.clear();
  }
  // Replaces the entry of the same name; nothing in the system asks for more.
  void changeFile(const FileInfo& f) {
    if (!Replace(files, f, &FileInfo::getFileName)) {
      DBG_LINE(0x1, "Change file trial was failed!! Not existing file name ");
    }
  }
  void changeFolder(const FolderInfo& f) {
    if (!Replace(folders, f, &FolderInfo::getName)) {
      DBG_LINE(0x1, "Change folder trial was failed!! Not existing folder name ");
    }
  }

 private:
  template <class T>
  static bool EraseFirst(std::vector<T>& v, const std::u16string& name,
                         const std::u16string& (T::*key)() const) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (((*it).*key)() == name) {
        v.erase(it);
        return true;
      }
    }
    return false;
  }
  template <class T>
  static bool Replace(std::vector<T>& v, const T& entry, const std::u16string& (T::*key)() const) {
    for (T& e : v) {
      if ((e.*key)() == (entry.*key)()) {
        e = entry;
        return true;
      }
    }
    return false;
  }
  std::vector<FolderInfo> folders;
  std::vector<FileInfo> files;
};

class FolderDetails {
 public:
  UINT32 getSize() const { return size; }
  UINT32 getDate() const { return date; }
  UINT16 getSubFolderCount() const { return subFolderCount; }
  UINT16 getSubFileCount() const { return subFileCount; }
  void setSize(UINT32 v) { size = v; }
  void setDate(UINT32 v) { date = v; }
  void setSubFolderCount(UINT16 v) { subFolderCount = v; }
  void setSubFileCount(UINT16 v) { subFileCount = v; }

 private:
  UINT32 size = 0;
  UINT32 date = 0;
  UINT16 subFolderCount = 0;
  UINT16 subFileCount = 0;
};

class FileDetails {
 public:
  UINT32 getSize() const { return size; }
  UINT32 getDate() const { return date; }
  const UINT16* getFileType() const { return fileType; }
  const INT16* getLength() const { return length; }
  const INT16* getResolution() const { return resolution; }
  INT32 getBitrate() const { return bitrate; }
  INT32 getQuality() const { return quality; }
  void setSize(UINT32 v) { size = v; }
  void setDate(UINT32 v) { date = v; }
  // At most four characters; the rest of the field stays a terminator.
  void setFileType(const char16_t* text) {
    UINT32 i = 0;
    for (; i < 4 && text[i] != 0; ++i) fileType[i] = text[i];
    for (; i < 5; ++i) fileType[i] = 0;
  }
  void setLength(const INT16 v[2]) { length[0] = v[0], length[1] = v[1]; }
  void setResolution(const INT16 v[2]) { resolution[0] = v[0], resolution[1] = v[1]; }
  void setBitrate(INT32 v) { bitrate = v; }
  void setQuality(INT32 v) { quality = v; }

 private:
  UINT32 size = 0;
  UINT32 date = 0;
  UINT16 fileType[5] = {};
  INT16 length[2] = {-1, -1};
  INT16 resolution[2] = {-1, -1};
  INT32 bitrate = -1;
  INT32 quality = -1;
};

struct FolderDetailInfo {
  UINT16 len = 0;
  std::u16string folderName;
  UINT32 size = 0;
};

struct CP_Attribute_Format {
  UINT16 fileAttribute = UNRESTRICTED;
  UINT32 fileDate = 0;
};
