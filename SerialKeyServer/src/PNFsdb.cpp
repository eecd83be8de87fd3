// The database node. Its own lines are printed whatever the debug mask (the PC tool reads
// them); only its help follows the shell's bit.

#include "SerialKeyServer/inc/PNFsdb.h"

#include <cstring>
#include <memory>

#include "FSDB/port/fsdb_at.h"
#include "QNV5/API/qnv5.h"
#include "SerialKeyServer/inc/PNQnv5.h"

namespace {

constexpr size_t kPathLimit = 256;
constexpr size_t kBackupPath = 128;

std::u16string Widen(const std::string& text) {
  std::u16string out;
  for (unsigned char c : text) out.push_back(c);
  return out;
}

void DumpFile(CTFSDBContext* ctx, const std::string& name) {
  const std::u16string wide = Widen(name);
  const t_int32 fd = qnv5_open(wide.c_str(), 0);
  if (fd < 0) {
    uprint("\n\nFSDB_SplitFile_DUMP: FAILURE FullPathName: %s\r\n", name.c_str());
    return;
  }
  if (ctx->dwOff == 0) {
    t_stat st = {};
    qnv5_fstat(fd, &st);
    ctx->fileSize = st.st_size;
    uprint("\n\nFile 0x%02lx 0x%04lx %lu:\r\n", static_cast<unsigned long>(ctx->fileType),
           static_cast<unsigned long>(ctx->startNum), static_cast<unsigned long>(ctx->fileSize));
  }
  while (static_cast<UINT32>(ctx->dwOff) < ctx->fileSize) {
    const off_t at = qnv5_lseek(fd, ctx->dwOff, SEEK_SET);
    if (at < 0) {
      qnv5_close(fd);
      uprint("\n\nFSDB_SplitFile_DUMP: qnv5_lseek FAILURE Offset:%d Error:%d \n",
             static_cast<int>(ctx->dwOff), static_cast<int>(at));
      return;
    }
    UINT8 bytes[16];
    const t_int32 got = qnv5_read(fd, bytes, ctx->len);
    if (got < 1) {
      uprint("\n\nFSDB_SplitFile_DUMP: READ FAILURE FullPathName:%s\r\n", name.c_str());
      qnv5_close(fd);
      return;
    }
    char line[128];
    int n = std::snprintf(line, sizeof line, "0x%08lx", static_cast<unsigned long>(ctx->dwOff));
    for (t_int32 i = 0; i < got; ++i) n += std::snprintf(line + n, sizeof line - n, " 0x%02X", bytes[i]);
    n += std::snprintf(line + n, sizeof line - n, "   ");
    for (t_int32 i = 0; i < got; ++i) line[n++] = bytes[i] < 0x20 || bytes[i] >= 0x80 ? ' ' : static_cast<char>(bytes[i]);
    std::snprintf(line + n, sizeof line - n, "\r\n");
    uprint("%s", line);
    ctx->dwOff += ctx->len;
    const UINT32 left = ctx->fileSize - static_cast<UINT32>(ctx->dwOff);
    if (left < ctx->len) ctx->len = static_cast<UINT8>(left);
  }
  qnv5_close(fd);
}

void HexDump(const wstrvector& w) {
  const std::string path = NarrowWord(w[2]);
  if (path.size() >= kPathLimit) {
    uprint("pathName,TOOLONG\r\n");
    return;
  }
  CTFSDBContext ctx = {ReadNumber(w[1], 10), path.c_str(), ReadNumber(w[3], 10), ReadNumber(w[4], 10), 16, 0, 0};
  uprint("HexDumpFiles.START\r\n");
  if (ctx.endNum < ctx.startNum) {
    uprint("\n\nFSDB_SplitFile_DUMP: FAILURE [ startNumber < endNumber ]\r\n");
    return;
  }
  for (; ctx.startNum <= ctx.endNum; ++ctx.startNum) {
    ctx.fileSize = 0;
    ctx.dwOff = 0;
    ctx.len = 16;
    char name[kPathLimit + 16];
    std::snprintf(name, sizeof name, "%s/%05d", ctx.path, static_cast<int>(ctx.startNum));
    DumpFile(&ctx, name);
    if (ctx.startNum == 0xFFFFFFFF) break;
  }
  uprint("\n\nHexDumpFiles:DONE\r\n");
}

std::string BackupPath(const std::u16string& word) {
  std::string text = NarrowWord(word);
  if (text.size() >= kBackupPath) text.resize(kBackupPath - 1);
  return text;
}

void BackUp(const std::string& from, const std::string& to) {
  uprint("[FSDB]FSDBFileBackUp START\r\n");
  const t_int32 fd = qnv5_open(Widen(from).c_str(), 0);
  if (fd >= 0) {
    qnv5_close(fd);
    FSDB_FileCopy(from.c_str(), to.c_str());
  } else {
    uprint("[FSDB]FSDBFileBackUp FromPath is Directory\r\n");
    t_DIR* target = qnv5_opendir(Widen(to).c_str());
    if (target == nullptr) {
      qnv5_mkdir(Widen(to).c_str(), 2);
    } else {
      qnv5_closedir(target);
    }
    if (t_DIR* dir = qnv5_opendir(Widen(from).c_str())) {
      t_stat st;
      while (t_dirent* entry = qnv5_readdir_stat(dir, &st)) {
        const std::string name = NarrowWord(entry->d_name);
        if (name == "." || name == "..") continue;
        FSDB_FileCopy((from + "/" + name).c_str(), (to + "/" + name).c_str());
      }
      qnv5_closedir(dir);
    }
  }
  uprint("[FSDB]FSDBFileBackUp END\r\n");
}

}  // namespace

void FSDB_FileCopy(const char* from, const char* to) {
  const bool copied = CopyFileInSteps(
      Widen(from), Widen(to),
      [](off_t size) { uprint("[FSDB]FSDB_FileCopy : FromFileSize: %d\r\n", static_cast<int>(size)); },
      [](t_int32) {});
  if (!copied) {
    uprint("[FSDB]FSDB_FileCopy : File Open Error\r\n");
    return;
  }
  uprint("[FSDB]FSDB_FileCopy From:%s ---> To: %s\r\n", from, to);
}

void CPNFsdb::Parser(wstrvector w) {
  if (w.empty()) return;
  const std::u16string& c = w[0];
  if (c == u"AT") {
    ATsOK();
  } else if (c == u"AT+CGMM") {
    ATsDeviceVersion();
  } else if (c == u"AT+DBVR") {
    ATsFsdbVersion();
  } else if (c == u"AT+FSDB=") {
    std::string text = JoinWords(w, 1);
    if (text.size() > 512) text.resize(512);
    ATsFsdbExecute(text.c_str());
  } else if (c == u"FSDBHexDump") {
    if (w.size() >= 5) {
      HexDump(w);
    } else {
      uprint("FSDBHexDump : FSDBHexDump, <FileType>, <FilePath>, <StartNum>, <EndNum>\r\n");
    }
  } else if (c == u"FSDBBackUp") {
    if (w.size() >= 3) {
      BackUp(BackupPath(w[1]), BackupPath(w[2]));
    } else {
      uprint("FSDBBackUp : FSDBBackUp, <From>, <To>\r\n");
    }
  }
}

void CPNFsdb::PrintCmd() {
  static const char* const kHelp[] = {"\t [========== FSDB Node ==========]\r\n", "\t AT  \r\n",
                                      "\t AT+CGMM  \r\n", "\t AT+DBVR  \r\n", "\t AT+FSDB=  \r\n",
                                      "\t FSDBHexDump \r\n"};
  for (const char* line : kHelp) SHELL_PRINT("%s", line);
}
