#include "MsgRouter/src/FileMgr/drive_managers.h"

#include "DBGUTL/debug.h"
#include "MsgRouter/inc/msgrouter.h"
#include "QNV5/PIL/qnv5_filesystem_init.h"
#include "FSDB/MediaDB/GSettingDB.h"

namespace {
constexpr t_uint32 kFolderBit = 0x10;
constexpr t_uint32 kReadOnlyBit = 0x01;
constexpr t_uint32 kHiddenBit = 0x02;
// A listing holds at most 300 files; longer names do not fit the modem side's records.
constexpr size_t kListedFiles = 300;
constexpr size_t kMaxFileName = 76;
constexpr size_t kMaxFolderName = 56;

// One that exists already is kept; one that cannot be made (no drive) is left for next time.
void MakeFolders(const t_char* const* folders, size_t count) {
  for (size_t i = 0; i < count; ++i) qnv5_mkdir(folders[i], 0);
}

bool Dots(const t_char* name) {
  return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0));
}

std::u16string WithSlash(const std::u16string& folder) {
  return !folder.empty() && folder.back() == u'/' ? folder : folder + u'/';
}

void SendFormatComplete(INT32 result) {
  const UINT8 m[6] = {IPC_SEND_CMD_SYS_CONTROL, 0, 0, 0, IPC_SEND_SUB_CMD_FORMAT_COMPLETE,
                      static_cast<UINT8>(result & 0xFF)};
  SendMessage(m, sizeof m);
}
}  // namespace

UINT32 FolderTreeSize(const std::u16string& folder) {
  t_DIR* dir = qnv5_opendir(folder.c_str());
  if (dir == nullptr) return 0;
  UINT32 total = 0;
  t_stat st{};
  const std::u16string base = WithSlash(folder);
  for (t_dirent* e; (e = qnv5_readdir_stat(dir, &st)) != nullptr;) {
    if (Dots(e->d_name)) continue;
    total += (st.st_mode & kFolderBit) ? FolderTreeSize(base + e->d_name) : st.st_size;
  }
  qnv5_closedir(dir);
  return total;
}

void NandFileMgr::createDefaultFolder() {
  static const t_char* const kFolders[] = {
      u"/a/Images", u"/a/Videos", u"/a/Sounds", u"/a/Other files", u"/a/Images/My photos",
      u"/a/Images/Downloads", u"/a/Videos/My video clips", u"/a/Videos/Downloads",
      u"/a/Sounds/Music", u"/a/Other files/Documents", u"/a/Images/Document images",
      u"/a/browser", u"/a/browser/temp"};
  MakeFolders(kFolders, sizeof kFolders / sizeof kFolders[0]);
  DBG_LINE(KCOMMON, "====CREATE NAND DEFAULT FOLDER DONE");
}

void NandFileMgr::memoryStatus(UINT32 values[6]) {
  t_statfs fs{};
  if (qnv5_statfs(u"/a/", &fs) != 0) {
    DBG_LINE(KSERIAL, "Error : %x", static_cast<unsigned>(qnv5_get_errno()));
    return;
  }
  values[0] = fs.f_blocks * fs.f_bsize;
  values[1] = fs.f_bfree * fs.f_bsize;
  values[2] = FolderTreeSize(u"/a/Images") + FolderTreeSize(u"/a/Media player/Pictures");
  values[3] = FolderTreeSize(u"/a/Videos") + FolderTreeSize(u"/a/Media player/Video");
  values[4] = FolderTreeSize(u"/a/Sounds") + FolderTreeSize(u"/a/Media player/Music");
  values[5] = FolderTreeSize(u"/a/Other files");
}

void NandFileMgr::memoryStatus(UINT64 values[6]) {
  t_statfs fs{};
  if (qnv5_statfs(u"/a/", &fs) != 0) {
    DBG_LINE(KSERIAL, "Error : %x", static_cast<unsigned>(qnv5_get_errno()));
    return;
  }
  values[0] = static_cast<UINT64>(fs.f_blocks) * fs.f_bsize;
  values[1] = static_cast<UINT64>(fs.f_bfree) * fs.f_bsize;
  values[2] = UINT64{FolderTreeSize(u"/a/Images")} + FolderTreeSize(u"/a/Media player/Pictures");
  values[3] = UINT64{FolderTreeSize(u"/a/Videos")} + FolderTreeSize(u"/a/Media player/Video");
  values[4] = UINT64{FolderTreeSize(u"/a/Sounds")} + FolderTreeSize(u"/a/Media player/Music");
  values[5] = FolderTreeSize(u"/a/Other files");
}

bool NandFileMgr::initFolderInfo(const std::u16string& folder, std::vector<IPCListEntry>* out) {
  out->clear();
  t_DIR* dir = qnv5_opendir(folder.c_str());
  if (dir == nullptr) {
    DBG_LINE(KCOMMON, "%s Open Directory fail ::%x", openFailText(), static_cast<unsigned>(qnv5_get_errno()));
    return false;
  }
  const std::u16string base = WithSlash(folder);
  std::vector<IPCListEntry> files;
  t_stat st{};
  for (t_dirent* e; files.size() < kListedFiles && (e = qnv5_readdir_stat(dir, &st)) != nullptr;) {
    if (Dots(e->d_name)) continue;
    const size_t length = std::u16string(e->d_name).size();
    IPCListEntry entry;
    entry.path = base + e->d_name;
    entry.folder = (st.st_mode & kFolderBit) != 0;
    // Names the modem side cannot show, and hidden files, are left out.
    if (entry.folder ? length > kMaxFolderName : (length > kMaxFileName || (st.st_mode & kHiddenBit) != 0)) continue;
    entry.attribute = (st.st_mode & kReadOnlyBit) ? 191 : 255;
    entry.size = st.st_size;
    (entry.folder ? *out : files).push_back(entry);
  }
  qnv5_closedir(dir);
  markVisible(folder, &files);
  addMediaPlayerFolder(folder, out);
  out->insert(out->end(), files.begin(), files.end());
  DBG_LINE(KCOMMON, "%s", doneText());
  return true;
}

// The media player's folder of the same kind, listed with the internal drive's own.
void NandFileMgr::addMediaPlayerFolder(const std::u16string& folder, std::vector<IPCListEntry>* out) {
  static const struct {
    const char16_t* in;
    const char16_t* add;
  } kPlayerFolders[] = {{u"/a/Images/", u"/a/Media player/Pictures"},
                        {u"/a/Sounds/", u"/a/Media player/Music"},
                        {u"/a/Videos/", u"/a/Media player/Video"}};
  for (const auto& f : kPlayerFolders) {
    if (folder.find(f.in) == std::u16string::npos) continue;
    t_stat st{};
    if (qnv5_stat(reinterpret_cast<const t_char*>(f.add), &st) == 0) {
      IPCListEntry entry;
      entry.path = f.add;
      entry.folder = true;
      out->push_back(entry);
    }
    return;
  }
}

// The internal drive keeps its partition; only its volume is made anew, with the variant and
// cluster size its size calls for.
INT32 NandFileMgr::format() {
  INT32 result = qnv5_umount(u"/a/");
  t_pinfo p{};
  t_char variant[8] = {};
  t_uint32 per_cluster = 0;
  if (result == 0) result = qnv5_get_partition_info(u"/dev/mmc0", &p);
  if (result == 0) result = getFormatInfo(p, variant, &per_cluster);
  if (result == 0) result = qnv5_format(u"/dev/mmc0", u"ZUZARU", variant, per_cluster);
  if (qnv5_mount(u"/dev/mmc0", u"/a/", u"ZUZARU", 0, nullptr) != 0 && result >= 0) result = -1;
  if (result < 0 && qnv5_get_errno() < 0) result = qnv5_get_errno();
  createDefaultFolder();
  SendFormatComplete(result);
  return result;
}

void ExternalFileMgr::createDefaultFolder() {
  static const t_char* const kFolders[] = {u"/b/My photos", u"/b/My video clips"};
  MakeFolders(kFolders, 2);
  DBG_LINE(KCOMMON, "====CREATE SD-CARD DEFAULT FOLDER DONE");
}

std::vector<IPCFolderSize> ExternalFileMgr::memoryStatus() {
  std::vector<IPCFolderSize> out;
  t_statfs fs{};
  if (qnv5_statfs(u"/b/", &fs) == 0) {
    out.push_back({u"/b/", fs.f_blocks * fs.f_bsize});
    out.push_back({u"/b/", fs.f_bfree * fs.f_bsize});
  } else {
    out.push_back({u"/b/", 0});
    out.push_back({u"/b/", 0});
  }
  t_DIR* dir = qnv5_opendir(u"/b/");
  if (dir == nullptr) {
    DBG_LINE(KCOMMON, "Open Directory fail in Memory status processing ::%x", static_cast<unsigned>(qnv5_get_errno()));
    return out;
  }
  t_stat st{};
  for (t_dirent* e; (e = qnv5_readdir_stat(dir, &st)) != nullptr;) {
    if (Dots(e->d_name) || !(st.st_mode & kFolderBit)) continue;
    out.push_back({e->d_name, FolderTreeSize(std::u16string(u"/b/") + e->d_name)});
  }
  qnv5_closedir(dir);
  return out;
}

void ExternalFileMgr::addMediaPlayerFolder(const std::u16string&, std::vector<IPCListEntry>*) {}

// The card is let go, formatted whole and mounted again (the card-watch task's own way).
INT32 ExternalFileMgr::format() {
  INT32 result = 0;
  if (qnv5_umount(u"/b/") != 0 && qnv5_get_errno() == QNV5_EBUSY) {
    result = QNV5_EBUSY;
  } else {
    qnv5_pdev_unreg(u"/dev/sd0", QNV5_TRUE, QNV5_FALSE);
    result = format_SD();
    if (result >= 0) createDefaultFolder();
  }
  SendFormatComplete(result);
  return result;
}

namespace {
DriveBluetoothMarks gMarks{};
}  // namespace

void DriveManagers_InstallBluetoothMarks(const DriveBluetoothMarks& marks) { gMarks = marks; }

void NandFileMgr::markVisible(const std::u16string& folder, std::vector<IPCListEntry>* entries) {
  if (gMarks.mark_visible) gMarks.mark_visible(folder, entries);
}

void NandFileMgr::setBTInfo(const std::u16string& path, UINT8 value) {
  if (gMarks.set) gMarks.set(path, value);
}

void NandFileMgr::setBTInfoAll(const std::u16string& folder, UINT8 value) {
  if (gMarks.set_all) gMarks.set_all(folder, value);
}

void NandFileMgr::getBTInfoAll(const std::u16string& folder, INT8* status) {
  if (gMarks.get_all) gMarks.get_all(folder, status);
}

void ExternalFileMgr::setBTInfoAll(UINT8 value) { GSettingDB().SetBTVisibleForMMC(value); }

void ExternalFileMgr::markVisible(const std::u16string&, std::vector<IPCListEntry>* entries) {
  UINT8 visible = 0;
  GSettingDB().GetBTVisibleForMMC(&visible);
  for (IPCListEntry& e : *entries) e.bt = visible;
}
