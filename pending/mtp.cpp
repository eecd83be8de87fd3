// STAND-IN, replaced by the MTP session work. Delete this file when it merges.

#include "pending/mtp.h"

#include "pending/pending.h"
#include "usb/ums_mtp.h"

VOID Init_MTP() { PendingLog("Init_MTP"); }
VOID mtp_demo() { PendingLog("mtp_demo: no MTP session"); }
VOID mtp_delete_session() { PendingLog("mtp_delete_session"); }
VOID mtp_signal_reset() {
  UNSIGNED event = EV_USB_MTP_DISCONNECTED;
  NU_Send_To_Queue(&UMS_MTP_Queue, &event, 1, NU_SUSPEND);
}
