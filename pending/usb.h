// STAND-IN, replaced by the USB connectivity work. Delete usb.h and usb.cpp when it merges.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The USB mode manager's queue: one-word events. The stand-in task "T_UMS_MTP" makes it when it
// starts and never reads it.
extern NU_QUEUE UMS_MTP_Queue;

// The memory card came (mounted or formatted) or went.
inline constexpr UINT32 EV_USB_TFLASH_INSERTED = 2;
inline constexpr UINT32 EV_USB_TFLASH_REMOVED = 4;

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
inline constexpr UINT32 CMD_UMS_EVENT = 0x1001F004;
inline constexpr UINT32 SUB_CMD_DB_UPDATE_INIT = 8;
inline constexpr UINT32 SUB_CMD_DB_UPDATE_START = 9;
inline constexpr UINT32 CMD_LINKDESK_EVENT = 0x1001F006;
inline constexpr UINT32 SUB_CMD_LINKDESK_CONNECT = 1;
inline constexpr UINT32 SUB_CMD_LINKDESK_START = 5;
inline constexpr UINT32 SUB_CMD_LINKDESK_END = 6;
inline constexpr UINT32 CMD_CP_EVENT = 0x1001F008;
inline constexpr UINT32 SUB_CMD_BT_SPP_END = 2;
void sendDBInitMsgToApp();
void sendChangeLanguageMsgToApp();
void sendLinkDeskConMsgToApp();
void sendLinkDeskStartMsgToApp();
void sendLinkDeskEndMsgToApp();
void sendBtSppEndMsgToApp();

namespace pending {
struct UsbStandIn {
  int ums_selected = 0;
  int mtp_selected = 0;
};
UsbStandIn& usb();
void CreateUmsMtpQueue();
}  // namespace pending
