#include "MsgRouter/src/FileMgr/ipc_file_control.h"

#include <cstring>
#include <set>
#include <vector>

#include "DBGUTL/debug.h"
#include "MsgRouter/inc/library_notices.h"
#include "MsgRouter/inc/msgrouter.h"
#include "MsgRouter/src/FileMgr/drive_managers.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "MsgRouter/src/FileMgr/ipc_file_pass.h"
#include "QNV5/API/qnv5.h"
#include "base/base/platform.h"
#include "base/base/task_entries.h"
#include "base/panic.h"
#include "base/semaphore.h"
#include "base/app_notices.h"
#include "SysUtil/byte_stream.h"

NU_SEMAPHORE* IPCFileControl::fileControl = nullptr;

namespace {
constexpr t_uint32 kFolderBit = 0x10;
constexpr t_uint32 kReadOnlyBit = 0x01;
constexpr INT32 kInUse = -2;
constexpr INT32 kRefused = -1;
constexpr UINT8 kCardDrive = 1;
constexpr UNSIGNED kAppExitTicks = 10000;

NandFileMgr gNand;
ExternalFileMgr gCard;
// Descriptors the modem side opened with FOPEN and has not closed.
std::set<t_int32> gRemoteFds;

// The library as start-up installs it; until then, one that holds nothing and owes a rebuild.
FileServerLibrary gLibrary = {
    [](const t_char*) { return false; },
    [](UINT8*) -> UINT16 { return 1; },
    [](UINT8) -> UINT16 { return 1; },
    [](const char*, UNSIGNED) { return false; },
    [](const t_char*) -> INT32 { return 0; },
    [](const t_char*) -> INT32 { return 0; },
    [](const t_char*, const t_char*) -> INT32 { return 0; },
    [](const t_char*, const t_char*) -> INT32 { return 0; },
    [](const t_char*) -> INT32 { return 0; },
    [](const t_char*, UINT8) -> INT32 { return 0; },
    []() -> INT32 { return 0; },
};

using bytes::Le32;

bool OnCard(const std::u16string& path) { return path[1] == u'b' || path[1] == u'B'; }

INT32 Errno(INT32 result) {
  if (result >= 0) return result;
  const t_int32 e = qnv5_get_errno();
  return e < 0 ? e : result;
}

// A folder another task reads (the library's walk, a listing) is busy for the file system
// until that task closes it, which it does once it has read it: a person's rename or removal
// waits for that rather than fail. The wait is bounded; a folder still held after it is
// answered busy.
template <typename Operation>
INT32 OnceNotBusy(Operation operation) {
  constexpr UNSIGNED kStepTicks = 50, kWaitTicks = 5000;
  INT32 r = Errno(operation());
  for (UNSIGNED waited = 0; r == QNV5_EBUSY && waited < kWaitTicks; waited += kStepTicks) {
    NU_Sleep(kStepTicks);
    r = Errno(operation());
  }
  return r;
}

// The window is the file server's for one command; a cache finds its blocks gone afterwards.
class WindowUse {
 public:
  WindowUse() {
    IPCFileWindow::Take();
    IPCFileWindow::NoteServerUse();
  }
  ~WindowUse() { IPCFileWindow::Give(); }
};

void PostSync(UINT8 sub, const std::vector<UINT8>& payload) {
  PublishMessage m(IPC_CMD_SYNC_CONTROL, sub, static_cast<UINT32>(payload.size()),
                   payload.empty() ? nullptr : payload.data());
  NU_Send_To_Queue(&GetQueueInfoPtr(Q_SYNCQUEUE)->queue, &m, 5, NU_SUSPEND);
}

// The applications hear what changed on the drives: a routed record on the manager's queue,
// waiting for room; the manager passes it to the application that shows such files. The
// record owns its copy of the bytes; a queue that refuses it (none made) frees it.
void NotifyApplications(UINT8 sub, const std::vector<UINT8>& bytes) {
  PublishMessage m(APP_DEFINED_EVENT, sub, static_cast<UINT32>(bytes.size()), bytes.empty() ? nullptr : bytes.data());
  if (NU_Send_To_Queue(&AppComQueue, &m, 5, NU_SUSPEND) != NU_SUCCESS) m.deleteData();
}

// The first `count` bytes of the command's payload, and `extra` bytes more: those the payload
// has, zeros past its end (the notice is never read from beyond what the modem side sent).
std::vector<UINT8> PayloadBytes(const UINT8* payload, UINT32 size, UINT32 count, UINT32 extra) {
  std::vector<UINT8> b(count + extra, 0);
  for (UINT32 i = 0; i < count + extra && i < size; ++i) b[i] = payload[i];
  return b;
}

std::vector<UINT8> PathBytes(const std::u16string& path) {
  std::vector<UINT8> b;
  for (char16_t c : path) {
    bytes::AppendLe16(&b, c);
  }
  b.push_back(0);
  b.push_back(0);
  return b;
}

void ListFolder(const std::u16string& path, bool bt) {
  const bool known = path[1] == u'a' || path[1] == u'A' || OnCard(path);
  std::vector<IPCListEntry> entries;
  if (known) {
    NandFileMgr& manager = OnCard(path) ? static_cast<NandFileMgr&>(gCard) : gNand;
    manager.initFolderInfo(path, &entries);
  } else {
    DBG_LINE(KCOMMON, " ++ Invalid AP file List request");
  }
  WindowUse window;
  if (bt) {
    IPCFilePass::sendFolderBtList(entries);
  } else {
    IPCFilePass::sendFolderList(entries);
  }
}

// A path the modem side may not name (-1) or one the running application has open (-2) is
// answered here, and nothing else happens.
bool Refused(bool named, const std::u16string& path) {
  if (!named) {
    IPCFilePass::sendConfirmMsg(kRefused);
  } else if (gLibrary.isOpenedFile(path.c_str())) {
    IPCFilePass::sendConfirmMsg(kInUse);
  } else {
    return false;
  }
  return true;
}

// The library is told that the drive is changing under it for the time of one command. A
// rebuild already owed when the command starts (a failed rebuild, a file the library could not
// enter, a connection cut short) stays owed; only the flag this command raised is lowered.
class LibraryUpdate {
 public:
  LibraryUpdate() {
    UINT8 found = 1;
    // An unreadable flag counts as owed: lowering it could lose a rebuild.
    if (gLibrary.getUpdateFlag(&found) != 0) found = 1;
    owed_ = found != 0;
    gLibrary.setUpdateFlag(1);
  }
  ~LibraryUpdate() {
    if (!owed_) gLibrary.setUpdateFlag(0);
  }

 private:
  bool owed_ = true;
};

// One routed-message record, waiting for it; false (said on the console) when the queue fails.
bool ReceiveRecord(NU_QUEUE* queue, PublishMessage* m) {
  UNSIGNED got = 0;
  const STATUS status = NU_Receive_From_Queue(queue, m, 5, &got, NU_SUSPEND);
  if (status == NU_SUCCESS) return true;
  sprintln("Queue receive was error!!\n\r Error number::%d", static_cast<int>(status));
  return false;
}

// The rename and copy payload: u16 length of the first path, the first path, the second path.
bool TakeTwoPaths(const UINT8* payload, UINT32 size, std::u16string* from, std::u16string* to) {
  UINT32 end = 0;
  return size >= 2 && IPCFileControl::takePath(payload, size, 2, from, &end) &&
         from->size() == static_cast<size_t>(bytes::Le16(payload)) &&
         IPCFileControl::takePath(payload, size, end, to, &end);
}

bool SameFile(const std::u16string& a, const std::u16string& b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A copy goes through the window's copy buffer in pieces of 512 KB (at least one, also for an
// empty file), each confirmed once it is written; the last is confirmed after both files are
// closed. The copy is made anew, so a shorter source leaves no tail of the file it replaces.
// A read, write or close that fails ends the copy: its partial file is removed and the last
// confirmation carries the file system's result. True when the copy is complete.
// A file's details read its headers under the board's command semaphore; a picture's analysis
// needs the image decoder, so the running application (which may hold it) is ended first. One
// that does not end in time is reported and the details are read all the same: the modem side
// waits for its answer.
FileDetails FileDetailsForModem(UINT8 kind, const std::u16string& path) {
  Semaphore_P(SM_CP_COMMAND);
  if (kind == DETAIL_IMAGE) gLibrary.appExitHandshake("IPCFileControl", kAppExitTicks);
  FileManager files;
  const FileDetails details = files.fileDetails(kind, path.c_str());
  Semaphore_V(SM_CP_COMMAND);
  return details;
}

void SendListOfNothing(bool bt) {
  const UINT8 m[9] = {IPC_SEND_CMD_FILE, 0, 0, 0,
                      bt ? IPC_SEND_SUB_CMD_RESPONSE_BT_LIST : IPC_SEND_SUB_CMD_RESPONSE_LIST, 0, 0, 0, 0};
  SendMessage(m, sizeof m);
}
}  // namespace

INT32 IPCFileControl::copyFile(const std::u16string& from, const std::u16string& to) {
  t_stat st{};
  const t_int32 in = qnv5_stat(from.c_str(), &st) == 0 ? qnv5_open(from.c_str(), O_RDONLY) : -1;
  if (in < 0) {
    const INT32 result = Errno(-1);
    IPCFilePass::sendConfirmMsg(result);
    return result;
  }
  const t_int32 out = qnv5_open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  if (out < 0) {
    const INT32 result = Errno(out);
    qnv5_close(in);
    IPCFilePass::sendConfirmMsg(result);
    return result;
  }
  WindowUse window;
  UINT8* buffer = U32_TO_PTR(UINT8*, IPC_BT_LIST_AREA);
  INT32 result = 0;
  UINT32 left = st.st_size;
  UINT32 n = 0;
  for (;;) {
    n = left < IPC_FILE_PIECE ? left : IPC_FILE_PIECE;
    const t_int32 r = n > 0 ? qnv5_read(in, buffer, n) : 0;
    const t_int32 w = r == static_cast<t_int32>(n) && n > 0 ? qnv5_write(out, buffer, n) : r;
    if (r != static_cast<t_int32>(n)) {
      result = r < 0 ? Errno(r) : -1;
    } else if (w != static_cast<t_int32>(n)) {
      result = w < 0 ? Errno(w) : QNV5_ENOSPC;
    }
    left -= n;
    if (result < 0 || left == 0) break;
    DBG_LINE(KCOMMON, "++++ Read  and Write 512Kbyes ");
    IPCFilePass::sendConfirmMsg();
  }
  if (result == 0 && DBG_ON(KCOMMON)) sprintln("++++ Read and Write  %dKbyes ", static_cast<int>(n / 1024));
  qnv5_close(in);
  const t_int32 c = qnv5_close(out);
  if (result == 0 && c < 0) result = Errno(c);
  if (result < 0) {
    sprintln("copy file AP-AP error-final: %d \r\n", static_cast<int>(result));
    qnv5_unlink(to.c_str());
    IPCFilePass::sendConfirmMsg(result);
    return result;
  }
  IPCFilePass::sendConfirmMsg();
  return 0;
}

bool IPCFileControl::takePath(const UINT8* payload, UINT32 size, UINT32 offset, std::u16string* path,
                              UINT32* after) {
  path->clear();
  if (payload == nullptr) return false;
  for (UINT32 at = offset; at + 1 < size; at += 2) {
    const char16_t c = static_cast<char16_t>(bytes::Le16(payload + at));
    if (c == 0) {
      *after = at + 2;
      const std::u16string& p = *path;
      const bool drive = p.size() >= 3 && p[0] == u'/' && p[2] == u'/' &&
                         (p[1] == u'a' || p[1] == u'A' || p[1] == u'b' || p[1] == u'B');
      // A ".." step would lead out of the user's drives.
      const bool climbs = (u"/" + p + u"/").find(u"/../") != std::u16string::npos;
      return drive && !climbs;
    }
    path->push_back(c);
  }
  return false;
}

void IPCFileControl_InstallLibrary(const FileServerLibrary& library) { gLibrary = library; }

IPCFileControl::IPCFileControl() {}

void IPCFileControl::commandControl() {
  DBG_LINE(KCOMMON, "----File Manager Task Start");
  gNand.createDefaultFolder();
  SEAgent agent;
  NU_QUEUE* queue = &CreateQueue(Q_FILEMGR)->queue;
  agent.registerApp(queue);
  agent.subscribe(IPC_CMD_FILE, 0);
  for (;;) {
    PublishMessage m;
    if (!ReceiveRecord(queue, &m)) return;
    NU_Obtain_Semaphore(fileControl, NU_SUSPEND);
    command(m.getSubEvent(), m.getData(), m.getSize());
    m.deleteData();
    NU_Release_Semaphore(fileControl);
  }
}

void IPCFileControl::command(UINT8 sub, const UINT8* payload, UINT32 size) {
  std::u16string path;
  UINT32 after = 0;
  const bool has_path = takePath(payload, size, 0, &path, &after);
  switch (sub) {
    case IPC_SUB_CMD_UPDATE_LIST:
    case IPC_SUB_CMD_UPDATE_BT_LIST:
      if (has_path) {
        ListFolder(path, sub == IPC_SUB_CMD_UPDATE_BT_LIST);
      } else {
        DBG_LINE(KCOMMON, " ++ Invalid AP file List request");
        SendListOfNothing(sub == IPC_SUB_CMD_UPDATE_BT_LIST);
      }
      break;
    case IPC_SUB_CMD_READ_FILE:
      if (IPCFilePass::isRepeatedCommand()) break;
      if (!has_path) {
        IPCFilePass::sendExceptionMsg(kRefused);
        break;
      }
      {
        WindowUse window;
        IPCFilePass::sendFile(path.c_str());
      }
      break;
    case IPC_SUB_CMD_DELETE_FILE: {
      if (Refused(has_path, path)) break;
      LibraryUpdate update;
      const INT32 r = Errno(qnv5_unlink(path.c_str()));
      IPCFilePass::sendConfirmMsg(r);
      if (r >= 0) {
        gLibrary.deleteFile(path.c_str());
        NotifyApplications(APP_FILE_DELETE_INFO, PathBytes(path));
      }
      break;
    }
    case IPC_SUB_CMD_RENAME_FILE: {
      std::u16string from, to;
      if (Refused(TakeTwoPaths(payload, size, &from, &to), from)) break;
      // The folder test must let go of the folder before the rename: the file system
      // refuses to rename anything it holds open.
      t_DIR* dir = qnv5_opendir(from.c_str());
      const bool folder = dir != nullptr;
      if (folder) qnv5_closedir(dir);
      const INT32 r = OnceNotBusy([&] { return qnv5_rename(from.c_str(), to.c_str()); });
      const std::vector<UINT8> notice =
          PayloadBytes(payload, size, static_cast<UINT32>(2 + 2 * (from.size() + 1) + 2 * (to.size() + 1)), 2);
      if (folder) {
        if (r >= 0) gLibrary.renameFolder(from.c_str(), to.c_str());
        IPCFilePass::sendConfirmMsg(r);
        NotifyApplications(APP_FILE_RENAME_INFO, notice);
      } else {
        IPCFilePass::sendConfirmMsg(r);
        if (r >= 0) {
          gLibrary.renameFile(from.c_str(), to.c_str());
          NotifyApplications(APP_FILE_RENAME_INFO, notice);
        }
      }
      break;
    }
    case IPC_SUB_CMD_CREATE_NEW_FOLDER: {
      const INT32 r = has_path ? Errno(qnv5_mkdir(path.c_str(), 0)) : kRefused;
      IPCFilePass::sendConfirmMsg(r);
      if (r >= 0) NotifyApplications(APP_FOLDER_CREATE_INFO, PathBytes(path));
      break;
    }
    case IPC_SUB_CMD_DELETE_FOLDER: {
      if (Refused(has_path, path)) break;
      INT32 r = 0;
      {
        LibraryUpdate update;
        r = deleteFolderAll(path.back() == u'/' ? path : path + u'/');
        if (r >= 0) gLibrary.removeFolder(path.c_str());
      }
      IPCFilePass::sendConfirmMsg(r);
      NotifyApplications(APP_FOLDER_DELETE_INFO, PathBytes(path));
      break;
    }
    case IPC_SUB_CMD_CHANGE_PROTECTION: {
      // The byte after the path: 1 read-only, 0 writable again.
      t_stat st{};
      if (!has_path || after >= size || qnv5_stat(path.c_str(), &st) != 0) {
        IPCFilePass::sendConfirmMsg(has_path && after < size ? Errno(-1) : kRefused);
        break;
      }
      st.st_mode = payload[after] == 1 ? (st.st_mode | kReadOnlyBit) : (st.st_mode & ~kReadOnlyBit);
      const INT32 r = Errno(qnv5_stat_set(path.c_str(), &st));
      if (r >= 0) gLibrary.setProtection(path.c_str(), payload[after]);
      IPCFilePass::sendConfirmMsg();
      NotifyApplications(APP_CHANGE_LOCK_INFO, PathBytes(path));
      break;
    }
    case IPC_SUB_CMD_SHOW_DETAIL: {
      // Byte 0: 0 a folder, else a file; byte 1: the file's kind (0 picture, 1 video, 2 music).
      std::u16string target;
      if (size < 2 || !takePath(payload, size, 2, &target, &after)) {
        IPCFilePass::sendConfirmMsg(kRefused);
        break;
      }
      t_stat st{};
      const INT32 r = qnv5_stat(target.c_str(), &st);
      if (r != 0) {
        IPCFilePass::sendConfirmMsg(Errno(r));
      } else if (payload[0] == 0) {
        FileManager files;
        IPCFilePass::sendDetailMsg(files.folderDetails(target.c_str()));
      } else {
        IPCFilePass::sendDetailMsg(FileDetailsForModem(payload[1], target));
      }
      break;
    }
    case IPC_SUB_CMD_REQUEST_MEMORY_STATUS:
      if (size >= 1 && payload[0] != 0) {
        const std::vector<IPCFolderSize> list = gCard.memoryStatus();
        WindowUse window;
        IPCFilePass::sendMemStatus(list);
      } else {
        UINT32 values[6] = {};
        gNand.memoryStatus(values);
        IPCFilePass::sendMemStatus(values, 6);
      }
      break;
    case IPC_SUB_CMD_MOVE_FILE:
      if (IPCFilePass::isRepeatedCommand() || Refused(has_path && after + 4 <= size, path)) break;
      receiveFileControl(path, Le32(payload + after));
      break;
    case IPC_SUB_CMD_FILE_SIZE: {
      t_stat st{};
      IPCFilePass::sendfileSize(has_path && qnv5_stat(path.c_str(), &st) == 0 ? st.st_size : 0);
      break;
    }
    case IPC_SUB_CMD_FILE_EXIST: {
      t_stat st{};
      IPCFilePass::sendfileExist(has_path && qnv5_stat(path.c_str(), &st) == 0 ? 0 : 0xFF);
      break;
    }
    case IPC_SUB_CMD_GET_ATTRIBUTE: {
      t_stat st{};
      const bool ok = has_path && qnv5_stat(path.c_str(), &st) == 0;
      IPCFilePass::sendfileAttribute(ok && (st.st_mode & 1) ? 191 : 255, ok ? st.st_mtime : 0);
      break;
    }
    case IPC_SUB_CMD_COPY_AP_FILE: {
      // The copy replaces the destination, so it is refused while that is open, and a file is
      // never copied onto itself (the copy would empty it before reading it).
      std::u16string from, to;
      const bool ok = TakeTwoPaths(payload, size, &from, &to) && !SameFile(from, to);
      if (Refused(ok, to)) break;
      if (IPCFileControl::copyFile(from, to) == 0) {
        gLibrary.insertFile(to.c_str());
        NotifyApplications(APP_FILE_COPY_INFO,
                           PayloadBytes(payload, size,
                                        static_cast<UINT32>(2 + 2 * (from.size() + 1) + 2 * (to.size() + 1)), 2));
      }
      break;
    }
    case IPC_SUB_CMD_CHANGE_BT:
      // The byte after the path: 1 visible to Bluetooth, 0 not.
      if (!has_path || after >= size) {
        IPCFilePass::sendConfirmMsg(kRefused);
        break;
      }
      gNand.setBTInfo(path, payload[after]);
      IPCFilePass::sendConfirmMsg();
      NotifyApplications(APP_CHANGE_BT_INFO, PathBytes(path));
      break;
    case IPC_SUB_CMD_CHANGE_BT_ALL:
      if (!has_path || after >= size) {
        IPCFilePass::sendConfirmMsg(kRefused);
        break;
      }
      if (OnCard(path)) {
        gCard.setBTInfoAll(payload[after]);
      } else {
        gNand.setBTInfoAll(path, payload[after]);
      }
      IPCFilePass::sendConfirmMsg();
      NotifyApplications(APP_CHANGE_BT_ALL, PayloadBytes(payload, size, after + 1, 1));
      break;
    case IPC_SUB_CMD_FOLDER_BT_INFO: {
      // Every status but "all visible" is answered "not all", so the modem side never waits
      // for an answer that does not come.
      INT8 status = 0;
      if (has_path) {
        gNand.getBTInfoAll(path, &status);
      } else {
        status = 1;
      }
      IPCFilePass::sendFolderBtInfo(status == 0 ? 1 : 0);
      break;
    }
    case IPC_SUB_CMD_FILE_MOVE_DONE:
      if (has_path) {
        std::vector<UINT8> record = PathBytes(path);
        for (UINT32 i = after; i < size && i < after + 2; ++i) record.push_back(payload[i]);
        PostSync(IPC_FILE_TRANS_DONE, record);
      }
      break;
    case IPC_SUB_CMD_FOPEN:
    case IPC_SUB_CMD_FREAD:
    case IPC_SUB_CMD_FWRITE:
    case IPC_SUB_CMD_FSEEK:
    case IPC_SUB_CMD_FCLOSE:
    case IPC_SUB_CMD_FTELL:
    case IPC_SUB_CMD_FSEEK_READ:
      remoteFileAccessControl(sub, payload, size);
      break;
    case IPC_SUB_CMD_FILE_OPENED:
      IPCFilePass::sendConfirmMsg(has_path && gLibrary.isOpenedFile(path.c_str()) ? -1 : 0);
      break;
    case IPC_SUB_CMD_SHOW_FILE_STAT: {
      t_stat st{};
      const INT32 r = has_path ? qnv5_stat(path.c_str(), &st) : kRefused;
      if (r == 0) {
        IPCFilePass::SendFileStatMsg(st.st_size, st.st_mtime);
      } else {
        IPCFilePass::sendConfirmMsg(Errno(r));
      }
      break;
    }
    case IPC_SUB_CMD_FORMAT:
      if (size >= 1 && payload[0] == kCardDrive) {
        const INT32 r = gCard.format();
        IPCFilePass::sendConfirmMsg();
        // The USB side hears of the card's library being rebuilt, as after a card change.
        notifyDbUpdateStart(1);
        if (r >= 0) gLibrary.removeCardRows();
        notifyDbUpdateCompleted(1);
      } else {
        ThePanic.ResetPanicCode();
        gNand.format();
        IPCFilePass::sendConfirmMsg();
      }
      break;
    case IPC_SUB_CMD_DIRECT_FILE_RETURN:  // the transfer task hands it over
    default:
      DBG_LINE(KCOMMON, "[IPCFileControl] IPC_CMD_FILE processing ");
      break;
  }
}

// A file the modem side gives: its pieces arrive in the window at 0x1180000, each confirmed
// before the next is placed. The file is made anew; a write that fails ends the writing (the
// pieces still in flight are taken and dropped), the partial file is removed and the failure
// confirmed with its result.
void IPCFileControl::receiveFileControl(const std::u16string& path, UINT32 size) {
  WindowUse window;
  DBG_LINE(KCOMMON, "++receive File Control function:: %d", static_cast<int>(size));
  const t_int32 fd = qnv5_open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC);
  INT32 result = fd < 0 ? Errno(fd) : 0;
  const UINT8* window_bytes = U32_TO_PTR(const UINT8*, IPC_RECEIVE_AREA);
  auto write = [&](UINT32 n) {
    if (result < 0 || n == 0) return;
    const t_int32 w = qnv5_write(fd, window_bytes, n);
    qnv5_fsync(fd);
    if (w != static_cast<t_int32>(n)) result = w < 0 ? Errno(w) : QNV5_ENOSPC;
  };
  UINT32 left = size;
  const bool pieces = size > IPC_FILE_PIECE;
  if (pieces) IPCFilePass::fileSync = 1;
  while (pieces && left >= IPC_FILE_PIECE) {
    write(IPC_FILE_PIECE);
    DBG_LINE(KCOMMON, "++++ Write  512Kbyes ");
    IPCFilePass::syncControl = 1;
    IPCFilePass::sendConfirmMsg();
    IPCFilePass::lock();
    left -= IPC_FILE_PIECE;
  }
  write(left);
  if (DBG_ON(KCOMMON)) {
    if (pieces) {
      sprintln("++++ Write  %dKbyes ", static_cast<int>(left / 1024));
    } else {
      sprintln("Write File  tp AP :: %d  sizes", static_cast<int>(size));
    }
  }
  if (fd >= 0) {
    const t_int32 c = qnv5_close(fd);
    if (result == 0 && c < 0) result = Errno(c);
  }
  // The closing record goes before the last reply (see IPCFilePass::sendFile).
  if (result < 0) {
    if (fd >= 0) qnv5_unlink(path.c_str());
    PostSync(IPC_FILE_SYNC, {});
    IPCFilePass::sendConfirmMsg(result);
    return;
  }
  PostSync(IPC_FILE_TRANS_DONE, PathBytes(path));
  IPCFilePass::sendConfirmMsg();
}

void IPCFileControl::remoteFileAccessControl(UINT8 sub, const UINT8* payload, UINT32 size) {
  INT32 handle = -1, result = -1;
  auto word = [&](UINT32 i, INT32* out) {
    if (payload == nullptr || 4 * (i + 1) > size) return false;
    *out = static_cast<INT32>(Le32(payload + 4 * i));
    return true;
  };
  INT32 a = 0, b = 0, c = 0, d = 0;
  const bool ours = word(0, &handle) && gRemoteFds.count(handle) != 0;
  switch (sub) {
    case IPC_SUB_CMD_FOPEN: {
      std::u16string path;
      UINT32 after = 0;
      if (takePath(payload, size, 0, &path, &after)) {
        const t_int32 fd = qnv5_open(path.c_str(), O_RDWR);
        handle = result = fd < 0 ? Errno(fd) : fd;
        if (fd >= 0) {
          gRemoteFds.insert(fd);
          if (gLibrary.isOpenedFile(path.c_str())) result = kInUse;
        }
      } else {
        handle = -1;
      }
      break;
    }
    case IPC_SUB_CMD_FREAD:
    case IPC_SUB_CMD_FWRITE:
      if (ours && word(1, &a) && word(2, &b) && IPCFileWindowHolds(static_cast<UINT32>(a), static_cast<UINT32>(b))) {
        WindowUse window;
        void* at = U32_TO_PTR(void*, static_cast<UINT32>(a));
        if (sub == IPC_SUB_CMD_FREAD) {
          result = qnv5_read(handle, at, static_cast<UINT32>(b));
          if (result < 0) result = -1;
        } else {
          const t_int32 w = qnv5_write(handle, at, static_cast<UINT32>(b));
          const t_int32 e = qnv5_get_errno();
          qnv5_fsync(handle);
          result = w >= 0 ? w : (e == QNV5_ENOSPC ? -2 : -1);
          if (w < 0 && e == QNV5_ENOSPC) sprintln("----Not enough space in the volume ");
        }
      }
      break;
    case IPC_SUB_CMD_FSEEK:
      if (ours && word(1, &a) && word(2, &b)) {
        result = static_cast<INT32>(qnv5_lseek(handle, static_cast<off_t>(a), b));
      }
      break;
    case IPC_SUB_CMD_FCLOSE:
      if (ours) {
        result = qnv5_close(handle);
        gRemoteFds.erase(handle);
      }
      break;
    case IPC_SUB_CMD_FTELL:
      if (ours) result = static_cast<INT32>(qnv5_ftell(handle));
      break;
    case IPC_SUB_CMD_FSEEK_READ:
      if (ours && word(1, &a) && word(2, &b) && word(3, &c) && word(4, &d) &&
          IPCFileWindowHolds(static_cast<UINT32>(c), static_cast<UINT32>(d))) {
        WindowUse window;
        qnv5_lseek(handle, static_cast<off_t>(a), b);
        result = qnv5_read(handle, U32_TO_PTR(void*, static_cast<UINT32>(c)), static_cast<UINT32>(d));
        if (result < 0) result = -1;
      }
      break;
    default:
      break;
  }
  IPCFilePass::sendDirectFileReturn(handle, result);
}

INT32 IPCFileControl::deleteFolderAll(const std::u16string& folder) {
  t_DIR* dir = qnv5_opendir(folder.c_str());
  if (dir == nullptr) return Errno(-1);
  t_stat st{};
  std::vector<std::u16string> files, folders;
  for (t_dirent* e; (e = qnv5_readdir_stat(dir, &st)) != nullptr;) {
    const std::u16string name = e->d_name;
    if (name == u"." || name == u"..") continue;
    ((st.st_mode & kFolderBit) ? folders : files).push_back(folder + name);
  }
  qnv5_closedir(dir);
  for (const std::u16string& f : files) IPCFilePass::sendProcessingMsg(Errno(qnv5_unlink(f.c_str())));
  for (const std::u16string& f : folders) deleteFolderAll(f + u"/");
  const std::u16string bare = folder.size() > 3 ? folder.substr(0, folder.size() - 1) : folder;
  return OnceNotBusy([&] { return qnv5_rmdir(bare.c_str()); });
}

void IPCFileTransferSync_Handle(PublishMessage& m) {
  const UINT32 main = m.getMainEvent();
  const UINT8 sub = m.getSubEvent();
  if (main == IPC_CMD_FILE && sub == IPC_SUB_CMD_DIRECT_FILE_RETURN) {
    if (m.getData() != nullptr && m.getSize() >= 8) {
      IPCFilePass::fileAnswer(static_cast<INT32>(Le32(m.getData())), static_cast<INT32>(Le32(m.getData() + 4)));
    }
  } else if (main == IPC_CMD_FILE && sub == IPC_SUB_CMD_CONFIRM) {
    DBG_LINE(KCOMMON, "----IPC_SUB_CMD_CONFIRM  message received");
    IPCFilePass::unLock();
  } else if (main == IPC_CMD_FILE && (sub == IPC_SUB_CMD_READ_FILE || sub == IPC_SUB_CMD_MOVE_FILE)) {
    // The command that started a transfer was judged before the transfer began (the file
    // server waits for the verdict), so one seen while a transfer runs is a repeat: the modem
    // side is ready for the next piece.
    const bool repeat = IPCFilePass::fileSync != 0;
    IPCFilePass::noteCommandCopy();
    if (repeat) {
      DBG_LINE(KCOMMON, "----IPC_CMD_FILE sync message received");
      IPCFilePass::unLock();
    }
  } else if (main == IPC_CMD_SYNC_CONTROL) {
    IPCFilePass::fileSync = 0;
    DBG_LINE(KCOMMON, "----IPCFileTransfer SYNC FileSync set to 0");
    std::u16string path;
    UINT32 after = 0;
    if (sub == IPC_FILE_TRANS_DONE &&
        IPCFileControl::takePath(m.getData(), m.getSize(), 0, &path, &after)) {
          gLibrary.insertFile(path.c_str());
      NotifyApplications(APP_FILE_MOVE_INFO, PathBytes(path));
      if (after < m.getSize()) {
        const UINT8 bt = m.getData()[after];
        DBG_LINE(KCOMMON, "++File info is stored in DB, btValue::%x", bt);
        if (bt == 1) {
          gNand.setBTInfo(path, 1);
          IPCFilePass::sendConfirmMsg();
          NotifyApplications(APP_CHANGE_BT_INFO, PathBytes(path));
          DBG_LINE(KCOMMON, "++BT info stroed");
        }
      }
    }
  }
  m.deleteData();
}

VOID FileMgr_Task(UNSIGNED, VOID*) {
  IPCFileControl control;
  control.commandControl();
}

VOID IPCFileTransferSync(UNSIGNED, VOID*) {
  SEAgent agent;
  NU_QUEUE* queue = &GetQueueInfoPtr(Q_SYNCQUEUE)->queue;
  agent.registerApp(queue);
  agent.subscribe(IPC_CMD_SYNC_CONTROL, 0);
  for (UINT8 sub : {IPC_SUB_CMD_READ_FILE, IPC_SUB_CMD_MOVE_FILE, IPC_SUB_CMD_CONFIRM,
                    IPC_SUB_CMD_DIRECT_FILE_RETURN}) {
    agent.subscribe(IPC_CMD_FILE, sub);
  }
  DBG_LINE(KCOMMON, "----IPCFileTransfer SYNC TASK START");
  for (;;) {
    PublishMessage m;
    if (!ReceiveRecord(queue, &m)) return;
    IPCFileTransferSync_Handle(m);
  }
}
