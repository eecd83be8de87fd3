#include "MsgRouter/src/FileMgr/file_manager.h"

#include <algorithm>
#include <cstdlib>

#include "DBGUTL/debug.h"
#include "MsgRouter/src/FileMgr/ipc_file_control.h"
#include "MsgRouter/src/FileMgr/ipc_file_pass.h"
#include "QNV5/PIL/qnv5_filesystem_init.h"
#include "platform/port/addr.h"

void FileDetailsSetPlayingTime(FileDetails* d, UINT32 ms) {
  const UINT32 seconds = ms / 1000;
  const INT16 length[2] = {static_cast<INT16>(std::min<UINT32>(seconds / 60, 0x7FFF)), static_cast<INT16>(seconds % 60)};
  d->setLength(length);
}

namespace {

constexpr UINT32 kErrorBit = 0x4000000;
constexpr UINT32 kFormatBit = 0x800;
constexpr UINT32 kFolderBit = 0x10;

FileDetailReaders gDetailReaders = {};


bool Dots(const t_char* name) {
  return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0));
}

struct DriveEntry {
  const char16_t* drive;
  const char16_t* device;
  t_int32 partition;
};
constexpr DriveEntry kDrives[] = {
    {u"/a/", u"/dev/mmc0", 0},
    {u"/b/", u"/dev/sd0", 0},
    {u"/c/", u"/dev/mmc1", 1},
    {u"/d/", u"/dev/mmc2", 2},
};

}  // namespace

void FileManager_InstallDetailReaders(const FileDetailReaders& readers) { gDetailReaders = readers; }

INT32 FileManager::openFile(const t_char* path, UINT32 flags, FILE_TYPE type) {
  fileType = type;
  descriptor = qnv5_open(path, flags);
  if (descriptor < 0) {
    DBG_LINE(kErrorBit, "----Open file error: %d \r\n", qnv5_get_errno());
    return descriptor;
  }
  qnv5_seek_conf = {};
  t_fast_seek_config state{};
  if (qnv5_fast_seek(descriptor, QNV5_FAST_SEEK_GET_INFO, &state) < 0) {
    DBG_LINE(kErrorBit, "Err qnv5_fast_seek get info fail %d", qnv5_get_errno());
    return descriptor;
  }
  if (state.pBuff != nullptr) {
    DBG_LINE(kErrorBit, "Warn qnv5_fast_seek is already enabled!");
    return descriptor;
  }
  t_fast_seek_config want{};
  if (qnv5_fast_seek(descriptor, QNV5_FAST_SEEK_GET_MEM_SIZE, &want) < 0) {
    DBG_LINE(kErrorBit, "Err qnv5_fast_seek get memory size fail %d", qnv5_get_errno());
    return descriptor;
  }
  if (want.dwBufSize > 0xFFFF) DBG_LINE(kErrorBit, "Warn qnv5_fast_seek get size is %d", static_cast<int>(want.dwBufSize));
  want.pBuff = static_cast<t_uint32*>(std::calloc(1, want.dwBufSize ? want.dwBufSize : 4));
  qnv5_seek_conf = want;
  if (want.pBuff == nullptr || qnv5_fast_seek(descriptor, QNV5_FAST_SEEK_SET, &qnv5_seek_conf) < 0) {
    DBG_LINE(kErrorBit, "Err qnv5_fast_seek set fail %d", qnv5_get_errno());
    std::free(qnv5_seek_conf.pBuff);
    qnv5_seek_conf = {};
  }
  return descriptor;
}

INT32 FileManager::readFile(void* buffer, UINT32 count) {
  const INT32 n = qnv5_read(descriptor, buffer, count);
  if (n < 0) DBG_LINE(kErrorBit, "Read file error: %d \r\n", qnv5_get_errno());
  return n;
}

INT32 FileManager::writeFile(const void* buffer, UINT32 count) {
  const INT32 n = qnv5_write(descriptor, buffer, count);
  if (n < 0) DBG_LINE(kErrorBit, "Write file error: %d \r\n", qnv5_get_errno());
  qnv5_fsync(descriptor);
  return n;
}

UINT32 FileManager::seekFile(INT32 offset, Seek_Origin origin) {
  const off_t at = qnv5_lseek(descriptor, static_cast<off_t>(offset), origin);
  if (at < 0) DBG_LINE(kErrorBit, "Seek file error: %d \r\n", qnv5_get_errno());
  return static_cast<UINT32>(at);
}

INT32 FileManager::closeFile() {
  t_fast_seek_config state{};
  if (descriptor >= 0) {
    if (qnv5_fast_seek(descriptor, QNV5_FAST_SEEK_GET_INFO, &state) < 0) {
      DBG_LINE(kErrorBit, "Err qnv5_fast_seek get info fail %d, 0x%x", qnv5_get_errno(),
               static_cast<unsigned>(descriptor));
    } else if (state.pBuff != nullptr) {
      if (qnv5_fast_seek(descriptor, QNV5_FAST_SEEK_RELEASE, &state) < 0) {
        DBG_LINE(kErrorBit, "Err qnv5_fast_seek release fail %d, 0x%x", qnv5_get_errno(),
                 static_cast<unsigned>(descriptor));
      }
    } else {
      DBG_LINE(kErrorBit, "Warn qnv5_fast_seek already disabled");
    }
  }
  // The buffer is ours whatever the file system says of it now.
  std::free(qnv5_seek_conf.pBuff);
  qnv5_seek_conf = {};
  const INT32 r = qnv5_close(descriptor);
  if (r < 0) DBG_LINE(kErrorBit, "Close file error: %d \r\n", qnv5_get_errno());
  return r;
}

INT32 FileManager::createFolder(const t_char* path) {
  if (t_DIR* dir = qnv5_opendir(path)) {
    qnv5_closedir(dir);
    return 0;
  }
  const INT32 r = qnv5_mkdir(path, 0);
  if (r < 0) DBG_LINE(kErrorBit, "Create folder error: %d \r\n", qnv5_get_errno());
  return r;
}

INT32 FileManager::renameFile(const t_char* from, const t_char* to) {
  const INT32 r = qnv5_rename(from, to);
  if (r < 0) DBG_LINE(kErrorBit, "Rename file error: %x \r\n", static_cast<unsigned>(qnv5_get_errno()));
  return r;
}

// One copy for the file server and the applications: the file server's, which confirms each
// piece to the modem side and removes a partial copy.
INT32 FileManager::copyFile(const t_char* from, const t_char* to) {
  const INT32 r = IPCFileControl::copyFile(from, to);
  if (r < 0) DBG_LINE(kErrorBit, "copy file AP-AP error-final: %d \r\n", static_cast<int>(r));
  return r;
}

INT32 FileManager::removeFile(const t_char* path) {
  const INT32 r = qnv5_unlink(path);
  if (r < 0) DBG_LINE(kErrorBit, "Remove file error: %d \r\n", qnv5_get_errno());
  return r;
}

INT32 FileManager::removeFolder(const t_char* path) {
  if (t_DIR* dir = qnv5_opendir(path)) {
    t_int32 result = 0;
    while (qnv5_readdir_unlink(dir, 4, &result) != nullptr) {
      if (result == QNV5_EBUSY) DBG_LINE(0x1, "File is in use");
      if (result == QNV5_EACCESS) DBG_LINE(0x1, "File is skip");
    }
    qnv5_closedir(dir);
  }
  const INT32 r = qnv5_rmdir(path);
  if (r < 0) DBG_LINE(kErrorBit, "Remove folder error: %d \r\n", qnv5_get_errno());
  return r;
}

INT32 FileManager::protectionSet(const t_char* path, UINT8 value) {
  t_stat st{};
  INT32 r = qnv5_stat(path, &st);
  if (r == 0) {
    st.st_mode = (st.st_mode & ~1u) | (value & 1u);
    r = qnv5_stat_set(path, &st);
  }
  if (r < 0) DBG_LINE(kErrorBit, "Protection Set error: %d \r\n", qnv5_get_errno());
  return r;
}

void FileManager::addFolderSizes(const std::u16string& folder, UINT32 depth) {
  if (depth >= kMaxDepth) {
    DBG_LINE(kErrorBit, "folderMemory: folder too deep, skipped");
    return;
  }
  t_DIR* dir = qnv5_opendir(folder.c_str());
  if (dir == nullptr) return;
  t_stat st{};
  for (t_dirent* e; (e = qnv5_readdir_stat(dir, &st)) != nullptr;) {
    if (Dots(e->d_name)) continue;
    if (!(st.st_mode & kFolderBit)) {
      size += st.st_size;
      continue;
    }
    const std::u16string sub = folder + u"/" + e->d_name;
    if (sub.size() > kMaxPath) {
      DBG_LINE(kErrorBit, "folderMemory: path too long, skipped");
      continue;
    }
    addFolderSizes(sub, depth + 1);
  }
  qnv5_closedir(dir);
}

UINT32 FileManager::folderMemory(const std::u16string& folder) {
  addFolderSizes(folder, 0);
  return size;
}

FolderDetails FileManager::folderDetails(const t_char* path) {
  FolderDetails d;
  size = 0;
  d.setSize(folderMemory(path));
  if (t_DIR* dir = qnv5_opendir(path)) {
    t_stat st{};
    bool first = true;
    UINT16 folders = 0, files = 0;
    for (t_dirent* e; (e = qnv5_readdir_stat(dir, &st)) != nullptr;) {
      if (first) d.setDate(st.st_mtime);
      first = false;
      if (Dots(e->d_name)) continue;
      if (st.st_mode & kFolderBit) {
        ++folders;
      } else {
        ++files;
      }
    }
    qnv5_closedir(dir);
    d.setSubFolderCount(folders);
    d.setSubFileCount(files);
  }
  return d;
}

FileDetails FileManager::fileStats(const t_char* path) {
  FileDetails d;
  t_stat st{};
  if (qnv5_stat(path, &st) == 0) {
    d.setSize(st.st_size);
    d.setDate(st.st_mtime);
  }
  return d;
}

FileDetails FileManager::fileDetails(UINT8 kind, const t_char* path) {
  FileDetails d = fileStats(path);
  if (kind == DETAIL_IMAGE) {
    if (gDetailReaders.image != nullptr) gDetailReaders.image(path, &d);
  } else if (kind == DETAIL_VIDEO) {
    DBG_LINE(0x1, "---- Video file detail info ");
    if (gDetailReaders.video != nullptr) gDetailReaders.video(path, &d);
  } else if (kind == DETAIL_MUSIC) {
    DBG_LINE(0x1, "---- Music file detail info ");
    if (gDetailReaders.music != nullptr) gDetailReaders.music(path, &d);
  } else {
    DBG_LINE(0x1, "---- Other file detail info ");
  }
  return d;
}

UINT32 FileManager::getFileSize(const t_char* path) {
  t_stat st{};
  if (qnv5_stat(path, &st) != 0) {
    DBG_LINE(kErrorBit, "getFileSize file error: %d \r\n", qnv5_get_errno());
    return 0;
  }
  return st.st_size;
}

UINT32 FileManager::getFileSize(INT32 fd) {
  t_stat st{};
  if (qnv5_fstat(fd, &st) != 0) {
    DBG_LINE(kErrorBit, "getFileSize file error: %d \r\n", qnv5_get_errno());
    return 0;
  }
  return st.st_size;
}

INT32 FileManager::isFileExist(const t_char* path) {
  t_stat st{};
  const INT32 r = qnv5_stat(path, &st);
  DBG_LINE(kErrorBit, "The path is exist?: %d", r);
  if (r < 0) DBG_LINE(kErrorBit, "The Folder is not exist: %d ", qnv5_get_errno());
  return r;
}

CP_Attribute_Format FileManager::getAttribute(const t_char* path) {
  CP_Attribute_Format a;
  t_stat st{};
  qnv5_stat(path, &st);
  a.fileAttribute = (st.st_mode & 1) ? READ_ONLY : UNRESTRICTED;
  a.fileDate = st.st_mtime;
  return a;
}

INT32 FileManager::formatFileSystem(const t_char* drive) {
  const DriveEntry* entry = nullptr;
  for (const DriveEntry& d : kDrives) {
    if (std::u16string(drive) == d.drive) entry = &d;
  }
  if (entry == nullptr) {
    if (DBG_ON(kFormatBit)) uprint("\t Unvalible drive. \n");
    return -4;
  }
  const char letter = static_cast<char>(entry->drive[1]);
  if (DBG_ON(kFormatBit)) uprint("Unmount  %c drive \r\n", letter);
  if (qnv5_umount2(entry->drive, 2) < 0) {
    if (DBG_ON(kFormatBit)) uprint("Err:qnv5_UnMount fail ()\n");
    return -1;
  }
  if (DBG_ON(kFormatBit)) uprint("Format .....\r\n");
  t_pinfo pinfo{};
  t_int32 index = entry->partition;
  const t_int32 q = qnv5_fdisk_pinfo(entry->device, &pinfo, &index, 2);
  if (q < 0) DBG_LINE(kErrorBit, "[Error] qnv5_ioctl() : %d\r\n", q);
  t_char fat_type[8] = {};
  t_uint32 cluster = 0;
  if (getFormatInfo(pinfo, fat_type, &cluster) != 0) {
    DBG_LINE(kErrorBit, "[Error] getFormatInfo()\r\n");
  } else {
    DBG_LINE(0x1, "cluster size : %d", static_cast<int>(cluster));
  }
  const t_int32 f = qnv5_format(entry->device, u"ZUZARU", fat_type, cluster);
  if (f < 0) {
    DBG_LINE(kErrorBit, "qnv5_format() : %d \r\n", f);
    return -2;
  }
  if (DBG_ON(kFormatBit)) uprint("Mount  %c drive \r\n", letter);
  if (qnv5_mount(entry->device, entry->drive, u"ZUZARU", 0, nullptr) < 0) {
    if (DBG_ON(kFormatBit)) uprint("Err:qnv5_Mount fail ()\n");
    return -3;
  }
  if (DBG_ON(kFormatBit)) uprint(" drive format OK !!)\n");
  return 0;
}

void FileManager::sendExceptionReport(INT32 code) { IPCFilePass::sendExceptionMsg(code); }
