// The USB mode of a connection as the modem side chooses it, and the phone's setting for it.

#pragma once

#include "base/types.h"

enum USBMode : UINT8 {
  LINKDESK_DEFAULT = 0,  // PC companion: the router hands it to the application manager
  MTP_DEFAULT = 1,       // MTP, wait for the connection popup
  UMS_DEFAULT = 2,       // mass storage, wait for the connection popup
  LINKDESK_ASK = 3,
  USB_ASK = 3,
  MTP_ASK = 4,           // MTP, the user already chose in a dialog
  UMS_ASK = 5,           // mass storage, the user already chose in a dialog
  CANCEL_ASK = 6,
  NOSEL_ASK = 7,
};

extern USBMode gUsbMode;          // the current connection's mode
extern USBMode gUsbSettingsMode;  // the phone's setting; copied into gUsbMode at the start
