// STAND-IN, replaced by the USB connectivity work. Delete this file when it merges.

#include "pending/usb.h"

#include "base/task_entries.h"
#include "pending/pending.h"

#include "pending/appmgr.h"
#include "usb/usb_int.h"

NU_QUEUE UMS_MTP_Queue;
USBMode gUsbMode = NOSEL_ASK;
USBMode gUsbSettingsMode = LINKDESK_ASK;
UINT8 USB_CABLE_CONNECTED = 0;
UINT8 gIsBtSppConnected = 0;

pending::UsbStandIn& pending::usb() {
  static UsbStandIn u;
  return u;
}
namespace {
void ToAppManager(UINT32 command, UINT32 sub) {
  UNSIGNED words[2] = {command, sub & 0xFF};
  NU_Send_To_Queue(&AppComQueue, words, 2, NU_NO_SUSPEND);
}

// A bare mass-storage session until the mode manager exists: the controller on the bus with
// the test device record (one vendor interface, bulk OUT 1 and IN 2, no class behind it), so
// a PC can enumerate the phone. It ends when the cable goes (GIO 7).
const UINT8 kTestDevice[18] = {18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x55, 0xF0, 0x40, 0x4B,
                               0x01, 0x10, 1, 2, 3, 1};
#define TEST_CONFIG(mp_lo, mp_hi)                                                       \
  {9, 2, 32, 0, 1, 1, 0, 0xC0, 50, 9, 4, 0, 0, 2, 0xFF, 0, 0, 0,                       \
   7, 5, 0x01, 2, mp_lo, mp_hi, 0, 7, 5, 0x82, 2, mp_lo, mp_hi, 0}
const UINT8 kTestConfigHigh[32] = TEST_CONFIG(0x00, 0x02);
const UINT8 kTestConfigFull[32] = TEST_CONFIG(0x40, 0x00);
#undef TEST_CONFIG
const UINT8 kLanguages[4] = {4, 3, 0x09, 0x04};
const UINT8 kMaker[40] = {40, 3, 'T', 0, 'A', 0, 'L', 0, 'V', 0, 'O', 0, 'R', 0, 'A', 0, ' ', 0,
                          'E', 0, 'L', 0, 'E', 0, 'C', 0, 'T', 0, 'R', 0, 'O', 0, 'N', 0, 'I', 0,
                          'C', 0, 'S', 0};
const UINT8 kProduct[18] = {18, 3, 'T', 0, 'K', 0, 'X', 0, '-', 0, 'K', 0, '4', 0, '1', 0, '0', 0};
const UINT8 kSerial[10] = {10, 3, '0', 0, '0', 0, '0', 0, '1', 0};
const UINT8* const kStrings[4] = {kLanguages, kMaker, kProduct, kSerial};

NU_MEMORY_POOL g_ums_pool;
NU_USBF g_usbf;
NU_USBF_STACK g_stack;
NU_USB_DEVICE g_device;
bool g_bare_session = false;
bool g_manager_running = false;  // the stand-in task below runs: it ends the session

void StartBareSession() {
  if (g_bare_session || !g_manager_running) return;
  if (g_ums_pool.dm_id == 0) {
    NU_Create_Memory_Pool(&g_ums_pool, const_cast<CHAR*>("UMS_MemPool"),
                          U32_TO_PTR(VOID*, 0x3900000), 0x80000, 16, NU_FIFO);
  }
  g_device = NU_USB_DEVICE{kTestDevice, kTestConfigHigh, kTestConfigFull, kStrings, 4};
  NU_USBF_Create(&g_usbf, "USBF", &g_ums_pool);
  NU_USBF_STACK_Create(&g_stack, &g_usbf, "USBSTACK");
  UMS_Create_Hisr(UMS_HISR_PRIORITY_UMS);
  if (function_demo_add_hw(&g_stack, &g_device, &g_ums_pool) != NU_SUCCESS) {
    PendingLog("usb session not attached");
  }
  NU_USB_Turn_On();
  g_bare_session = true;
}

void EndBareSession() {
  if (!g_bare_session) return;
  _NU_USBF_STACK_Delete(&g_stack);
  NU_USB_Turn_Off();
  UMS_Delete_Hisrs();
  NU_USBF_Delete(&g_usbf);
  g_bare_session = false;
}

void OpenSession() {
  pending::UsbStandIn& u = pending::usb();
  if (u.session != pending::UsbSession::kNone) return;
  u.session = u.selected;
  if (u.session == pending::UsbSession::kUms) StartBareSession();
  if (u.session == pending::UsbSession::kUms) ToAppManager(CMD_UMS_EVENT, SUB_CMD_UMS_CONNECT);
  if (u.session == pending::UsbSession::kMtp) ToAppManager(CMD_MTP_EVENT, SUB_CMD_MTP_CONNECT);
}
}  // namespace

// A mode the user chose in the phone's popup opens its session at once; a default mode waits
// for the manager's connection notice to be seen.
void SelectUMS() {
  ++pending::usb().ums_selected;
  pending::usb().selected = pending::UsbSession::kUms;
  if (gUsbMode == UMS_ASK) OpenSession();
}
void SelectMTP() {
  ++pending::usb().mtp_selected;
  pending::usb().selected = pending::UsbSession::kMtp;
  if (gUsbMode == MTP_ASK) OpenSession();
}

void notifySelectedUsbMode() {
  PendingLog("notifySelectedUsbMode");
  if (gUsbMode == UMS_ASK) SelectUMS();
  if (gUsbMode == MTP_ASK) SelectMTP();
}
void sendConnectedPopupSuccessMsgToUsb() { OpenSession(); }
void sendInitPopupSuccessMsgToMtp() { ToAppManager(CMD_MTP_EVENT, SUB_CMD_MTP_INIT_COMPLETE); }
void sendEndUsbMsgToUsb() { PendingLog("sendEndUsbMsgToUsb"); }
void askCpToCloseBtSpp(int) { PendingLog("askCpToCloseBtSpp"); }
void sendDbUpdateStartToUsb() { ++pending::usb().db_update_starts; }
void notifyDbUpdateStart(int target) { pending::usb().last_target = target; }
void sendDbUpdateCompleteToUsb() { ++pending::usb().db_update_completions; }
void notifyDbUpdateCompleted(int target) { pending::usb().last_target = target; }

void pending::UsbCableOut() {
  UsbStandIn& u = usb();
  if (u.session == UsbSession::kUms) ToAppManager(CMD_UMS_EVENT, SUB_CMD_UMS_DISCONNECT);
  if (u.session == UsbSession::kMtp) ToAppManager(CMD_MTP_EVENT, SUB_CMD_MTP_DISCONNECT);
  u.session = UsbSession::kNone;
  u.selected = UsbSession::kNone;
}

void sendDBInitMsgToApp() { ToAppManager(CMD_UMS_EVENT, SUB_CMD_DB_UPDATE_INIT); }
void sendChangeLanguageMsgToApp() { ToAppManager(CMD_UMS_EVENT, SUB_CMD_DB_UPDATE_START); }
void sendLinkDeskConMsgToApp() { ToAppManager(CMD_LINKDESK_EVENT, SUB_CMD_LINKDESK_CONNECT); }
void sendLinkDeskStartMsgToApp() { ToAppManager(CMD_LINKDESK_EVENT, SUB_CMD_LINKDESK_START); }
void sendLinkDeskEndMsgToApp() { ToAppManager(CMD_LINKDESK_EVENT, SUB_CMD_LINKDESK_END); }
void sendBtSppEndMsgToApp() { ToAppManager(CMD_CP_EVENT, SUB_CMD_BT_SPP_END); }

void pending::CreateUmsMtpQueue() { CreateRecordingQueue(&UMS_MTP_Queue, "UMSMTPQ", 64, 1); }

VOID ums_mtp_demo(UNSIGNED, VOID*) {
  pending::CreateUmsMtpQueue();
  PendingLog("ums_mtp_demo");
  g_manager_running = true;
  for (;;) {
    UNSIGNED word = 0, size = 0;
    if (NU_Receive_From_Queue(&UMS_MTP_Queue, &word, 1, &size, NU_SUSPEND) != NU_SUCCESS) {
      PendingTaskForever("ums_mtp_demo");
    }
    if (word == EV_USB_CABLE_DISCONNECTED) {
      PendingLog("EV_USB_CABLE_DISCONNECTED");
      EndBareSession();
    }
  }
}
