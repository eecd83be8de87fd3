// The reply side of the file service towards the modem side, the file-transfer window's layout
// and its lock, the whole-file send with its piece hand-over, and this side's requests on files
// kept on the modem side (open, seek, read, close), one at a time, each waiting for its answer.
//
// Replies are messages of main category IPC_SEND_CMD_FILE: u32 main, u8 sub, payload, all
// little-endian and unaligned. Lists and the card's memory status go into the window; the
// message carries only their length.

#pragma once

#include <string>
#include <vector>

#include "MsgRouter/src/FileMgr/file_records.h"
#include "QNV5/API/qnv5.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The file-transfer window both processors reach: 2 MB from 0x1180000.
inline constexpr UINT32 IPC_FILE_BASE = 0x1180000;
inline constexpr UINT32 IPC_FILE_SIZE = 0x200000;
inline constexpr UINT32 IPC_RECEIVE_AREA = 0x1180000;  // pieces the modem side stores here
inline constexpr UINT32 IPC_SEND_AREA = 0x1200000;     // pieces sent, lists, memory status
inline constexpr UINT32 IPC_BT_LIST_AREA = 0x1280000;
inline constexpr UINT32 IPC_FILE_PIECE = 0x80000;

// Bit 0x80 of T_IPCSYNC's event group: a remote-file answer has arrived.
inline constexpr UNSIGNED IPC_FILE_TRAN_SYNC = 0x80;
inline constexpr UNSIGNED IPC_FILE_ANSWER_TICKS = 10000;

// Whether [address, address + size) lies inside the window (addresses the modem side names).
bool IPCFileWindowHolds(UINT32 address, UINT32 size);

// One user of the window at a time: the file server's lists and transfers, the remote-file
// caches' fills. Each taking by the file server is counted, so a cache that finds the count
// changed knows its blocks were overwritten.
class IPCFileWindow {
 public:
  static void Create();  // the router makes it with the link's other locks
  static void Take();
  static void Give();
  static void NoteServerUse() { serverUses = serverUses + 1; }
  static volatile UINT32 serverUses;
};

// A folder entry of a listing: full path and, for files, their size and attribute.
struct IPCListEntry {
  std::u16string path;
  bool folder = false;
  UINT16 attribute = 255;
  UINT32 size = 0;
  UINT8 bt = 0;
};

// One name and size of the memory-status list.
struct IPCFolderSize {
  std::u16string name;
  UINT32 size = 0;
};

class IPCFilePass {
 public:
  // Lists into the window, then the reply with their length; returns that length.
  static UINT32 sendFolderList(const std::vector<IPCListEntry>& entries);
  static UINT32 sendFolderBtList(const std::vector<IPCListEntry>& entries);
  static int sendConfirmMsg();
  static int sendConfirmMsg(INT32 value);
  static int sendProcessingMsg();
  static int sendProcessingMsg(INT32 value);
  static int sendExceptionMsg(INT32 code);
  static int sendFolderDetailMsg(UINT32 size, UINT32 packed_time, UINT16 folders, UINT16 files);
  static int sendDetailMsg(const FolderDetails& details);
  static int sendDetailMsg(const FileDetails& details);
  static int SendFileStatMsg(UINT32 size, UINT32 packed_time);
  static int sendMemStatus(const UINT32* values, UINT32 count);
  static int sendMemStatus(const std::vector<IPCFolderSize>& entries);
  static int sendfileSize(UINT32 size);
  // The preview of a picture is in the window at IPC_SEND_AREA (its byte size), or not (-1).
  static int sendThumbnailList(INT16 size);
  static int sendfileExist(UINT8 exists);
  static int sendfileAttribute(UINT16 attribute, UINT32 packed_time);
  static int sendFolderBtInfo(UINT8 all_visible);
  static int sendReadReply(UINT32 length);
  static int sendDirectFileReturn(INT32 handle, INT32 result);

  // The 12-byte date (six u16: year, month, day, hour, minute, second) and back.
  static void convertTime(UINT32 packed, UINT8 out[12]);
  static UINT32 convertTime(const UINT8 in[12]);

  // Sends the file at `path` in pieces of 512 KB through the window (the caller holds the
  // window). 0, or the file system's negative result that ended the send.
  static INT32 sendFile(const t_char* path);
  // The file server waits here until the modem side has taken or placed a piece.
  static void lock();
  static void unLock();

  // Requests on a modem-side file; each returns the modem side's result, -1 after a late
  // answer (which also reports a modem-side fault).
  static INT32 fileOpen(const t_char* path);
  static INT32 fileSeek(INT32 handle, INT32 offset, INT32 origin);
  static INT32 fileRead(INT32 handle, UINT32 address, UINT32 count);
  static INT32 fileClose(INT32 handle);
  static INT32 fileWrite(INT32 handle, const void* buffer, UINT32 count);  // not supported: -1
  static void clearIPCFileEvent();
  static INT32 waitIPCFileWorking();
  // The answer, from whichever task receives it.
  static void fileAnswer(INT32 handle, INT32 result);

  // Whether the n-th read or move command the transfer task saw came while a transfer ran (a
  // repeat that releases the next piece) rather than as a new command; the file server waits
  // for that verdict on each of its own copies.
  static bool isRepeatedCommand();
  static void noteCommandCopy();

  static volatile UINT8 fileSync;
  static volatile UINT8 syncControl;
  static NU_SEMAPHORE* IPCFileCtrl;  // "IPCTran"
  static volatile INT32 IPCFileHandle;
  static volatile INT32 IPCFileReturn;
};
