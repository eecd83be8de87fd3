// The file-system node. Relative names are joined to the current path, which always ends with
// '/'. Failures are printed and leave the node's state as it was.

#include "SerialKeyServer/inc/PNQnv5.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "QNV5/API/qnv5.h"
#include "QNV5/OAL/qnv5_oal.h"
#include "QNV5/PIL/qnv5_filesystem_init.h"
#include "VOZarod/src/vei.h"
#include "base/panic.h"
#include "base/state.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/power/sleep_manager.h"
#include "drivers/video/osd.h"
#include "drivers/NAND/MMC/mmc.h"
#include "QNV5/PIL/nand.h"
#include "MsgRouter/src/FileMgr/watch_card.h"
#include "base/publish_message.h"
#include "MsgRouter/src/FileMgr/drive_managers.h"

namespace {

constexpr UINT32 kOpenWrite = O_CREAT | O_RDWR;
constexpr UINT32 kOpenRead = 0;
constexpr UINT32 kCopyChunk = 1u << 20;
constexpr UINT32 kReadLimit = 1u << 20;       // "fread" shows at most its buffer
constexpr UINT32 kWorkArea = 16u << 20;       // the storage tests' data area
constexpr UINT32 kBootRecord = 0x3C00000;     // the file system's boot record on the flash
constexpr UINT32 kFsTestBytes = 0x50009;
#ifdef PHONE_FACTORY_COMMANDS
// The raw flash tests' areas, on this board's layout: "rwt" writes 16 MiB of the paged
// window's backing store behind the resource image, "lowst" the last MiB of the file system's
// area (the /d/ drive's end) and what follows it.
constexpr UINT32 kSpeedTestArea = 0x2200000;
constexpr UINT32 kLowSpeedTestArea = 0x1D500000;
constexpr UINT32 kCardEraseBytes = 5120;
constexpr UINT32 kFlashEraseBytes = 2048;
#endif
constexpr t_uint32 kDirectoryBit = 0x10;

struct Drive {
  const char16_t* root;
  const char16_t* device;
  t_int32 partition;
};
const Drive kDrives[] = {{u"/a/", u"/dev/mmc0", 0},
                         {u"/b/", u"/dev/sd0", 0},
                         {u"/c/", u"/dev/mmc1", 1},
                         {u"/d/", u"/dev/mmc2", 2}};

const Drive* FindDrive(const std::u16string& root) {
  for (const Drive& d : kDrives) {
    if (root == d.root) return &d;
  }
  return nullptr;
}

std::string Narrow(const std::u16string& w) { return NarrowWord(w); }

int Errno() { return static_cast<int>(qnv5_get_errno()); }

// A name without wildcards names one file: when it is not there, the user hears so (a pattern
// that takes nothing stays silent).
bool NamedFileMissing(const CDirectory& d, const std::u16string& path) {
  const std::u16string abs = d.GetAbsPathName(path);
  if (CDirectory::GetFName(abs).find_first_of(u"*?") != std::u16string::npos) return false;
  if (qnv5_access(abs.c_str(), 0) == 0) return false;
  SHELL_PRINT("Error file not exist %d\r\n", Errno());
  return true;
}

// The work area the speed and dump tests use: taken on first use, kept for the system's life
// so that a hardware debugger finds what "fsdump" left there.
UINT8* WorkArea() {
  static UINT8* area = static_cast<UINT8*>(std::calloc(kWorkArea, 1));
  return area;
}

float Speed(UINT32 bytes, UNSIGNED ticks) {
  const float seconds = static_cast<float>(ticks == 0 ? 1 : ticks) / 1000.0f;
  return (static_cast<float>(bytes) / 1048576.0f) / seconds;
}

// "%d" with a ',' before every character, but the first, whose distance from the end is a
// multiple of three.
void commaPrint(UINT32 n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
  const size_t len = std::strlen(text);
  for (size_t i = 0; i < len; ++i) {
    if (i != 0 && (len - i) % 3 == 0) SHELL_PRINT(",");
    SHELL_PRINT("%c", text[i]);
  }
}

}  // namespace

// ---- CDirectory ----

std::u16string CDirectory::ToUpper(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return out;
}

// The whole name must be described: "del ab.bin" must never take "ab.bin.keep" with it. A '*'
// first takes nothing and gives itself one more character each time the rest fails, so "*a"
// finds the last 'a' of "banana" and "*.txt" the ".txt" of "my.notes.txt".
bool CDirectory::ParseWildCard(const std::u16string& name_in, const std::u16string& pattern_in) {
  const std::u16string name = ToUpper(name_in);
  const std::u16string pattern = ToUpper(pattern_in);
  constexpr size_t kNoStar = std::u16string::npos;
  size_t i = 0, j = 0;
  size_t star = kNoStar, star_j = 0;  // the last '*' and where its run ends now
  while (j < name.size()) {
    if (i < pattern.size() && pattern[i] == u'*') {
      star = i++;
      star_j = j;
    } else if (i < pattern.size() && (pattern[i] == u'?' || pattern[i] == name[j])) {
      ++i;
      ++j;
    } else if (star != kNoStar) {
      i = star + 1;
      j = ++star_j;
    } else {
      return false;
    }
  }
  while (i < pattern.size() && pattern[i] == u'*') ++i;
  return i == pattern.size();
}

std::u16string CDirectory::GetPath(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  if (slash == std::u16string::npos) {
    AssertCStub("SerialKeyServer\\src\\PNQnv5", 1708);
    return std::u16string();
  }
  return path.substr(0, slash + 1);
}

std::u16string CDirectory::GetFName(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  if (slash == std::u16string::npos) {
    AssertCStub("SerialKeyServer\\src\\PNQnv5", 1732);
    return std::u16string();
  }
  return path.substr(slash + 1);
}

std::u16string CDirectory::GetAbsPathName(const std::u16string& path) const {
  const std::u16string abs = IsAbsPath(path) ? path : m_CurDir + path;
  return GetPath(abs) + GetFName(abs);
}

bool CDirectory::IsDirectory(const std::u16string& path) const {
  const std::u16string abs = IsAbsPath(path) ? path : m_CurDir + path;
  t_DIR* dir = qnv5_opendir(abs.c_str());
  if (dir == nullptr) return false;
  if (qnv5_closedir(dir) != 0) SHELL_PRINT("Err:qnv5_closedir fail ()\r\n");
  return true;
}

void CDirectory::PrintFileName(const std::u16string& path) {
  SHELL_PRINT("%s\r\n", Narrow(path).c_str());
}

std::vector<std::u16string> CDirectory::GetFiles(const std::u16string& path) const {
  const std::u16string abs = IsAbsPath(path) ? path : m_CurDir + path;
  const size_t slash = abs.rfind(u'/');
  if (slash == std::u16string::npos) return {};
  const std::u16string folder = abs.substr(0, slash + 1);
  const std::u16string pattern = abs.substr(slash + 1);
  t_DIR* dir = qnv5_opendir(folder.c_str());
  if (dir == nullptr) {
    SHELL_PRINT("Err:qnv5_opendir fail ()\r\n");
    return {};
  }
  std::vector<std::u16string> names;
  t_stat st;
  while (t_dirent* entry = qnv5_readdir_stat(dir, &st)) {
    if (st.st_mode & kDirectoryBit) {
      SHELL_PRINT(" GetFiles >> folder \r\n");
      continue;
    }
    names.push_back(entry->d_name);
  }
  if (qnv5_closedir(dir) != 0) {
    SHELL_PRINT("Err:qnv5_closedir fail ()\r\n");
    return {};
  }
  std::vector<std::u16string> files;
  for (const std::u16string& name : names) {
    if (ParseWildCard(name, pattern)) files.push_back(folder + name);
  }
  return files;
}

// ---- CPNQnv5 ----

CPNQnv5::CPNQnv5() {
  dirPath[u"a"] = u"/a/";
  dirPath[u"b"] = u"/b/";
  dirPath[u"c"] = u"/c/";
  dirPath[u"d"] = u"/d/";
  dirPath[u"curpath"] = u"/a/";
}

std::u16string CPNQnv5::DriveRoot() {
  std::u16string& p = dirPath[u"curpath"];
  p = p.substr(0, 3);
  return p;
}

void CPNQnv5::Parser(wstrvector w) {
  if (w.empty()) return;
  const std::u16string& c = w[0];
  const size_t n = w.size();
  if (c == u"format") {
    OnFormat();
  } else if (c == u"mount") {
    OnMount();
  } else if (c == u"umount") {
    OnUnmount();
  } else if (c == u"dir") {
    OnDir();
  } else if (n == 2 && c == u"mkdir") {
    CDirectory d;
    d.m_CurDir = CurrentPath();
    if (qnv5_mkdir(d.GetAbsPathName(w[1]).c_str(), 2) == 0) {
      SHELL_PRINT("[CPNQNV5] OK \r\n");
    } else {
      SHELL_PRINT("[CPNQNV5] error :: can't make directory \r\n");
    }
  } else if (n == 2 && c == u"rmdir") {
    CDirectory d;
    d.m_CurDir = CurrentPath();
    if (qnv5_rmdir(d.GetAbsPathName(w[1]).c_str()) == 0) {
      SHELL_PRINT("[CPNQNV5] OK \r\n");
    } else {
      SHELL_PRINT("[CPNQNV5] error :: can't remove directory \r\n");
    }
  } else if (n == 2 && c == u"cd") {
    OnQNV5ReadCd(w[1]);
  } else if (c == u"cd") {
    // A name with blanks is typed with '%' for each blank; split words name no folder.
    SHELL_PRINT("Error directory name wrong\r\n");
  } else if (n == 1 && c.size() == 2 && c[1] == u':' &&
             std::u16string(u"aAbBcCdD").find(c[0]) != std::u16string::npos) {
    OnQNV5ReadCd(c);
  } else if (c == u"fread") {
    if (n >= 3) {
      OnFileRead(w[1], w[2]);
    } else {
      SHELL_PRINT("OnQNV5FileRead] Don't match Input parameter 0x%x\r\n", static_cast<unsigned>(n));
    }
  } else if ((n == 2 || n == 3) && c == u"fwrite") {
    UINT32 bytes = 100;
    if (n == 3) {
      bytes = ReadNumber(w[2], 10);
      SHELL_PRINT("fileSize : %d \r\n", static_cast<int>(bytes));
      if (bytes == 0) {
        SHELL_PRINT("[Error in wcstol()] \r\n");
        return;
      }
    }
    OnFileWrite(w[1], bytes);
  } else if (n == 3 && c == u"copy") {
    OnCopy(w[1], w[2]);
  } else if (c == u"copy") {
    SHELL_PRINT("Error file name wrong\r\n");
  } else if (n == 4 && c == u"dump") {
    OnDump(ReadNumber(w[1], 16), ReadNumber(w[2], 16), w[3]);
  } else if (c == u"fdel" || c == u"del") {
    if (n == 2) {
      OnDelete(w[1]);
    } else {
      SHELL_PRINT("Error file name wrong\r\n");
    }
  } else if (n >= 2 && c == u"fsdump") {
    const UINT32 bytes = ReadNumber(w[1], 10);
    if (bytes == 0) {
      SHELL_PRINT("[Error in wcstol()] \r\n");
      return;
    }
    OnFsDump(bytes, n >= 3 ? ReadNumber(w[2], 10) : kBootRecord);
  } else if (n == 1 && c == u"drvsize") {
    OnDrvSize();
  } else if ((n == 1 || n == 2) && c == u"fstest") {
    const UINT32 passes = n == 2 ? ReadNumber(w[1], 10) : 10;
    if (passes == 0) {
      DBG_LINE(KSERIAL, "[Error in wcstol()] \r\n");
      return;
    }
    OnFsTest(passes);
#ifdef PHONE_FACTORY_COMMANDS
  } else if (c == u"rwt") {
    OnRawSpeedTest();
  } else if (c == u"lowst") {
    if (n >= 2) OnLowSpeedTest(ReadNumber(w[1], 10));
  } else if (c == u"erase") {
    if (n >= 3) OnErase(w[1], w[2]);
#endif
  } else if (c == u"rename") {
    if (n != 3) {
      SHELL_PRINT("Error file name wrong\r\n");
      return;
    }
    // Relative names are the current folder's, as for every other file command.
    CDirectory d;
    d.m_CurDir = CurrentPath();
    const t_int32 r = qnv5_rename(d.GetAbsPathName(w[1]).c_str(), d.GetAbsPathName(w[2]).c_str());
    if (r != 0) {
      SHELL_PRINT("[Error]renameResult :  %d\r\n", static_cast<int>(r));
    } else {
      SHELL_PRINT("[CPNQNV5] OK \r\n");
    }
  } else if (c == u"lseek") {
    if (n >= 2) OnLseek(w[1]);
  } else if (c == u"formatsd") {
    const t_int32 r = format_SD();
    if (r < 0) {
      if (DBG_ON(KERROR)) uprint("format_SD : %d\r\n", static_cast<int>(r));
    } else {
      SHELL_PRINT("[success] format SD\r\n");
    }
  } else if (c == u"unrecsd") {
    PublishMessage message;
    message.setMainEvent(20);
    if (NU_Send_To_Queue(WatchCard_GetQueue(), &message, 5, NU_SUSPEND) != NU_SUCCESS) {
      AssertCStub("SerialKeyServer\\src\\PNQnv5", __LINE__);
    }
  } else if (c == u"sta") {
    OnVideoStart(n >= 2 ? w[1] : std::u16string());
  } else if (c == u"vinfo") {
    OnVideoInfo(n >= 2 ? w[1] : std::u16string());
  } else if (c == u"thum") {
    OnThumbnail(false);
  } else if (c == u"dff") {
    OnDisplayFirstFrame(n >= 2 ? w[1] : std::u16string());
  } else if (c == u"thum1") {
    OnThumbnail(true);
  }
}

// A clip's information as the engine reads it, field by field.
void CPNQnv5::OnVideoInfo(const std::u16string& name) {
  serial_start = TRUE;
  VEI_setMUIInterface(nullptr);
  SHELL_PRINT("wcscmp Get file information\r\n");
  const std::u16string path = name.empty() ? std::u16string() : CurrentPath() + name;
  // A record of zeros would read as a clip without streams; a missing file says so.
  if (!name.empty() && qnv5_access(path.c_str(), 0) != 0) {
    SHELL_PRINT("Error file not exist %d\r\n", Errno());
    return;
  }
  MOV_File_INFO_t info{};
  VEI_GetFileInfo(name.empty() ? nullptr : reinterpret_cast<const UNICHAR*>(path.c_str()), 0, 1, GENERAL, &info);
  SHELL_PRINT("Quality: %d\r\n", static_cast<int>(info.Quality));
  SHELL_PRINT("TimeDuration: %d\r\n", static_cast<int>(info.TimeDuration));
  SHELL_PRINT("Width: %d\r\n", static_cast<int>(info.Width));
  SHELL_PRINT("Height: %d\r\n", static_cast<int>(info.Height));
  SHELL_PRINT("Vid_Type: %d\r\n", static_cast<int>(info.Vid_Type));
  SHELL_PRINT("Vid_Duration: %d\r\n", static_cast<int>(info.Vid_Duration));
  SHELL_PRINT("Aud_Type: %d\r\n", static_cast<int>(info.Aud_Type));
  SHELL_PRINT("Aud_Duration: %d\r\n", static_cast<int>(info.Aud_Duration));
  SHELL_PRINT("Bitrate: %d\r\n", static_cast<int>(info.Bitrate));
}

// The first picture shown as the play would show it, with nothing listening.
void CPNQnv5::OnDisplayFirstFrame(const std::u16string& name) {
  TheState.m_bCheckPolicy = false;
  CBacklightManager::getInstance()->setExceptionState("SERIAL", true);
  CSleepManager::getInstance()->setExceptionState("SERIAL", true);
  serial_start = TRUE;
  VEI_setMUIInterface(nullptr);
  SHELL_PRINT("Display First Frame\r\n");
  g_osd_regs->vidwinmd |= 0x1;
  g_osd_regs->bmpwin0md &= static_cast<UINT16>(~0x1u);
  g_osd_regs->bmpwin1md &= static_cast<UINT16>(~0x1u);
  const std::u16string path = name.empty() ? std::u16string() : CurrentPath() + name;
  VEI_dispFirstFrame(name.empty() ? nullptr : reinterpret_cast<const UNICHAR*>(path.c_str()), 0, 1, GENERAL, 0, 0);
}

// A 64 x 52 first-frame picture on bitmap window 0 in place of the video: the demo clip's
// first frame decoded afresh, or (decoded) the one the last play kept. The engine fills the
// buffer from its own task, so the window simply shows the buffer and the picture appears when
// the decode is done.
void CPNQnv5::OnThumbnail(bool decoded) {
  constexpr UINT32 kDemoThumbnail = 0x0331A000, kDecodedThumbnail = 0x033B0000;
  constexpr UINT16 kWidth = 64, kHeight = 52;
  TheState.m_bCheckPolicy = false;
  CBacklightManager::getInstance()->setExceptionState("SERIAL", true);
  CSleepManager::getInstance()->setExceptionState("SERIAL", true);
  serial_start = TRUE;
  VEI_setMUIInterface(nullptr);
  const UINT32 buffer = decoded ? kDecodedThumbnail : kDemoThumbnail;
  if (decoded) {
    VEI_getDecodedFirstFrame(kWidth, kHeight, U32_TO_PTR(UINT8*, buffer));
  } else {
    VEI_getFirstFrame(reinterpret_cast<const UNICHAR*>(u"/a/Sample video.mp4"), 0, 1, GENERAL, kWidth, kHeight,
                      U32_TO_PTR(UINT8*, buffer));
  }
  g_osd_regs->vidwinmd &= static_cast<UINT16>(~0x1u);
  g_osd_regs->bmpwin0md |= 0x1;
  g_osd_regs->bmpwin1md &= static_cast<UINT16>(~0x1u);
  H_OSD_SetWinBuffAddr(OSD_BMP_WIN0, buffer);
  H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, 4 * kWidth, kHeight);
  H_OSD_SetWinLineOffset(OSD_BMP_WIN0, kWidth);
}

// A play started from the shell: no player listens, so the engine is told to drop its reports,
// and nothing may dim, sleep or refuse the screen while it plays.
void CPNQnv5::OnVideoStart(const std::u16string& name) {
  TheState.m_bCheckPolicy = false;
  CBacklightManager::getInstance()->setExceptionState("SERIAL", true);
  CSleepManager::getInstance()->setExceptionState("SERIAL", true);
  serial_start = TRUE;
  VEI_setMUIInterface(nullptr);
  SHELL_PRINT("wcscmp Start\r\n");
  g_osd_regs->vidwinmd |= 0x1;
  g_osd_regs->bmpwin0md &= static_cast<UINT16>(~0x1u);
  g_osd_regs->bmpwin1md &= static_cast<UINT16>(~0x1u);
  const std::u16string path = name.empty() ? std::u16string() : CurrentPath() + name;
  VEI_playStart(name.empty() ? nullptr : reinterpret_cast<const UNICHAR*>(path.c_str()), 0, TRUE, GENERAL, 0,
                nullptr);
}

void CPNQnv5::OnQNV5ReadCd(const std::u16string& w) {
  std::u16string& p = dirPath[u"curpath"];
  const std::u16string before = p;
  if (w.empty() || w == u".") return;
  if (w.find(u':') != std::u16string::npos) {
    char16_t letter = w[0];
    if (letter >= u'A' && letter <= u'Z') letter = static_cast<char16_t>(letter - u'A' + u'a');
    if (letter == p[1]) {
      SHELL_PRINT("it's the same driver\r\n");
      return;
    }
    const std::u16string own(1, p[1]);
    if (dirPath.find(own) == dirPath.end()) {
      SHELL_PRINT("can't save currunt direcotry path.\r\n");
      return;
    }
    dirPath[own] = p;
    const auto target = dirPath.find(std::u16string(1, letter));
    if (target == dirPath.end() || target->first == u"curpath") {
      SHELL_PRINT("wrong drive. \r\n");
      return;
    }
    p = target->second;
  } else if (w == u"..") {
    if (p.size() < 2) return;
    const size_t slash = p.rfind(u'/', p.size() - 2);
    if (slash != std::u16string::npos && slash >= 2) p = p.substr(0, slash + 1);
    return;
  } else if (CDirectory::IsAbsPath(w)) {
    // The help's own example ("cd /a/orvilan") names the folder from the drive down; joined to
    // the current path it would name a folder that cannot exist.
    std::u16string target = w;
    if (target.back() != u'/') target += u'/';
    if (target.size() < 3 || target[2] != u'/' || dirPath.find(target.substr(1, 1)) == dirPath.end()) {
      SHELL_PRINT("wrong drive. \r\n");
      return;
    }
    p = target;
  } else {
    p += w + u"/";
  }
  t_DIR* dir = qnv5_opendir(p.c_str());
  if (dir == nullptr) {
    SHELL_PRINT("Err:qnv5_opendir fail ()\r\n");
    p = before;
    return;
  }
  // A folder on another drive leaves the old drive's folder behind for its drive word.
  if (p[1] != before[1] && dirPath.find(before.substr(1, 1)) != dirPath.end()) dirPath[before.substr(1, 1)] = before;
  SHELL_PRINT(" =====> %s \r\n", Narrow(p).c_str());
  if (qnv5_closedir(dir) != 0) SHELL_PRINT("Err:qnv5_closedir fail ()\r\n");
}

void CPNQnv5::OnDir() {
  const std::u16string path = CurrentPath();
  t_DIR* dir = qnv5_opendir(path.c_str());
  if (dir == nullptr) {
    SHELL_PRINT("Err:qnv5_opendir fail ()\r\n");
    return;
  }
  SHELL_PRINT(" =====> Directory of    %s \r\n", Narrow(path).c_str());
  UINT32 sum = 0;
  t_stat st;
  while (t_dirent* entry = qnv5_readdir_stat(dir, &st)) {
    const std::string name = Narrow(entry->d_name);
    if (st.st_mode & kDirectoryBit) {
      SHELL_PRINT(" =====> Name: %-20s  \t\t  <dir>\r\n", name.c_str());
    } else {
      const struct tm t = qnv5_parse_time(st.st_mtime);
      SHELL_PRINT(" =====> Name: %-20s  \t\t  Size: ", name.c_str());
      commaPrint(st.st_size);
      SHELL_PRINT("   %4d-%2d-%2d %2d:%2d:%2d \r\n", t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    }
    sum += st.st_size;
  }
  t_statfs fs = {};
  qnv5_statfs(path.substr(0, 3).c_str(), &fs);
  SHELL_PRINT(" =======================================");
  SHELL_PRINT("========================================\r\n");
  SHELL_PRINT(" =====> current: ");
  commaPrint(sum);
  SHELL_PRINT("     total: ");
  commaPrint(fs.f_blocks * fs.f_bsize);
  SHELL_PRINT("     free: ");
  commaPrint(fs.f_bfree * fs.f_bsize);
  SHELL_PRINT("  bytes\r\n");
  if (qnv5_closedir(dir) != 0) SHELL_PRINT("Err:qnv5_closedir fail ()\r\n");
}

void CPNQnv5::OnMount() {
  const std::u16string root = DriveRoot();
  const Drive* d = FindDrive(root);
  if (d == nullptr) {
    SHELL_PRINT("\t Unvalible drive. \n");
    return;
  }
  SHELL_PRINT("Mount  a drive \r\n");
  if (qnv5_mount(d->device, d->root, u"ZUZARU", 0, nullptr) != 0) {
    SHELL_PRINT("Err:qnv5_Mount fail ()\n");
    return;
  }
  SHELL_PRINT(" %s drive", Narrow(root).c_str());
  SHELL_PRINT("qnv5_Mount OK  ()\n");
  if (root == u"/a/") NandFileMgr().createDefaultFolder();
  if (root == u"/b/") ExternalFileMgr().createDefaultFolder();
}

void CPNQnv5::OnUnmount() {
  const std::u16string root = DriveRoot();
  SHELL_PRINT("Unmount  a drive \r\n");
  if (qnv5_umount2(root.c_str(), 2) != 0) {
    SHELL_PRINT("Err:qnv5_UnMount fail ()\n");
    return;
  }
  SHELL_PRINT(" %s drive ", Narrow(root).c_str());
  SHELL_PRINT("qnv5_UnMount OK! ()\n");
}

void CPNQnv5::OnFormat() {
  const std::u16string root = DriveRoot();
  const Drive* d = FindDrive(root);
  if (d == nullptr) {
    SHELL_PRINT("\t Unvalible drive. \n");
    return;
  }
  SHELL_PRINT("Format .....\r\n");
  std::u16string whole = d->device;
  whole.pop_back();  // the device without its partition digit names the whole device
  t_pinfo entries[4] = {};
  t_int32 count = 4;
  if (qnv5_fdisk_pinfo(whole.c_str(), entries, &count, 2) != 0 || d->partition >= count) {
    if (DBG_ON(KERROR)) uprint("[Error] qnv5_ioctl() : %d\r\n", Errno());
    return;
  }
  t_char variant[8] = {};
  t_uint32 per_cluster = 0;
  if (getFormatInfo(entries[d->partition], variant, &per_cluster) != 0) {
    if (DBG_ON(KERROR)) uprint("[Error] getFormatInfo()\r\n");
    return;
  }
  if (DBG_ON(KCOMMON)) uprint("cluster size : %d", static_cast<int>(per_cluster));
  if (qnv5_format(d->device, u"ZUZARU", variant, per_cluster) < 0) {
    if (DBG_ON(KERROR)) uprint("qnv5_format() : %d \r\n", Errno());
    return;
  }
  SHELL_PRINT(" %s drive", Narrow(root).c_str());
  SHELL_PRINT(" drive format OK  ()\n");
}

void CPNQnv5::OnDrvSize() {
  const std::u16string root = DriveRoot();
  t_statfs fs = {};
  if (qnv5_statfs(root.c_str(), &fs) != 0) {
    SHELL_PRINT("Error : %d\r\n", Errno());
    return;
  }
  const double total = static_cast<double>(fs.f_blocks) * fs.f_bsize;
  const double free = static_cast<double>(fs.f_bfree) * fs.f_bsize;
  if (!DBG_ON(KSERIAL)) return;
  sprintln("Total size \t: %.3f MB ", total / 1048576.0);
  sprintln("Free size \t: %.3f MB ", free / 1048576.0);
  sprintln("Used size \t: %.3f MB ", (total - free) / 1048576.0);
}

void CPNQnv5::OnFileRead(const std::u16string& flag, const std::u16string& name) {
  const std::u16string path = CurrentPath() + name;
  std::unique_ptr<UINT8[]> buffer(new UINT8[kReadLimit]());
  SHELL_PRINT("FileName = %s \n", Narrow(path).c_str());
  const t_int32 fd = qnv5_open(path.c_str(), O_RDWR);
  if (fd < 0) {
    SHELL_PRINT("OnQNV5FileRead] QNV5_Open Fail  Error Num : 0x%x\r\n", Errno());
    return;
  }
  off_t size = qnv5_lseek(fd, 0, SEEK_END);
  if (size > static_cast<off_t>(kReadLimit)) size = kReadLimit;  // the buffer's worth
  qnv5_lseek(fd, 0, SEEK_SET);
  const t_int32 got = size > 0 ? qnv5_read(fd, buffer.get(), static_cast<t_uint32>(size)) : 0;
  if (got < 0) {
    SHELL_PRINT("QNV5_Read Fail  Error Num : 0x%x \r\n", Errno());
    qnv5_close(fd);
    return;
  }
  if (flag != u"-x" && flag != u"-c") {
    SHELL_PRINT("Don't match FileRead Flag.\r\n");
    qnv5_close(fd);
    return;
  }
  SHELL_PRINT("================ %s View \n", Narrow(path).c_str());
  for (t_int32 i = 0; i < got; ++i) {
    if (i % 16 == 0) SHELL_PRINT("\n");
    if (flag == u"-x") {
      SHELL_PRINT("%.2x ", buffer[i]);
    } else {
      SHELL_PRINT("%c ", buffer[i]);
    }
  }
  SHELL_PRINT("\r\n");
  qnv5_close(fd);
}

void CPNQnv5::OnCopy(const std::u16string& source, const std::u16string& target) {
  SHELL_PRINT("[qnv5] OnCopy++\r\n");
  CDirectory d;
  d.m_CurDir = CurrentPath();
  if (NamedFileMissing(d, source)) {
    SHELL_PRINT("[qnv5] OnCopy--\r\n");
    return;
  }
  const std::vector<std::u16string> files = d.GetFiles(source);
  const bool into_folder = d.IsDirectory(target);
  std::u16string to = d.GetAbsPathName(target);
  if (into_folder && to.back() != u'/') to += u'/';
  for (const std::u16string& from : files) {
    CDirectory::PrintFileName(from);
    const std::u16string dest = into_folder ? to + CDirectory::GetFName(from) : to;
    const bool copied = CopyFileInSteps(
        from, dest, [](off_t size) { SHELL_PRINT("[qnv5] size=%d\r\n", static_cast<int>(size)); },
        [](t_int32 got) { SHELL_PRINT("[qnv5] copy %dbyte\r\n", static_cast<int>(got)); });
    if (!copied) {
      SHELL_PRINT("[qnv5] File open error!\r\n");
      break;
    }
  }
  SHELL_PRINT("[qnv5] OnCopy--\r\n");
}

bool CopyFileInSteps(const std::u16string& from, const std::u16string& to,
                     const std::function<void(off_t)>& size_heard,
                     const std::function<void(INT32)>& step) {
  const t_int32 out = qnv5_open(to.c_str(), kOpenWrite);
  const t_int32 in = qnv5_open(from.c_str(), kOpenRead);
  std::unique_ptr<UINT8[]> buffer(new UINT8[kCopyChunk]);
  off_t size = in >= 0 ? qnv5_lseek(in, 0, SEEK_END) : 0;
  if (in >= 0) qnv5_lseek(in, 0, SEEK_SET);
  size_heard(size);
  if (in < 0 || out < 0) {
    if (in >= 0) qnv5_close(in);
    if (out >= 0) qnv5_close(out);
    return false;
  }
  while (size > 0) {
    const t_int32 got = qnv5_read(in, buffer.get(), kCopyChunk);
    if (got <= 0) break;
    qnv5_write(out, buffer.get(), static_cast<t_uint32>(got));
    step(got);
    size -= got;
  }
  qnv5_close(in);
  qnv5_close(out);
  return true;
}

void CPNQnv5::OnDelete(const std::u16string& path) {
  CDirectory d;
  d.m_CurDir = CurrentPath();
  if (NamedFileMissing(d, path)) return;
  for (const std::u16string& file : d.GetFiles(path)) {
    if (qnv5_access(file.c_str(), 0) == 0) {
      if (qnv5_unlink(file.c_str()) == 0) {
        SHELL_PRINT("OnQNV5DeleteFile success!!\r\n");
      } else {
        SHELL_PRINT("Error %d\r\n", Errno());
      }
    } else {
      SHELL_PRINT("Error file not exist %d\r\n", Errno());
    }
  }
}

void CPNQnv5::OnFileWrite(const std::u16string& name, UINT32 bytes) {
  if (bytes > kWorkArea) bytes = kWorkArea;
  const std::u16string path = CurrentPath() + name;
  t_int32 fd = qnv5_open(path.c_str(), kOpenWrite);
  if (fd < 0) {
    SHELL_PRINT("OnQNV5FileRead] QNV5_Open Fail  Error Num : 0x%x\r\n", Errno());
    return;
  }
  UINT8* area = WorkArea();
  UNSIGNED start = NU_Retrieve_Clock();
  const t_int32 written = qnv5_write(fd, area, bytes);
  SHELL_PRINT("writing speed : %.3f MB/s\r\n", Speed(bytes, NU_Retrieve_Clock() - start));
  // "ok" is a promise that the file survives a power cut: it waits for the sync and the close,
  // and the first of the three that fails is the answer instead.
  int error = written < 0 ? Errno() : 0;
  if (qnv5_fsync(fd) != 0 && error == 0) error = Errno();
  if (qnv5_close(fd) != 0 && error == 0) error = Errno();
  if (written < 0 || error != 0) {
    SHELL_PRINT("Error : %d\r\n", error);
    return;
  }
  SHELL_PRINT("ok : %d\r\n", static_cast<int>(written));
  fd = qnv5_open(path.c_str(), kOpenRead);
  if (fd < 0) {
    SHELL_PRINT("OnQNV5FileRead] QNV5_Open Fail  Error Num : 0x%x\r\n", Errno());
    return;
  }
  start = NU_Retrieve_Clock();
  qnv5_read(fd, area, bytes);
  SHELL_PRINT("reading speed : %.3f MB/s\r\n", Speed(bytes, NU_Retrieve_Clock() - start));
  qnv5_close(fd);
}

void CPNQnv5::OnLseek(const std::u16string& path) {
  const t_int32 fd = qnv5_open(path.c_str(), O_RDWR);
  if (fd < 0) {
    SHELL_PRINT("QNV5_Open Fail  Error Num : 0x%x, %s(%d)\r\n", Errno(), "SerialKeyServer\\src\\PNQnv5",
                1144);
    return;
  }
  SHELL_PRINT("cur_position 1: %ld\r\n", static_cast<long>(qnv5_lseek(fd, 4230, SEEK_CUR)));
  SHELL_PRINT("cur_position 2: %ld\r\n", static_cast<long>(qnv5_lseek(fd, 4230, SEEK_CUR)));
  qnv5_close(fd);
}

void CPNQnv5::OnDump(UINT32 start, UINT32 size, const std::u16string& file) {
  SHELL_PRINT("[qnv5] OnDump++\r\n");
  const t_int32 fd = qnv5_open(file.c_str(), kOpenWrite);
  if (fd < 0) {
    SHELL_PRINT("OnQNV5FileRead] QNV5_Open Fail  Error Num : 0x%x\r\n", Errno());
    return;
  }
  std::unique_ptr<UINT8[]> buffer(new UINT8[kCopyChunk]);
  while (size > 0) {
    const UINT32 n = size < kCopyChunk ? size : kCopyChunk;
    if (Flash_Read_Data(buffer.get(), start, n) < 0) break;  // past the flash's end
    qnv5_write(fd, buffer.get(), n);
    SHELL_PRINT("[qnv5] dump %d byte\r\n", static_cast<int>(n));
    start += n;
    size -= n;
  }
  qnv5_close(fd);
  SHELL_PRINT("[qnv5] OnDump--\r\n");
}

void CPNQnv5::OnFsDump(UINT32 bytes, UINT32 offset) {
  if (bytes > kWorkArea) bytes = kWorkArea;
  SHELL_PRINT("fsdump : %d \r\n", static_cast<int>(bytes));
  UINT8* area = WorkArea();
  if (Flash_Read_Data(area, offset, bytes) < 0) {
    SHELL_PRINT("Error\r\n");
    return;
  }
  SHELL_PRINT("ok : dump 0x%x by %d bytes using T32\r\n", PTR_TO_U32(area), static_cast<int>(bytes));
}

void CPNQnv5::OnFsTest(UINT32 passes) {
  if (!DBG_ON(KSERIAL)) return;
  std::unique_ptr<UINT8[]> written(new UINT8[kFsTestBytes]);
  std::unique_ptr<UINT8[]> read(new UINT8[kFsTestBytes]);
  const char16_t* const kFolders[2] = {u"/a/cas", u"/b/cas"};
  const char16_t* const kFiles[2] = {u"/a/cas/Test3.txt", u"/b/cas/Test3.txt"};
  const char* const kSame[2] = {"QuorNAND Same \r\n", "SD Same \r\n"};
  const char* const kDifferent[2] = {"QuorNAND Different", "SD Different"};
  UINT32 pass = 0;
  for (; pass < passes; ++pass) {
    t_int32 fd[2];
    for (int k = 0; k < 2; ++k) {
      if (qnv5_mkdir(kFolders[k], 2) != 0) sprintln("Error : %d", Errno());
      fd[k] = qnv5_open(kFiles[k], kOpenWrite);
      if (fd[k] >= 0) {
        sprintln(k == 0 ? "/a/ FD : %d" : "/b/ FD : %d", static_cast<int>(fd[k]));
      } else {
        sprintln("Error : %d", Errno());
      }
    }
    sprintln("Count : %d ", static_cast<int>(pass));
    std::srand(static_cast<unsigned>(NU_Retrieve_Clock()));
    for (UINT32 i = 0; i < kFsTestBytes; ++i) written[i] = static_cast<UINT8>(std::rand());
    bool stop = false;
    for (int k = 0; k < 2; ++k) {
      const t_int32 r = fd[k] >= 0 ? qnv5_write(fd[k], written.get(), kFsTestBytes) : -1;
      if (r < 0) {
        sprintln("Error : %d", Errno());
        stop = true;
      } else {
        sprintln("write : %d", static_cast<int>(r));
      }
    }
    for (int k = 0; k < 2 && !stop; ++k) {
      qnv5_fsync(fd[k]);
      qnv5_close(fd[k]);
      fd[k] = qnv5_open(kFiles[k], kOpenRead);
      std::memset(read.get(), 0, kFsTestBytes);
      const t_int32 r = fd[k] >= 0 ? qnv5_read(fd[k], read.get(), kFsTestBytes) : -1;
      if (r < 1) {
        sprintln("Error : %d", Errno());
        stop = true;
        break;
      }
      sprintln("read : %d", static_cast<int>(r));
      if (std::memcmp(written.get(), read.get(), kFsTestBytes) == 0) {
        sprintln("%s", kSame[k]);
      } else {
        sprintln("%s", kDifferent[k]);
        for (UINT32 i = 0; i < kFsTestBytes; ++i) {
          if (written[i] != read[i]) sprintln("i : %d, buf1 : %x, buf2 : %x", static_cast<int>(i), written[i], read[i]);
        }
        stop = true;
      }
    }
    for (int k = 0; k < 2; ++k) {
      if (fd[k] >= 0) qnv5_close(fd[k]);
    }
    if (stop) break;
    sprintln("=============== \r\n\r\n");
  }
  sprintln("Test is ended count : %d, buffer size : 0x%x", static_cast<int>(pass == passes ? pass : pass + 1), kFsTestBytes);
}

#ifdef PHONE_FACTORY_COMMANDS
void CPNQnv5::OnRawSpeedTest() {
  UINT8* area = WorkArea();
  const std::u16string source = CurrentPath() + u"a.bin";
  const t_int32 fd = qnv5_open(source.c_str(), kOpenRead);
  if (fd < 0) {
    // The timing does not depend on what is written: the area goes out as it is.
    SHELL_PRINT("OnQNV5FileRead] QNV5_Open Fail  Error Num : 0x%x\r\n", Errno());
  } else {
    qnv5_read(fd, area, kWorkArea);
    qnv5_close(fd);
  }
  UNSIGNED start = NU_Retrieve_Clock();
  if (Flash_Write_Data(area, kSpeedTestArea, kWorkArea) < 0) {
    SHELL_PRINT("Error\r\n");
    return;
  }
  SHELL_PRINT("Memory writing speed check  : %ld ms\r\n",
              static_cast<long>(NU_Retrieve_Clock() - start));
  start = NU_Retrieve_Clock();
  if (Flash_Read_Data(area, kSpeedTestArea, kWorkArea) < 0) {
    SHELL_PRINT("Error\r\n");
    return;
  }
  SHELL_PRINT("Memory Reading speed check  : %ld ms\r\n",
              static_cast<long>(NU_Retrieve_Clock() - start));
}

void CPNQnv5::OnLowSpeedTest(UINT32 bytes) {
  if (bytes > kWorkArea) bytes = kWorkArea;
  SHELL_PRINT("size  : %ld bytes\r\n", static_cast<long>(bytes));
  UINT8* area = WorkArea();
  UNSIGNED start = NU_Retrieve_Clock();
  if (Flash_Write_Data(area, kLowSpeedTestArea, bytes) < 0) {  // whole sectors only
    SHELL_PRINT("Error\r\n");
    return;
  }
  UNSIGNED ticks = NU_Retrieve_Clock() - start;
  SHELL_PRINT("[Low memory] writing speed check  : %ld, ms : %.3f MB/s\r\n", static_cast<long>(ticks),
              Speed(bytes, ticks));
  start = NU_Retrieve_Clock();
  if (Flash_Read_Data(area, kLowSpeedTestArea, bytes) < 0) {
    SHELL_PRINT("Error\r\n");
    return;
  }
  ticks = NU_Retrieve_Clock() - start;
  SHELL_PRINT("[Low memory] Reading speed check  : %ld, ms : %.3f MB/s\r\n", static_cast<long>(ticks),
              Speed(bytes, ticks));
}

// The boot record is overwritten with 0xAA55 words, never with what the last test left in the
// work area (that could be the boot record itself, read there by "fsdump").
void CPNQnv5::OnErase(const std::u16string& device, const std::u16string& part) {
  const bool card = device == u"sd";
  if (!card && device != u"quor") {
    DBG_LINE(KSERIAL, "check parameter.");
    return;
  }
  if (part != u"br") return;
  std::unique_ptr<UINT8[]> pattern(new UINT8[kCardEraseBytes]);
  for (UINT32 i = 0; i < kCardEraseBytes; i += 2) {
    pattern[i] = 0x55;
    pattern[i + 1] = 0xAA;
  }
  if (card) {
    // The card driver writes only to a card it knows of; the card-watch task's own view is put
    // back afterwards, so a missing card is not taken for present.
    const UINT32 inserted = SD_Inserted;
    SD_Inserted = 1;
    const INT32 r = MicroSD_Write_Data(pattern.get(), 0, kCardEraseBytes);
    SD_Inserted = inserted;
    DBG_LINE(KSERIAL, r < 0 ? "Error" : "ok : boot record in SD card is erased");
  } else {
    const INT32 r = Flash_Write_Data(pattern.get(), kBootRecord, kFlashEraseBytes);
    DBG_LINE(KSERIAL, r < 0 ? "Error" : "ok : boot record in QuorNAND is erased");
  }
}
#endif

void CPNQnv5::PrintCmd() {
  static const char* const kHelp[] = {
      "\t [========== QNV5 Node ==========]\r\n",
      "\t format  \r\n",
      "\t mount \r\n",
      "\t umount \r\n",
      "\t dir\r\n",
      "\t cd directory \t ex) cd orvilan, cd /a/orvilan, cd ..\r\n",
      "\t fread -x(-c) Filename\t ex)fread -x 1.txt \r\n",
      "\t fwrite Filename [bytes=100] \t ex) fwrite 1.txt \r\n",
      "\t del/fdel Filepath ex) fdel /a/1.txt \r\n",
      "\t fsdump bytes [start address]\t ex) fsdump 3000 \r\n",
      "\t drvsize \t ex) fssize \r\n",
      "\t copy ex) copy source_file target_file\r\n",
      "\t dump ex) dump statr_addr(hex) size(hex) target_file\r\n",
      "\t mkdir ex) mkdir /a/testdir\r\n",
      "\t rmdir ex) rmdir /a/testdir\r\n",
      "\t qnv5_unicode [device name] ex)qnv5_unicode /dev/codepage\r\n"};
  for (const char* line : kHelp) SHELL_PRINT("%s", line);
}
