// STAND-IN, replaced by the USB connectivity work. Delete usb.h and usb.cpp when it merges.

#pragma once

#include "Apps/Common/inc/AppMsgType.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The USB mode manager's queue: one-word events. The stand-in task "T_UMS_MTP" makes it when it
// starts and never reads it.
extern NU_QUEUE UMS_MTP_Queue;

// The memory card came (mounted or formatted) or went.
inline constexpr UINT32 EV_USB_TFLASH_INSERTED = 2;
inline constexpr UINT32 EV_USB_TFLASH_REMOVED = 4;
// The cable went (the controller driver's GIO 7 routine).
inline constexpr UINT32 EV_USB_CABLE_DISCONNECTED = 64;

// The USB mode of a connection, as the modem side chooses it.
enum USBMode : UINT8 {
  LINKDESK_DEFAULT = 0,
  MTP_DEFAULT = 1,
  UMS_DEFAULT = 2,
  LINKDESK_ASK = 3,
  MTP_ASK = 4,
  UMS_ASK = 5,
  CANCEL_ASK = 6,
  NOSEL_ASK = 7,
};
extern USBMode gUsbMode;          // the current connection's mode
extern USBMode gUsbSettingsMode;  // the phone's setting; 3 (ask) at start
extern UINT8 USB_CABLE_CONNECTED;
extern UINT8 gIsBtSppConnected;

// The mode manager's start of a mass-storage or media-player session.
void SelectUMS();
void SelectMTP();

// Notices to the application manager: one two-word message each on AppComQueue, not waiting;
// a failed send is ignored.
void sendDBInitMsgToApp();
void sendChangeLanguageMsgToApp();
void sendLinkDeskConMsgToApp();
void sendLinkDeskStartMsgToApp();
void sendLinkDeskEndMsgToApp();
void sendBtSppEndMsgToApp();

// The application manager's notices to the USB mode manager. The stand-in keeps the mode the
// modem side confirmed (SelectUMS, SelectMTP) and opens that session when the manager lets it
// go on (sendConnectedPopupSuccessMsgToUsb, or at once for a mode chosen in the popup): it then
// sends {CMD_UMS_EVENT, SUB_CMD_UMS_CONNECT} or {CMD_MTP_EVENT, SUB_CMD_MTP_CONNECT} to the
// manager; when the cable goes, the session's disconnect notice.
void notifySelectedUsbMode();
void sendConnectedPopupSuccessMsgToUsb();
void sendInitPopupSuccessMsgToMtp();
void sendEndUsbMsgToUsb();
void askCpToCloseBtSpp(int close);
void sendDbUpdateStartToUsb();
void notifyDbUpdateStart(int target);
void sendDbUpdateCompleteToUsb();
void notifyDbUpdateCompleted(int target);

namespace pending {
enum class UsbSession { kNone, kUms, kMtp };
struct UsbStandIn {
  int ums_selected = 0;
  int mtp_selected = 0;
  UsbSession selected = UsbSession::kNone;  // the mode the modem side confirmed
  UsbSession session = UsbSession::kNone;   // the session open now
  int db_update_starts = 0;
  int db_update_completions = 0;
  int last_target = -1;
};
// The cable went (the modem side's report): an open session ends.
void UsbCableOut();
UsbStandIn& usb();
void CreateUmsMtpQueue();
}  // namespace pending
