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
void SelectUMS() { ++pending::usb().ums_selected; }
void SelectMTP() { ++pending::usb().mtp_selected; }

namespace {
void ToAppManager(UINT32 command, UINT32 sub) {
  UNSIGNED words[2] = {command, sub & 0xFF};
  NU_Send_To_Queue(&AppComQueue, words, 2, NU_NO_SUSPEND);
}
}  // namespace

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
