// STAND-IN, replaced by the USB connectivity work. Delete this file when it merges.

#include "pending/usb.h"

#include "base/task_entries.h"
#include "pending/pending.h"

#include "pending/appmgr.h"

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

void OpenSession() {
  pending::UsbStandIn& u = pending::usb();
  if (u.session != pending::UsbSession::kNone) return;
  u.session = u.selected;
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

PENDING_TASK_ENTRY(UMSINT_task)

VOID ums_mtp_demo(UNSIGNED, VOID*) {
  pending::CreateUmsMtpQueue();
  PendingTaskForever("ums_mtp_demo");
}
