// The USB mode manager. One task reads one event at a time; while it waits for a popup's answer
// or for the end of a library rescan it reads nothing else, so the application manager can
// hold any USB change for as long as it needs and the events posted meanwhile are handled in
// their order afterwards.
//
// The popup answers carry no mark of the choice they answer, and the application manager
// answers the connection notice of the latest choice the modem side reported. So a selection
// waits only while its choice is the latest: a newer choice, or the cable's end, replaces it and
// its wait ends without a session; an answer that arrives after that is kept for the newer
// choice's selection, unless the cable has gone since the wait began.
//
// A mass-storage session gives /a/ and /b/ to the PC: the units read their partitions while
// the drives are still mounted, then the drives are unmounted and the device goes on the bus.
// Ending it mounts the drives before anybody is told, so that the library rescan the
// application manager starts on the notice walks mounted drives. A session that cannot be
// built or torn down is undone as far as it got and the drives are mounted again: the task
// stays ready for the next connection instead of leaving the phone without its storage.

#include "usb/ums_mtp.h"

#include <cstring>

#include "base/app_notices.h"
#include "DBGUTL/debug.h"
#include "base/ipc_categories.h"
#include "MsgRouter/inc/msgrouter.h"
#include "QNV5/API/qnv5.h"
#include "base/panic.h"
#include "base/platform.h"
#include "drivers/power/power_manager.h"
#include "drivers/power/sleep_manager.h"
#include "usb/mtp_start.h"
#include "platform/port/addr.h"
#include "platform/usbstack/nu_usbf_ms.h"
#include "usb/scsi_ram.h"
#include "usb/usb_int.h"

USBMode gUsbMode = LINKDESK_DEFAULT;
USBMode gUsbSettingsMode = LINKDESK_ASK;
UINT8 umsStatus = 5;
UINT8 mtpStatus = 5;
volatile UINT32 gTflashInserted = 0;
UINT32 USB_CABLE_CONNECTED = 0;
UINT8 gIsBtSppConnected = 0;

NU_QUEUE UMS_MTP_Queue;
NU_QUEUE UMS_MTP_SUB_Queue;
NU_QUEUE UMS_MTP_SUB2_Queue;
NU_MEMORY_POOL UMS_MemPool;

namespace {

constexpr UINT8 kIdle = 5, kUmsRunning = 1, kUmsCounted = 3;
constexpr UINT8 kMtpSelected = 1, kMtpStarted = 2, kMtpHost = 3, kMtpSecondHost = 6,
                kMtpRestart = 7;
constexpr UNSIGNED kQueueBytes = 400;
constexpr UINT32 kMtpResetBit = 0x4;
constexpr int kCardMountRetries = 5;
constexpr UNSIGNED kCardRetryTicks = 50;
constexpr int kCardTestRounds = 10;
constexpr UNSIGNED kCardTestTicks = 100;
constexpr const t_char* kFatType = u"ZUZARU";
// How often a popup wait looks whether its choice still stands.
constexpr UNSIGNED kChoiceLookTicks = 100;

// The mass-storage personality: a test vendor and product, class 8 / SCSI / bulk-only.
const UINT8 kDevice[18] = {18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x55, 0xF0, 0x40, 0x4B,
                           0x00, 0x02, 1, 2, 3, 1};
#define UMS_CONFIG(mp_lo, mp_hi)                                          \
  {9, 2, 32, 0, 1, 1, 0, 0xC0, 0x32, 9, 4, 0, 0, 2, 0x08, 0x06, 0x50, 0, \
   7, 5, 0x01, 2, mp_lo, mp_hi, 0, 7, 5, 0x82, 2, mp_lo, mp_hi, 0}
const UINT8 kConfigHigh[32] = UMS_CONFIG(0x00, 0x02);
const UINT8 kConfigFull[32] = UMS_CONFIG(0x40, 0x00);
#undef UMS_CONFIG
const UINT8 kLanguages[4] = {4, 3, 0x09, 0x04};
const UINT8 kMaker[40] = {40, 3, 'T', 0, 'A', 0, 'L', 0, 'V', 0, 'O', 0, 'R', 0, 'A', 0, ' ', 0,
                          'E', 0, 'L', 0, 'E', 0, 'C', 0, 'T', 0, 'R', 0, 'O', 0, 'N', 0, 'I', 0,
                          'C', 0, 'S', 0};
const UINT8 kProduct[18] = {18, 3, 'T', 0, 'K', 0, 'X', 0, '-', 0, 'K', 0, '4', 0, '1', 0, '0', 0};
const UINT8 kSerial[28] = {28, 3, 'v', 0, 'e', 0, 'r', 0, 's', 0, 'i', 0, 'o', 0, 'n', 0, ' ', 0,
                           '1', 0, '.', 0, '0', 0, '0', 0, '1', 0};
const UINT8* const kStrings[4] = {kLanguages, kMaker, kProduct, kSerial};

// The mass-storage session's objects.
NU_USBF usbf_singleton;
NU_USBF_STACK function_stack;
NU_USBF_USER_SCSI function_scsi;
NU_USBF_MS function_ms;
NU_USB_DEVICE func_device;
// How far the session's build got, so that a failure undoes exactly that.
struct Built {
  bool usbf = false, stack = false, user_registered = false;
};
Built g_built;
// The modem side's choices and cable ends so far, and its cable ends alone, counted as they
// are reported.
volatile UINT32 g_choices = 0;
volatile UINT32 g_cable_ends = 0;
// An answer that came after the choice it was waited for had been replaced: the next wait's,
// while the cable it was given for is in.
bool g_answer_kept = false;
UINT32 g_kept_answer = 0;
UINT32 g_kept_cable = 0;

const char* event_name(UINT32 e) {
  switch (e) {
    case EV_USB_TFLASH_INSERTED: return "EV_USB_TFLASH_INSERTED";
    case EV_USB_TFLASH_REMOVED: return "EV_USB_TFLASH_REMOVED";
    case EV_USB_UMS_SELECTED: return "EV_USB_UMS_SELECTED";
    case EV_USB_MTP_SELECTED: return "EV_USB_MTP_SELECTED";
    case EV_USB_CABLE_CONNECTED: return "EV_USB_CABLE_CONNECTED";
    case EV_USB_CABLE_DISCONNECTED: return "EV_USB_CABLE_DISCONNECTED";
    case EV_USB_MTP_DISCONNECTED: return "EV_USB_MTP_DISCONNECTED";
    case EV_USB_MTP_CONN_SUCCESS: return "EV_USB_MTP_CONN_SUCCESS";
    case EV_USB_DB_UPDATE_START: return "EV_USB_DB_UPDATE_START";
    case EV_USB_VT_CALL_START: return "EV_USB_VT_CALL_START";
    case EV_USB_UMS_CONN_SUCCESS: return "EV_USB_UMS_CONN_SUCCESS";
    case EV_USB_UMS_MULTI_CONN: return "EV_USB_UMS_MULTI_CONN";
    case EV_USB_END_MTP_UMS: return "EV_USB_END_MTP_UMS";
    default: return nullptr;
  }
}

bool ums_mode() { return gUsbMode == UMS_DEFAULT || gUsbMode == UMS_ASK; }
bool mtp_mode() { return gUsbMode == MTP_DEFAULT || gUsbMode == MTP_ASK; }
// The side a card change or a pulled cable belongs to: the session that runs, whatever the
// mode says (the modem side may have chosen another mode since it started); with none
// running, the mode.
bool ums_side() { return umsStatus != kIdle || (mtpStatus == kIdle && ums_mode()); }
bool mtp_side() { return mtpStatus != kIdle || (umsStatus == kIdle && mtp_mode()); }
bool session_running() {
  return umsStatus == kUmsRunning || umsStatus == kUmsCounted || mtpStatus == kMtpHost;
}

VOID post(NU_QUEUE* queue, UINT32 event, UNSIGNED suspend) {
  UNSIGNED word = event;
  const STATUS st = NU_Send_To_Queue(queue, &word, 1, suspend);
  ASSERT(st == NU_SUCCESS);
}

// One word from a queue, waiting as long as needed; false when the receive failed.
bool receive(NU_QUEUE* queue, UINT32* event) {
  UNSIGNED word = 0, size = 0;
  if (NU_Receive_From_Queue(queue, &word, 1, &size, NU_SUSPEND) != NU_SUCCESS) return false;
  *event = static_cast<UINT32>(word);
  return true;
}

enum class Wait { kAnswered, kReplaced, kFailed };

// An answer for the next wait, given while the cable counted `cable` was in (a wait takes it
// only while that cable is).
VOID keep_answer(UINT32 word, UINT32 cable) {
  g_answer_kept = true;
  g_kept_answer = word;
  g_kept_cable = cable;
}

// The application manager's answer to the connection notice of the choice counted `choice`,
// taken only while no newer choice has been reported.
Wait await_answer(UINT32 choice, UINT32* answer) {
  const UINT32 cable = g_cable_ends;
  for (;;) {
    if (g_choices != choice) return Wait::kReplaced;
    if (g_answer_kept && g_kept_cable == cable) {
      g_answer_kept = false;
      *answer = g_kept_answer;
      return Wait::kAnswered;
    }
    UNSIGNED word = 0, size = 0;
    const STATUS st = NU_Receive_From_Queue(&UMS_MTP_SUB_Queue, &word, 1, &size, kChoiceLookTicks);
    if (st == NU_TIMEOUT) continue;
    if (st != NU_SUCCESS) return Wait::kFailed;
    if (g_choices != choice) {
      keep_answer(static_cast<UINT32>(word), cable);
      return Wait::kReplaced;
    }
    *answer = static_cast<UINT32>(word);
    return Wait::kAnswered;
  }
}

VOID to_modem(UINT8 sub, const UINT8* payload, UINT32 length) {
  UINT8 message[8] = {static_cast<UINT8>(IPC_SEND_CMD_SYS_CONTROL), 0, 0, 0, sub};
  if (length != 0) std::memcpy(message + 5, payload, length);
  SendMessage(message, 5 + length);
}

VOID to_app(UINT32 command, UINT32 sub, const char* name) {
  if (name) DBG_LINE(KUMS, "[USB] Send %s to AppComQueue...", name);
  UNSIGNED words[2] = {command, sub & 0xFF};
  NU_Send_To_Queue(&AppComQueue, words, 2, NU_NO_SUSPEND);
}

VOID delete_ums_hisr() {
  if (gUMSHisrInfo.bCreated) ThePlatform.DeleteHisr(&gUMSHisrInfo);
}

VOID power_down() {
  SleepsetExceptionState(const_cast<char*>("USB"), 0);
  DBG_LINE(KUMS, "[UMS_MTP] change to Sleep Mode");
  PowersetPowerModeState(POWER_USB, 0);
  DBG_LINE(KUMS, "[UMS_MTP] change to Idle CLK");
}

t_int32 mount_card() { return qnv5_mount(u"/dev/sd0", u"/b/", kFatType, 0, nullptr); }

// A drive that is mounted already (nobody took it away) counts as mounted.
bool mounted(t_int32 r) { return r == 0 || qnv5_get_errno() == QNV5_EBUSY; }

// The card after a failed mount: a few more tries while it stays in.
bool mount_card_retrying() {
  if (mounted(mount_card())) return true;
  for (int i = 0; i < kCardMountRetries && gTflashInserted == 1; ++i) {
    NU_Sleep(kCardRetryTicks);
    if (gTflashInserted != 1) return false;
    if (mounted(mount_card())) return true;
  }
  return false;
}

// /a/ as start-up mounts it: a volume the PC left in a state the ordinary mount refuses is
// mounted without replaying its log, repaired by check disk and mounted again.
VOID mount_nand() {
  if (mounted(qnv5_mount(u"/dev/mmc0", u"/a/", kFatType, 0, nullptr))) return;
  DBG_LINE(KERROR, "[UMS_MTP] /a/ mount failed (%d): checking it", static_cast<int>(qnv5_get_errno()));
  if (qnv5_mount(u"/dev/mmc0", u"/a/", kFatType, QNV5_MOUNT_NO_LOG, nullptr) != 0) {
    DBG_LINE(KERROR, "[UMS_MTP] /a/ cannot be mounted (%d)", static_cast<int>(qnv5_get_errno()));
    return;
  }
  const t_int32 checked = qnv5_chkdsk(u"/dev/mmc0", kFatType, enuCHKDSK_REPAIR);
  qnv5_umount(u"/a/");
  if (checked != 0 || qnv5_mount(u"/dev/mmc0", u"/a/", kFatType, 0, nullptr) != 0) {
    DBG_LINE(KERROR, "[UMS_MTP] /a/ cannot be repaired (%d)", static_cast<int>(qnv5_get_errno()));
  }
}

VOID mountUmsDrive() {
  mount_nand();
  if (gTflashInserted == 1 && !mount_card_retrying()) {
    gTflashInserted = 0;
    DBG_LINE(KUMS, "TFlash Mount fail. Location:  %s(%d)\n", __FILE__, __LINE__);
  }
}

VOID unmountUmsDrive() {
  qnv5_umount2(u"/a/", 2);
  if (gTflashInserted == 1) qnv5_umount2(u"/b/", 2);
}

// Whatever of the mass-storage stack exists goes, in the order it was built backwards.
VOID delete_ums_stack() {
  if (g_built.user_registered) {
    NU_USB_DRVR_Deregister_User(&function_ms.drvr, &function_scsi.user);
    g_built.user_registered = false;
  }
  if (g_built.stack) {
    _NU_USBF_STACK_Delete(&function_stack);
    g_built.stack = false;
  }
  if (g_built.usbf) {
    NU_USBF_Delete(&usbf_singleton);
    g_built.usbf = false;
  }
}

// A session that failed half-way: undone, the drives given back, everybody told, and the task
// ready for the next connection.
VOID Demo_Error(int line) {
  DBG_LINE(KUMS, "Error in execution");
  DBG_LINE(KERROR, "[UMS_MTP] mass-storage session failed at line %d: undone", line);
  NU_USB_Turn_Off();
  mountUmsDrive();
  delete_ums_stack();
  UMS_Delete_Hisrs();
  notifyCableDisconn();
  sendUmsDisconMsgToApp();
  umsStatus = kIdle;
}

// Builds the session; false (after Demo_Error) when a step failed.
bool ums_demo() {
  const auto failed = [](int line) {
    Demo_Error(line);
    return false;
  };
  if (!UMS_Create_Hisr(UMS_HISR_PRIORITY_UMS)) return failed(__LINE__);
  DBG_LINE(KUMS, "UMS ++");
  if (NU_USBF_Create(&usbf_singleton, "USBF", &UMS_MemPool) != NU_SUCCESS) return failed(__LINE__);
  g_built.usbf = true;
  if (NU_USBF_STACK_Create(&function_stack, &usbf_singleton, "UMSTEST") != NU_SUCCESS) {
    return failed(__LINE__);
  }
  g_built.stack = true;
  if (scsi_nand_init(scsi_nand_disk) != NU_SUCCESS) return failed(__LINE__);
  if (NU_USBF_USER_SCSI_Create(&function_scsi, "demo", 2) != NU_SUCCESS) return failed(__LINE__);
  if (NU_USBF_MS_Create(&function_ms, "demo", 0) != NU_SUCCESS) return failed(__LINE__);
  // The card takes LUN 0 when it is in, the phone's storage the next.
  if (gTflashInserted == 1) {
    if (NU_USBF_USER_SCSI_Reg_Media(&function_scsi, &scsi_tflash_disk->parent) != NU_SUCCESS ||
        scsi_tflash_init(scsi_tflash_disk) != NU_SUCCESS) {
      return failed(__LINE__);
    }
  }
  if (NU_USBF_USER_SCSI_Reg_Media(&function_scsi, &scsi_nand_disk->parent) != NU_SUCCESS) {
    return failed(__LINE__);
  }
  if (NU_USB_DRVR_Register_User(&function_ms.drvr, &function_scsi.user) != NU_SUCCESS) {
    return failed(__LINE__);
  }
  g_built.user_registered = true;
  if (NU_USB_STACK_Register_Drvr(&function_stack, &function_ms.drvr) != NU_SUCCESS) {
    return failed(__LINE__);
  }
  func_device = NU_USB_DEVICE{kDevice, kConfigHigh, kConfigFull, kStrings, 4};
  if (function_demo_add_hw(&function_stack, &func_device, &UMS_MemPool) != NU_SUCCESS) {
    return failed(__LINE__);
  }
  DBG_LINE(KUMS, "UMS --");
  return true;
}

// ---- Events -----------------------------------------------------------------------------------

VOID card_inserted() {
  gTflashInserted = 1;
  if (ums_side()) {
    if (USB_CABLE_CONNECTED == 1 && gTflashInserted == 1 && mount_card() != 0 &&
        qnv5_get_errno() != QNV5_EBUSY) {
      bool ok = false;
      for (int i = 0; i < kCardMountRetries && !ok; ++i) {
        NU_Sleep(kCardRetryTicks);
        if (gTflashInserted != 1) break;
        ok = mount_card() == 0;
      }
      if (!ok) gTflashInserted = 0;
    }
    if (gTflashInserted == 1 && qnv5_get_errno() == QNV5_EBUSY) {
      if (scsi_tflash_init(scsi_tflash_disk) != NU_SUCCESS) {
        DBG_LINE(KERROR, "[UMS_MTP] the card unit cannot be prepared");
      }
      if (gTflashInserted == 1) qnv5_umount2(u"/b/", 2);
    }
    return;
  }
  // The running session decides: the modem side's choice of "Media player" starts MTP without
  // changing the mode setting.
  if (mtpStatus != kMtpHost) return;
  for (int round = 0; round < kCardTestRounds; ++round) {
    NU_Sleep(kCardTestTicks);
    if (qnv5_umount(u"/b/") != 0 || mount_card() != 0) {
      DBG_LINE(KERROR, "[UMS_MTP] card remount %d failed (%d)", round,
               static_cast<int>(qnv5_get_errno()));
      DBG_LINE(KMTP, "[UMS_MTP] T-flash Inserted Unsafely! -> MTP Not Reset!");
      return;
    }
  }
  mtpStatus = kMtpRestart;
  DBG_LINE(KMTP, "[UMS_MTP] T-flash Inserted! -> MTP Reset!");
  mtp_signal_reset();
}

VOID card_removed() {
  gTflashInserted = 0;
  if (mtpStatus == kMtpHost) {
    DBG_LINE(KMTP, "[UMS_MTP] T-flash removed -> MTP Reset! ");
    mtpStatus = kMtpRestart;
    mtp_signal_reset();
  }
}

// The application manager rescans the library: nothing else is handled until it is done.
bool wait_rescan() {
  UINT32 word = 0;
  if (!receive(&UMS_MTP_SUB2_Queue, &word) || word != EV_USB_DB_UPDATE_COMPLETED) {
    ASSERT(false);
    return false;
  }
  return true;
}

VOID end_request() {
  if (!session_running()) return;
  post(&UMS_MTP_Queue, EV_USB_CABLE_DISCONNECTED, NU_NO_SUSPEND);
  if (mtp_side()) post(&UMS_MTP_Queue, EV_USB_MTP_DISCONNECTED, NU_SUSPEND);
}

// A mode chosen while the other mode's session runs: that session ends first, as a pulled cable
// would end it but without telling anybody it ended (the choice goes on to the new session,
// which the application manager and the modem side hear of). Two sessions never share the
// controller, the interrupt routines or the drives.
VOID end_other_session_for(bool ums) {
  if (ums && mtpStatus != kIdle) {
    DBG_LINE(KMTP, "[UMS_MTP] mass storage chosen: the MTP session ends first (mtpStatus = %d)", mtpStatus);
    NU_USB_Turn_Off();
    mtp_delete_session();
    UMS_Delete_Hisrs();
    mtpStatus = kIdle;
  } else if (!ums && umsStatus != kIdle) {
    DBG_LINE(KMTP, "[UMS_MTP] media player chosen: the mass-storage session ends first");
    NU_USB_Turn_Off();
    mountUmsDrive();
    delete_ums_stack();
    UMS_Delete_Hisrs();
    umsStatus = kIdle;
  }
}

// A selection whose mode the modem side has changed since is passed over: the newer choice's
// own selection follows it in the queue.
bool ums_selected() {
  const UINT32 choice = g_choices;
  if (umsStatus != kIdle || !ums_mode()) return true;
  end_other_session_for(true);
  delete_ums_hisr();
  if (gUsbMode == UMS_DEFAULT) {
    UINT32 word = 0;
    const Wait wait = await_answer(choice, &word);
    if (wait == Wait::kFailed) {
      ASSERT(false);
      return false;
    }
    if (wait == Wait::kReplaced || word != EV_USB_CONNECT_POPUP_SUCCESS) return true;
  }
  if (!ums_demo()) return true;
  sendUmsConMsgToApp();
  unmountUmsDrive();
  NU_USB_Turn_On();
  umsStatus = kUmsRunning;
  return true;
}

// A session that could not be built (its memory still held) has ended as far as the others
// know: the application manager, which put up its waiting notice for it, and the modem side
// hear the end a session's own end gives, so the notice closes and the next cable starts
// afresh.
void mtp_not_started() {
  mtpStatus = kIdle;
  notifyCableDisconn();
  sendMtpDisconMsgToApp();
}

bool mtp_selected() {
  if (mtpStatus == kMtpRestart) {
    DBG_LINE(KMTP, "[UMS_MTP] MTP Reset Start!");
    delete_ums_hisr();
    mtpStatus = kMtpSelected;
    if (!mtp_demo()) {
      mtp_not_started();
      return true;
    }
    NU_USB_Turn_On();
    mtpStatus = kMtpStarted;
    return true;
  }
  const UINT32 choice = g_choices;
  if (mtpStatus != kIdle || !mtp_mode()) return true;
  end_other_session_for(false);
  delete_ums_hisr();
  UINT32 word = 0;
  if (gUsbMode == MTP_DEFAULT) {
    const Wait wait = await_answer(choice, &word);
    if (wait == Wait::kFailed) {
      ASSERT(false);
      return false;
    }
    if (wait == Wait::kReplaced) return true;
    if (word == EV_USB_CONNECT_POPUP_SUCCESS) sendMtpConMsgToApp();
  } else {
    sendMtpConMsgToApp();
  }
  mtpStatus = kMtpSelected;
  // A connection notice's answer before the start's confirmation is a newer choice's: kept for
  // it, and the wait goes on (the application manager confirms every start it is told of).
  do {
    if (!receive(&UMS_MTP_SUB_Queue, &word)) return false;
    if (word == EV_USB_CONNECT_POPUP_SUCCESS) keep_answer(word, g_cable_ends);
  } while (word == EV_USB_CONNECT_POPUP_SUCCESS);
  if (word != EV_USB_MTP_INITPOPUP_SUCCESS) return true;
  if (!mtp_demo()) {
    mtp_not_started();
    return true;
  }
  notifyMtpInitCompleted();
  sendMtpInitCompltMsgToApp();
  NU_USB_Turn_On();
  mtpStatus = kMtpStarted;
  return true;
}

// The session that runs decides, not only the mode: the application manager hears of the
// cable from the modem side too and may have set the mode to cancelled before this event is
// handled, and a session left standing would keep /a/ from the phone until it restarts.
VOID cable_disconnected() {
  if (ums_side()) {
    NU_USB_Turn_Off();
    mountUmsDrive();
    notifyCableDisconn();
    sendUmsDisconMsgToApp();
    delete_ums_stack();
    UMS_Delete_Hisrs();
    power_down();
    umsStatus = kIdle;
    return;
  }
  if (!mtp_side()) return;
  power_down();
  if (mtpStatus != kMtpHost) post(&UMS_MTP_Queue, EV_USB_MTP_DISCONNECTED, NU_SUSPEND);
}

VOID ums_multi_conn() {
  NU_USB_Turn_Off();
  mountUmsDrive();
  // The user stays registered: the next session's build registers it again.
  g_built.user_registered = false;
  delete_ums_stack();
  UMS_Delete_Hisrs();
}

VOID mtp_disconnected() {
  if (mtpStatus == kIdle) return;
  DBG_LINE(KMTP, "[UMS_MTP] Received Msg : EV_USB_MTP_DISCONNECTED (mtpStatus = %d)", mtpStatus);
  NU_USB_Turn_Off();
  mtp_delete_session();
  UMS_Delete_Hisrs();
  if (mtpStatus == kMtpRestart) {
    post(&UMS_MTP_Queue, EV_USB_MTP_SELECTED, NU_SUSPEND);
    DBG_LINE(KMTP, "[UMS_MTP] EV_USB_MTP_SELECTED Sent! (mtpStatus = %d)", mtpStatus);
    return;
  }
  mtpStatus = kIdle;
  notifyCableDisconn();
  sendMtpDisconMsgToApp();
}

bool create_queue(NU_QUEUE* queue, const char* name) {
  VOID* buffer = nullptr;
  STATUS st = NU_Allocate_Memory(&UMS_MemPool, &buffer, kQueueBytes, NU_NO_SUSPEND);
  if (st == NU_SUCCESS) {
    std::memset(queue, 0, sizeof *queue);
    st = NU_Create_Queue(queue, const_cast<CHAR*>(name), buffer, kQueueBytes / sizeof(UNSIGNED),
                         NU_VARIABLE_SIZE, 1, NU_FIFO);
  }
  if (st != NU_SUCCESS) {
    DBG_LINE(KERROR, "[UMS_MTP] %s cannot be created (%d)", name, static_cast<int>(st));
    ERC_System_Error(st);
    return false;
  }
  return true;
}

SCSI_RAM* allocate_unit() {
  VOID* memory = nullptr;
  if (NU_Allocate_Memory(&UMS_MemPool, &memory, sizeof(SCSI_RAM) + 8, NU_NO_SUSPEND) != NU_SUCCESS) {
    return nullptr;
  }
  const UINT32 aligned = (PTR_TO_U32(memory) + 7) & ~UINT32{7};
  SCSI_RAM* unit = U32_TO_PTR(SCSI_RAM*, aligned);
  std::memset(unit, 0, sizeof *unit);
  return unit;
}

}  // namespace

// ---- Posting operations -------------------------------------------------------------------------

void SelectUMS() { post(&UMS_MTP_Queue, EV_USB_UMS_SELECTED, NU_SUSPEND); }
void SelectMTP() { post(&UMS_MTP_Queue, EV_USB_MTP_SELECTED, NU_SUSPEND); }
void sendInitPopupSuccessMsgToMtp() {
  post(&UMS_MTP_SUB_Queue, EV_USB_MTP_INITPOPUP_SUCCESS, NU_NO_SUSPEND);
}
void sendConnectedPopupSuccessMsgToUsb() {
  post(&UMS_MTP_SUB_Queue, EV_USB_CONNECT_POPUP_SUCCESS, NU_NO_SUSPEND);
}
void sendDbUpdateStartToUsb() { post(&UMS_MTP_Queue, EV_USB_DB_UPDATE_START, NU_NO_SUSPEND); }
void sendDbUpdateCompleteToUsb() {
  post(&UMS_MTP_SUB2_Queue, EV_USB_DB_UPDATE_COMPLETED, NU_NO_SUSPEND);
}
void sendVtCallStartToUsb() { post(&UMS_MTP_Queue, EV_USB_VT_CALL_START, NU_NO_SUSPEND); }
void sendCardChangeToUsb(bool inserted) {
  UNSIGNED word = inserted ? EV_USB_TFLASH_INSERTED : EV_USB_TFLASH_REMOVED;
  DBG_LINE(KCOMMON, "USBEVENT = %d", static_cast<int>(word));
  NU_Send_To_Queue(&UMS_MTP_Queue, &word, 1, NU_NO_SUSPEND);
}
void sendEndUsbMsgToUsb() {
  if (session_running()) post(&UMS_MTP_Queue, EV_USB_END_MTP_UMS, NU_NO_SUSPEND);
}

// ---- Notices to the modem side ------------------------------------------------------------------

void notifySelectedUsbMode() {
  const UINT8 mode = gUsbMode;
  to_modem(IPC_SEND_SUB_CMD_USB_SEL, &mode, 1);
}
void notifyCableDisconn() { to_modem(IPC_SEND_SUB_CMD_USB_DISCONNECT, nullptr, 0); }
void notifyMtpInitCompleted() { to_modem(IPC_SEND_SUB_CMD_MTP_INIT_COMPLETED, nullptr, 0); }
void askCpToCloseBtSpp(int data) {
  const UINT8 payload = static_cast<UINT8>(data);
  to_modem(IPC_SEND_SUB_CMD_BT_SPP_CLOSE, &payload, 1);
}

// ---- Notices to the application manager ---------------------------------------------------------

void sendUmsConMsgToApp() { to_app(CMD_UMS_EVENT, SUB_CMD_UMS_CONNECT, "SUB_CMD_UMS_CONNECT"); }
void sendUmsDisconMsgToApp() {
  to_app(CMD_UMS_EVENT, SUB_CMD_UMS_DISCONNECT, "SUB_CMD_UMS_DISCONNECT");
}
void sendDBInitMsgToApp() { to_app(CMD_UMS_EVENT, SUB_CMD_DB_UPDATE_INIT, nullptr); }
void sendChangeLanguageMsgToApp() { to_app(CMD_UMS_EVENT, SUB_CMD_DB_UPDATE_START, nullptr); }
void sendMtpConMsgToApp() { to_app(CMD_MTP_EVENT, SUB_CMD_MTP_CONNECT, "SUB_CMD_MTP_CONNECT"); }
void sendMtpInitCompltMsgToApp() {
  to_app(CMD_MTP_EVENT, SUB_CMD_MTP_INIT_COMPLETE, "SUB_CMD_MTP_INIT_COMPLETE");
}
void sendMtpDisconMsgToApp() {
  to_app(CMD_MTP_EVENT, SUB_CMD_MTP_DISCONNECT, "SUB_CMD_MTP_DISCONNECT");
}
void sendLinkDeskConMsgToApp() {
  to_app(CMD_LINKDESK_EVENT, SUB_CMD_LINKDESK_CONNECT, "SUB_CMD_LINKDESK_CONNECT");
}
void sendLinkDeskStartMsgToApp() {
  to_app(CMD_LINKDESK_EVENT, SUB_CMD_LINKDESK_START, "SUB_CMD_LINKDESK_START");
}
void sendLinkDeskEndMsgToApp() {
  to_app(CMD_LINKDESK_EVENT, SUB_CMD_LINKDESK_END, "SUB_CMD_LINKDESK_END");
}
void sendBtSppEndMsgToApp() { to_app(CMD_CP_EVENT, SUB_CMD_BT_SPP_END, "SUB_CMD_BT_SPP_END"); }

// ---- The modem side's USB messages -----------------------------------------------------------

void UsbModeChosen(UINT8 mode) {
  g_choices = g_choices + 1;
  USB_CABLE_CONNECTED = 1;
  gUsbMode = static_cast<USBMode>(mode);
  DBG_LINE(KCOMMON, "[USB] gUsbMode = %d (in usbControl())", mode);
  if (gUsbMode == CANCEL_ASK || gUsbMode == NOSEL_ASK) return;
  CSleepManager::getInstance()->setExceptionState("USB", true);
  if (gUsbMode == LINKDESK_DEFAULT || gUsbMode == LINKDESK_ASK) {
    sendLinkDeskConMsgToApp();
    return;
  }
  DBG_LINE(KCOMMON, "[USB] AP USB mode is selected (gUsbMode = %d).", mode);
  CPowerManager::getInstance()->setPowerModeState(POWER_USB, true);
  if (gUsbMode == MTP_DEFAULT || gUsbMode == MTP_ASK) SelectMTP();
  if (gUsbMode == UMS_DEFAULT || gUsbMode == UMS_ASK) SelectUMS();
}

void UsbSettingChanged(UINT8 mode) {
  gUsbSettingsMode = static_cast<USBMode>(mode);
  DBG_LINE(KCOMMON, "[USB] gUsbSettingsMode is set to %d", mode);
}

void UsbCableOut() {
  g_choices = g_choices + 1;
  g_cable_ends = g_cable_ends + 1;
  if (gUsbMode != NOSEL_ASK && gUsbMode != CANCEL_ASK) {
    CSleepManager::getInstance()->setExceptionState("USB", false);
  }
}

void UsbPcCompanion(UINT8 state) {
  if (state == 1) sendLinkDeskStartMsgToApp();
  if (state == 0) sendLinkDeskEndMsgToApp();
}

void UsbBtSerialPort(UINT8 state) {
  if (state == 1) gIsBtSppConnected = 1;
  if (state == 0) {
    gIsBtSppConnected = 0;
    sendBtSppEndMsgToApp();
  }
}

// ---- The task -----------------------------------------------------------------------------------

bool Init_UMS() {
  USB_CABLE_CONNECTED = 0;
  std::memset(&UMS_MemPool, 0, sizeof UMS_MemPool);
  STATUS st = NU_Create_Memory_Pool(&UMS_MemPool, const_cast<CHAR*>("UMS_MemPool"),
                                    U32_TO_PTR(VOID*, UMS_MEM_POOL), UMS_MEM_POOL_SIZE, 50, NU_FIFO);
  ASSERT(st == NU_SUCCESS);
  if (st != NU_SUCCESS) return false;
  scsi_nand_disk = allocate_unit();
  scsi_tflash_disk = allocate_unit();
  ASSERT(scsi_nand_disk && scsi_tflash_disk);
  g_built = {};
  g_answer_kept = false;
  umsStatus = kIdle;
  mtpStatus = kIdle;
  return scsi_nand_disk && scsi_tflash_disk;
}

bool CreateUmsMtpQueues() {
  return create_queue(&UMS_MTP_Queue, "UMSMTP_QUEUE") &&
         create_queue(&UMS_MTP_SUB_Queue, "UMS_MTP_SUB_Queue") &&
         create_queue(&UMS_MTP_SUB2_Queue, "UMS_MTP_SUB2_Queue");
}

namespace {
// False when the task must end (a wait the application manager answered wrongly).
bool handle(UINT32 event) {
  if (const char* name = event_name(event)) {
    DBG_LINE(KMTP, "[UMS_MTP] Received Msg : %s", name);
  }
  switch (event) {
    case EV_USB_TFLASH_INSERTED: card_inserted(); return true;
    case EV_USB_TFLASH_REMOVED: card_removed(); return true;
    case EV_USB_DB_UPDATE_START: return wait_rescan();
    case EV_USB_VT_CALL_START:
    case EV_USB_END_MTP_UMS: end_request(); return true;
    case EV_USB_UMS_SELECTED: return ums_selected();
    case EV_USB_MTP_SELECTED: return mtp_selected();
    case EV_USB_MTP_CONN_SUCCESS:
      // A report the MTP function posted just before its session was ended belongs to no
      // session: it must not make the manager believe one runs.
      if (mtpStatus == kIdle) return true;
      if (mtpStatus == kMtpHost) {
        mtpStatus = kMtpSecondHost;
        DBG_LINE(KMTP, "[UMS_MTP] MTP Multiple Connected!");
      } else {
        mtpStatus = kMtpHost;
      }
      return true;
    case EV_USB_CABLE_DISCONNECTED: cable_disconnected(); return true;
    case EV_USB_UMS_MULTI_CONN: ums_multi_conn(); return true;
    case EV_USB_MTP_DISCONNECTED: mtp_disconnected(); return true;
    default: return true;
  }
}
}  // namespace

void HandleUmsMtpEvent(UINT32 event) { handle(event); }

VOID ums_mtp_demo(UNSIGNED, VOID*) {
  Init_UMS();
  Init_MTP();
  if (!CreateUmsMtpQueues()) return;
  gUsbMode = gUsbSettingsMode;
  for (;;) {
    UINT32 event = 0;
    if (!receive(&UMS_MTP_Queue, &event)) {
      ASSERT(false);
      return;
    }
    DBG_LINE(KMTP, "[UMS_MTP] umsState = %d, mtpState = %d", umsStatus, mtpStatus);
    if (!handle(event)) return;
  }
}
