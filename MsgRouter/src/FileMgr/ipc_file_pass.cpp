#include "MsgRouter/src/FileMgr/ipc_file_pass.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/base/platform.h"
#include "base/panic.h"
#include "SysUtil/byte_stream.h"

volatile UINT8 IPCFilePass::fileSync = 0;
volatile UINT8 IPCFilePass::syncControl = 0;
NU_SEMAPHORE* IPCFilePass::IPCFileCtrl = nullptr;
volatile INT32 IPCFilePass::IPCFileHandle = -1;
volatile INT32 IPCFilePass::IPCFileReturn = -1;
volatile UINT32 IPCFileWindow::serverUses = 0;

namespace {
constexpr UNSIGNED kPollTicks = 10;
constexpr UINT32 kVerdicts = 64;
volatile UINT32 gCopiesSeen = 0;  // by the transfer task
UINT32 gCommandsSeen = 0;         // by the file server
volatile UINT8 gRepeat[kVerdicts];
NU_SEMAPHORE gWindowLock;
bool gWindowLockMade = false;

// A message being built (a reply, or a request for a remote file): header, then fields appended
// little-endian.
class Reply {
 public:
  explicit Reply(UINT8 sub, UINT32 main = IPC_SEND_CMD_FILE) {
    U32(main);
    bytes_.push_back(sub);
  }
  Reply& U8(UINT8 v) {
    bytes_.push_back(v);
    return *this;
  }
  Reply& U16(UINT16 v) {
    bytes::AppendLe16(&bytes_, v);
    return *this;
  }
  Reply& U32(UINT32 v) {
    bytes::AppendLe32(&bytes_, v);
    return *this;
  }
  Reply& Bytes(const UINT8* p, UINT32 n) {
    bytes_.insert(bytes_.end(), p, p + n);
    return *this;
  }
  const std::vector<UINT8>& Message() const { return bytes_; }
  int Send() const { return SendMessage(bytes_.data(), static_cast<UINT32>(bytes_.size())); }

 private:
  std::vector<UINT8> bytes_;
};

// Fields packed into the window from `base`, one running offset, no alignment; nothing goes
// past the window's end.
bytes::Writer WindowFrom(UINT32 base) {
  return bytes::Writer(U32_TO_PTR(UINT8*, base), IPC_FILE_BASE + IPC_FILE_SIZE - base);
}
// A name: its length in units with the terminator, the units, the terminator.
void PutName(bytes::Writer& w, const std::u16string& name) {
  w.Le16(static_cast<UINT16>(name.size() + 1));
  for (char16_t c : name) w.Le16(c);
  w.Le16(0);
}

UINT32 WriteList(UINT32 base, const std::vector<IPCListEntry>& entries, bool visible_only) {
  bytes::Writer w = WindowFrom(base);
  for (const IPCListEntry& e : entries) {
    if (e.folder) PutName(w, e.path);
  }
  w.U8(0x1C);
  w.U8(0x1C);
  for (const IPCListEntry& e : entries) {
    if (e.folder || (visible_only && e.bt == 0)) continue;
    PutName(w, e.path);
    w.Le16(e.attribute);
    w.Le32(e.size);
    w.U8(0);  // GENERAL
    w.U8(0);  // valid
    w.U8(e.bt);
  }
  return w.Pos();
}

NU_EVENT_GROUP* AnswerGroup() { return &GetSysInfoPtr(T_IPCSYNC)->evGrp; }
}  // namespace

void IPCFilePass::noteCommandCopy() {
  gRepeat[(gCopiesSeen + 1) % kVerdicts] = fileSync;
  gCopiesSeen = gCopiesSeen + 1;
}

// Both tasks get a copy of each command in the same order, so the file server's n-th copy is the
// transfer task's n-th. The file server is the busier of the two at the higher priority: it
// waits for the transfer task to have judged the copy.
bool IPCFilePass::isRepeatedCommand() {
  const UINT32 n = ++gCommandsSeen;
  while (gCopiesSeen < n) NU_Sleep(1);
  return gRepeat[n % kVerdicts] != 0;
}

bool IPCFileWindowHolds(UINT32 address, UINT32 size) {
  return address >= IPC_FILE_BASE && size <= IPC_FILE_SIZE &&
         address - IPC_FILE_BASE <= IPC_FILE_SIZE - size;
}

void IPCFileWindow::Create() {
  if (gWindowLockMade) return;
  std::memset(&gWindowLock, 0, sizeof gWindowLock);
  const STATUS status = NU_Create_Semaphore(&gWindowLock, const_cast<CHAR*>("IPCWin"), 1, NU_FIFO);
  ASSERT(status == NU_SUCCESS);
  gWindowLockMade = true;
}

void IPCFileWindow::Take() {
  Create();
  NU_Obtain_Semaphore(&gWindowLock, NU_SUSPEND);
}

void IPCFileWindow::Give() { NU_Release_Semaphore(&gWindowLock); }

UINT32 IPCFilePass::sendFolderList(const std::vector<IPCListEntry>& entries) {
  const UINT32 length = WriteList(IPC_SEND_AREA, entries, false);
  Reply(IPC_SEND_SUB_CMD_RESPONSE_LIST).U32(length).Send();
  return length;
}

UINT32 IPCFilePass::sendFolderBtList(const std::vector<IPCListEntry>& entries) {
  const UINT32 length = WriteList(IPC_BT_LIST_AREA, entries, true);
  Reply(IPC_SEND_SUB_CMD_RESPONSE_BT_LIST).U32(length).Send();
  return length;
}

int IPCFilePass::sendFolderBtInfo(UINT8 all_visible) {
  return Reply(IPC_SEND_SUB_CMD_FOLDER_BT_INFO).U8(all_visible).Send();
}

int IPCFilePass::sendConfirmMsg() { return Reply(IPC_SEND_SUB_CMD_CONFIRM).Send(); }
int IPCFilePass::sendConfirmMsg(INT32 value) {
  return Reply(IPC_SEND_SUB_CMD_CONFIRM).U32(static_cast<UINT32>(value)).Send();
}
int IPCFilePass::sendProcessingMsg() { return Reply(IPC_SEND_SUB_CMD_PROCESSING_CP_COMMAND).Send(); }
int IPCFilePass::sendProcessingMsg(INT32 value) {
  return Reply(IPC_SEND_SUB_CMD_PROCESSING_CP_COMMAND).U32(static_cast<UINT32>(value)).Send();
}
int IPCFilePass::sendExceptionMsg(INT32 code) {
  return Reply(IPC_SEND_SUB_CMD_EXCEPTION).U32(static_cast<UINT32>(code)).Send();
}

int IPCFilePass::sendFolderDetailMsg(UINT32 size, UINT32 packed_time, UINT16 folders, UINT16 files) {
  UINT8 date[12];
  convertTime(packed_time, date);
  if (DBG_ON(KCOMMON)) {
    sprintln("----detailInfo->getSize():: %d", static_cast<int>(size));
    sprintln("----detailInfo->getDate():: %x", static_cast<unsigned>(packed_time));
  }
  return Reply(IPC_SEND_SUB_CMD_FILE_DETAILS).U32(size).Bytes(date, 12).U16(folders).U16(files).Send();
}

int IPCFilePass::sendDetailMsg(const FolderDetails& details) {
  return sendFolderDetailMsg(details.getSize(), details.getDate(), details.getSubFolderCount(),
                             details.getSubFileCount());
}

// Width and height, minutes and seconds, quality and bit rate: -1 where the kind has none.
int IPCFilePass::sendDetailMsg(const FileDetails& details) {
  UINT8 date[12];
  convertTime(details.getDate(), date);
  DBG_LINE(KCOMMON, "----detailInfo->getSize():: %d", static_cast<int>(details.getSize()));
  DBG_LINE(KCOMMON, "----detailInfo->getDate():: %x", static_cast<unsigned>(details.getDate()));
  Reply reply(IPC_SEND_SUB_CMD_FILE_DETAILS);
  reply.U32(details.getSize()).Bytes(date, 12);
  for (int i = 0; i < 4; ++i) reply.U16(details.getFileType()[i]);
  const INT16* wh = details.getResolution();
  const INT16* length = details.getLength();
  reply.U16(static_cast<UINT16>(wh[0])).U16(static_cast<UINT16>(wh[1]));
  reply.U16(static_cast<UINT16>(length[0])).U16(static_cast<UINT16>(length[1]));
  reply.U32(static_cast<UINT32>(details.getQuality())).U32(static_cast<UINT32>(details.getBitrate()));
  return reply.Send();
}

int IPCFilePass::SendFileStatMsg(UINT32 size, UINT32 packed_time) {
  UINT8 date[12];
  convertTime(packed_time, date);
  if (DBG_ON(KCOMMON)) {
    sprintln("----detailInfo->getSize():: %d", static_cast<int>(size));
    sprintln("----detailInfo->getDate():: %x", static_cast<unsigned>(packed_time));
  }
  return Reply(IPC_SEND_SUB_CMD_FILE_STAT_DETAILS).U32(size).Bytes(date, 12).Send();
}

int IPCFilePass::sendMemStatus(const UINT32* values, UINT32 count) {
  Reply reply(IPC_SEND_SUB_CMD_MEMORY_STATUS);
  for (UINT32 i = 0; i < count; ++i) {
    DBG_LINE(KCOMMON, "----memory status %d: %ld", static_cast<int>(i), static_cast<long>(values[i]));
    reply.U32(values[i]);
  }
  return reply.Send();
}

int IPCFilePass::sendMemStatus(const std::vector<IPCFolderSize>& entries) {
  bytes::Writer w = WindowFrom(IPC_SEND_AREA);
  for (const IPCFolderSize& e : entries) {
    DBG_LINE(KCOMMON, "----sub directory memory status: %ld", static_cast<long>(e.size));
    PutName(w, e.name);
    w.Le32(e.size);
  }
  return Reply(IPC_SEND_SUB_CMD_MEMORY_STATUS).U32(w.Pos()).Send();
}

int IPCFilePass::sendThumbnailList(INT16 size) {
  return Reply(IPC_SEND_SUB_CMD_RESPONSE_THUMBNAIL).U16(static_cast<UINT16>(size)).Send();
}
int IPCFilePass::sendfileSize(UINT32 size) { return Reply(IPC_SEND_SUB_CMD_RESPONSE_SIZE).U32(size).Send(); }
int IPCFilePass::sendfileExist(UINT8 exists) {
  return Reply(IPC_SEND_SUB_CMD_RESPONSE_FILE_EXIST).U8(exists).Send();
}
int IPCFilePass::sendfileAttribute(UINT16 attribute, UINT32 packed_time) {
  return Reply(IPC_SEND_SUB_CMD_RESPONSE_ATTRIBUTE).U16(attribute).U32(packed_time).Send();
}
int IPCFilePass::sendReadReply(UINT32 length) {
  return Reply(IPC_SEND_SUB_CMD_RESPONSE_READ).U32(length).Send();
}
int IPCFilePass::sendDirectFileReturn(INT32 handle, INT32 result) {
  return Reply(IPC_SEND_SUB_CMD_DIRECT_FILE_RETURN)
      .U32(static_cast<UINT32>(handle))
      .U32(static_cast<UINT32>(result))
      .Send();
}

void IPCFilePass::convertTime(UINT32 packed, UINT8 out[12]) {
  const UINT16 date = static_cast<UINT16>(packed >> 16), time = static_cast<UINT16>(packed);
  const UINT16 fields[6] = {static_cast<UINT16>(1980 + (date >> 9)), static_cast<UINT16>((date >> 5) & 0xF),
                            static_cast<UINT16>(date & 0x1F),        static_cast<UINT16>(time >> 11),
                            static_cast<UINT16>((time >> 5) & 0x3F), static_cast<UINT16>((time & 0x1F) * 2)};
  for (int i = 0; i < 6; ++i) bytes::PutLe16(out + 2 * i, fields[i]);
}

UINT32 IPCFilePass::convertTime(const UINT8 in[12]) {
  auto f = [&](int i) { return UINT32{bytes::Le16(in + 2 * i)}; };
  return (f(0) - 1980) << 25 | f(1) << 21 | f(2) << 16 | f(3) << 11 | f(4) << 5 | f(5) / 2;
}

// The modem side's confirmation may come before this task would otherwise have started to
// wait, so the flag is raised by the caller before the reply goes (see sendFile and the
// receive); the wait only polls it.
void IPCFilePass::lock() {
  DBG_LINE(KCOMMON, "----IPC_FILE_SYNC  START");
  while (syncControl != 0) NU_Sleep(kPollTicks);
}

void IPCFilePass::unLock() {
  syncControl = 0;
  DBG_LINE(KCOMMON, "----IPC_FILE_SYNC_DONE");
}

INT32 IPCFilePass::sendFile(const t_char* path) {
  t_stat st{};
  INT32 result = qnv5_stat(path, &st);
  const t_int32 fd = result == 0 ? qnv5_open(path, O_RDONLY) : -1;
  UINT32 left = st.st_size;
  if (fd < 0) {
    result = qnv5_get_errno() < 0 ? qnv5_get_errno() : -1;
    sendExceptionMsg(result);
  } else {
    UINT8* window = U32_TO_PTR(UINT8*, IPC_SEND_AREA);
    result = 0;
    const bool pieces = left > IPC_FILE_PIECE;
    if (pieces) fileSync = 1;
    // Each full piece of a larger file waits for the modem side to take it; what is left
    // (possibly nothing) goes with the closing reply.
    while (pieces && left >= IPC_FILE_PIECE) {
      const t_int32 got = qnv5_read(fd, window, IPC_FILE_PIECE);
      if (got != static_cast<t_int32>(IPC_FILE_PIECE)) {
        result = got < 0 ? got : -1;
        break;
      }
      DBG_LINE(KCOMMON, "++++ Send  512Kbyes ");
      syncControl = 1;
      sendReadReply(IPC_FILE_PIECE);
      lock();
      left -= IPC_FILE_PIECE;
    }
    if (result == 0) {
      const t_int32 got = left == 0 ? 0 : qnv5_read(fd, window, left);
      if (got != static_cast<t_int32>(left)) result = got < 0 ? got : -1;
      if (pieces && DBG_ON(KCOMMON)) {
        sprintln("++++ Send  %dKbyes ", static_cast<int>(left / 1024));
      }
    }
    qnv5_close(fd);
  }
  // The closing record goes before the last reply, so that whatever the modem side sends after
  // that reply comes after it in the transfer task's queue.
  PublishMessage done(IPC_CMD_SYNC_CONTROL, IPC_FILE_SYNC, 0, nullptr);
  NU_Send_To_Queue(&GetQueueInfoPtr(Q_SYNCQUEUE)->queue, &done, 5, NU_SUSPEND);
  if (fd >= 0 && result == 0) {
    sendReadReply(left);
  } else if (fd >= 0) {
    sendExceptionMsg(result);
  }
  return result;
}

void IPCFilePass::clearIPCFileEvent() {
  UNSIGNED got = 0;
  NU_Retrieve_Events(AnswerGroup(), IPC_FILE_TRAN_SYNC, NU_OR_CONSUME, &got, NU_NO_SUSPEND);
}

INT32 IPCFilePass::waitIPCFileWorking() {
  UNSIGNED got = 0;
  if (NU_Retrieve_Events(AnswerGroup(), IPC_FILE_TRAN_SYNC, NU_OR_CONSUME, &got, IPC_FILE_ANSWER_TICKS) ==
      NU_SUCCESS) {
    return IPCFileReturn;
  }
  DBG_LINE(KCOMMON, "[IPCFilePass] no answer from the modem side in %d ticks", static_cast<int>(IPC_FILE_ANSWER_TICKS));
  CP_FAULT();
  return -1;
}

void IPCFilePass::fileAnswer(INT32 handle, INT32 result) {
  IPCFileHandle = handle;
  IPCFileReturn = result;
  NU_Set_Events(AnswerGroup(), IPC_FILE_TRAN_SYNC, NU_OR);
}

namespace {
// One request and its answer under "IPCTran".
INT32 Request(const Reply& request) {
  const std::vector<UINT8>& message = request.Message();
  NU_Obtain_Semaphore(IPCFilePass::IPCFileCtrl, NU_SUSPEND);
  IPCFilePass::clearIPCFileEvent();
  INT32 result = -1;
  if (SendMessage(message.data(), static_cast<UINT32>(message.size())) == 0) {
    result = IPCFilePass::waitIPCFileWorking();
  }
  NU_Release_Semaphore(IPCFilePass::IPCFileCtrl);
  return result;
}

}  // namespace

INT32 IPCFilePass::fileOpen(const t_char* path) {
  Reply m(IPC_SEND_SUB_CMD_FOPEN);
  for (const t_char* p = path;; ++p) {
    m.U16(static_cast<UINT16>(*p));
    if (*p == 0) break;
  }
  return Request(m);
}

INT32 IPCFilePass::fileSeek(INT32 handle, INT32 offset, INT32 origin) {
  return Request(Reply(IPC_SEND_SUB_CMD_FSEEK)
                     .U32(static_cast<UINT32>(handle))
                     .U32(static_cast<UINT32>(offset))
                     .U32(static_cast<UINT32>(origin)));
}

INT32 IPCFilePass::fileRead(INT32 handle, UINT32 address, UINT32 count) {
  return Request(Reply(IPC_SEND_SUB_CMD_FREAD).U32(static_cast<UINT32>(handle)).U32(address).U32(count));
}

INT32 IPCFilePass::fileClose(INT32 handle) {
  return Request(Reply(IPC_SEND_SUB_CMD_FCLOSE).U32(static_cast<UINT32>(handle)));
}

INT32 IPCFilePass::fileWrite(INT32, const void*, UINT32) { return -1; }
