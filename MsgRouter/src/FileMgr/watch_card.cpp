// The card-watch task: insertion, removal and format of the memory card, as the modem side
// reports and asks for them.
//
// SD_Inserted is the task's only state: 1 from the moment a new card is to be identified (the
// card layer selects card 2 only while it is set) until the card fails identification or is
// reported pulled. A card that will not mount stays "inserted" so that a format can reach it.

#include "MsgRouter/src/FileMgr/watch_card.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "QNV5/API/qnv5.h"
#include "QNV5/OAL/qnv5_oal.h"
#include "QNV5/PIL/qnv5_filesystem_init.h"
#include "base/panic.h"
#include "base/system_memory.h"
#include "drivers/NAND/MMC/mmc.h"
#include "QNV5/PIL/nand.h"
#include "MsgRouter/inc/msgrouter.h"
#include "MsgRouter/src/FileMgr/drive_managers.h"
#include "base/app_notices.h"

namespace {

// From the serial test shell.
constexpr UINT32 kTestUnrecognized = 20;
constexpr UNSIGNED kQueueWords = 50;
constexpr UNSIGNED kMessageWords = 6;

enum CARD_EVENT : UINT8 {
  CARD_INSERTED = 0,
  CARD_REMOVED = 1,
  CARD_NEED_FORMAT = 2,
  CARD_FORMAT_OK = 3,
  CARD_FORMAT_FAIL = 4,
  CARD_UNRECOGNIZED = 5,
  CARD_CRASH = 6,
};

// Who hears of each event, and what; kNone: not told.
constexpr UINT32 kNone = 0xFFFFFFFF;
constexpr UINT32 kCardIn = 1, kCardOut = 0;
struct Notice {
  UINT32 usb;    // kCardIn or kCardOut, to the USB mode manager
  UINT32 app;    // {CMD_TFLASH_EVENT, sub} on AppComQueue
  UINT32 modem;  // the status byte of {1, 2, status}
};
constexpr Notice kNotices[] = {
    /* CARD_INSERTED */ {kCardIn, SUB_CMD_TFLASH_CONNECT, 1},
    /* CARD_REMOVED */ {kCardOut, SUB_CMD_TFLASH_DISCONNECT, kNone},
    /* CARD_NEED_FORMAT */ {kNone, SUB_CMD_TFLASH_NEED_FORMAT, 2},
    /* CARD_FORMAT_OK */ {kCardIn, SUB_CMD_TFLASH_CONNECT, 1},
    /* CARD_FORMAT_FAIL */ {kNone, kNone, 0},
    /* CARD_UNRECOGNIZED */ {kNone, SUB_CMD_TFLASH_UNRECOGNIZED, 0},
    /* CARD_CRASH */ {kNone, kNone, 3},
};

constexpr const t_char* kCardDrive = u"/b/";
constexpr const t_char* kCardPartition = u"/dev/sd0";

NU_QUEUE WCardQueue;
void (*gUsbNotice)(bool inserted) = nullptr;

void info(const char* line) { DBG_LINE(KCOMMON, "%s", line); }

// Nobody waits on a full queue here: a lost notice is better than a card-watch task stuck
// behind a busy application manager.
void notify(CARD_EVENT event) {
  ASSERT(event <= CARD_CRASH);
  if (event > CARD_CRASH) return;
  const Notice& n = kNotices[event];
  if (n.usb != kNone && gUsbNotice) gUsbNotice(n.usb == kCardIn);
  if (n.app != kNone) {
    UNSIGNED command[2] = {CMD_TFLASH_EVENT, n.app};
    NU_Send_To_Queue(&AppComQueue, command, 2, NU_NO_SUSPEND);
  }
  if (n.modem != kNone) {
    UINT8 message[6];
    const UINT32 main = IPC_SEND_CMD_SYS_CONTROL;
    std::memcpy(message, &main, 4);
    message[4] = IPC_SEND_SUB_CMD_TFLASH;
    message[5] = static_cast<UINT8>(n.modem);
    SendMessage(message, sizeof message);
  }
}

// Identification of the new card under the file system's lock, which every user of the SD bus
// holds: the embedded flash is deselected first, since only one card may be selected.
INT32 init_card() {
  if (qnv5_sm_lock() != QNV5_OK) {
    sprintln("[Error] : qnv5_sm_lock()");
    return QNV5_EPANIC;
  }
  INT32 result = card_select(1, 1);
  if (result != 0) {
    sprintln("Error in watch_card_Task] card_select : %d", static_cast<int>(result));
  } else {
    result = sdif_bus_share(2);
    if (result != 0) sprintln("Error in watch_card_Task] sdif_bus_share : %d", static_cast<int>(result));
  }
  const t_int32 unlocked = qnv5_sm_unlock();
  if (unlocked != QNV5_OK) {
    sprintln("[Error] : qnv5_sm_unlock()");
    result = unlocked;
  }
  return result;
}

void card_inserted() {
  if (SD_Inserted == 1) {
    info("SD card is already inserted");
    return;
  }
  sprintln("SD card is inserted");
  // No other task cuts in while the new card is identified and mounted.
  NU_Change_Preemption(NU_NO_PREEMPT);
  SD_Inserted = 1;
  if (init_card() != 0) {
    SD_Inserted = 0;
    notify(CARD_UNRECOGNIZED);
    sprintln("SD card is not recognized.");
    return;
  }
  if (FileSystem_Init_SD() != 0) {
    sprintln("SD card need a format.");
    notify(CARD_NEED_FORMAT);
    return;
  }
  ExternalFileMgr files;
  files.createDefaultFolder();
  notify(CARD_INSERTED);
}

void card_removed() {
  if (SD_Inserted != 1) {
    sprintln("SD card is already removed");
    return;
  }
  sprintln("SD card is removed");
  // Cleared first: the unmount that follows then never selects the card that is gone.
  SD_Inserted = 0;
  FileSystem_Removed_SD();
  notify(CARD_REMOVED);
}

void handle_event(CARD_EVENT event) {
  NU_SUPERVISOR_MODE();
  switch (event) {
    case CARD_INSERTED: card_inserted(); break;
    case CARD_REMOVED: card_removed(); break;
    default: sprintln("[WCARD task] can not handle event."); break;
  }
  NU_USER_MODE();
  NU_Change_Preemption(NU_PREEMPT);
}

// The card is let go before its first sectors are touched: a mounted volume would otherwise
// keep writing its caches over the new format, and the card's device, still registered, keeps
// the format from registering it again. Files open on the card are somebody's work in
// progress; the format is then refused and the card left as it is.
bool release_card() {
  if (SD_Inserted != 1) {
    DBG_LINE(KERROR, "[WCARD task] no card to format");
    return false;
  }
  if (qnv5_umount(kCardDrive) != 0 && qnv5_get_errno() == QNV5_EBUSY) {
    DBG_LINE(KERROR, "[WCARD task] files are open on the card: it is not formatted");
    return false;
  }
  // Registered without a mounted volume after a format that did not mount; absent otherwise.
  qnv5_pdev_unreg(kCardPartition, QNV5_TRUE, QNV5_FALSE);
  return true;
}

// The first two sectors are erased, so the whole card becomes the one volume the format
// makes: whatever partition table it had goes, and with it a partition the format would not
// fit.
void format_card() {
  if (!release_card()) {
    notify(CARD_FORMAT_FAIL);
    return;
  }
  alignas(4) UINT8 erased[1024];
  std::memset(erased, 0xFF, sizeof erased);
  if (MicroSD_Write_Data(erased, 0, sizeof erased) == 0) {
    DBG_LINE(KSERIAL, "ok : boot record in SD card is erased");
  } else {
    DBG_LINE(KSERIAL, "Error");
  }
  const t_int32 result = format_SD();
  if (result < 0) {
    DBG_LINE(KERROR, "format_SD : %d", static_cast<int>(result));
    notify(CARD_FORMAT_FAIL);
  } else {
    DBG_LINE(KSERIAL, "[success] format SD");
    notify(CARD_FORMAT_OK);
  }
}

// The value byte of a routed message, freed once read; false when the message carries none.
bool take_value(PublishMessage& m, UINT8* value) {
  const UINT8* data = m.getData();
  if (data == nullptr || m.size == 0) {
    m.deleteData();
    return false;
  }
  *value = data[0];
  m.deleteData();
  return true;
}

void handle(PublishMessage& m) {
  const UINT32 main = m.getMainEvent();
  UINT8 value = 0;
  if (main == IPC_CMD_SYS_CONTROL) {
    if (m.getSubEvent() != IPC_SUB_CMD_TFLASH) return;
    const bool has_value = take_value(m, &value);
    if (has_value && value == 0) handle_event(CARD_REMOVED);
    else if (has_value && value == 1) handle_event(CARD_INSERTED);
    else info("[WCARD task] wrong event message from MSM");
  } else if (main == kTestUnrecognized) {
    notify(CARD_UNRECOGNIZED);
  } else if (main == IPC_CMD_AP_CONTROL) {
    if (m.getSubEvent() != IPC_SUB_CMD_FORMAT_TFLASH) return;
    if (take_value(m, &value) && value == 1) format_card();
  } else {
    info("WATCH_CARD task received unknown events.");
  }
}

void init_task() {
  VOID* storage = nullptr;
  STATUS s = NU_Allocate_Memory(&gSYS_MemoryPool, &storage, kQueueWords * sizeof(UNSIGNED),
                                NU_NO_SUSPEND);
  if (s == NU_SUCCESS) {
    s = NU_Create_Queue(&WCardQueue, const_cast<CHAR*>("WCARDQ"), storage, kQueueWords,
                        NU_VARIABLE_SIZE, kMessageWords, NU_FIFO);
  }
  if (s != NU_SUCCESS) ERC_System_Error(s);
  static SEAgent agent;
  agent.registerApp(&WCardQueue);
  agent.subscribe(IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_TFLASH);
  agent.subscribe(IPC_CMD_AP_CONTROL, IPC_SUB_CMD_FORMAT_TFLASH);
}

}  // namespace

void WatchCard_InstallUsbNotice(void (*notice)(bool inserted)) { gUsbNotice = notice; }

NU_QUEUE* WatchCard_GetQueue() { return &WCardQueue; }

VOID watch_card_Task(UNSIGNED, VOID*) {
  init_task();
  for (;;) {
    UINT32 words[kMessageWords] = {};
    UNSIGNED size = 0;
    const STATUS s = NU_Receive_From_Queue(&WCardQueue, words, kMessageWords, &size, NU_SUSPEND);
    if (s != NU_SUCCESS) {
      DBG_LINE(KCOMMON, "Wrong message form WCARDQ : %d, %d", static_cast<int>(size),
               static_cast<int>(s));
      continue;
    }
    // A shorter message (the shell's test input) leaves the rest of the record zero.
    PublishMessage m;
    std::memcpy(&m, words, sizeof m);
    handle(m);
  }
}
