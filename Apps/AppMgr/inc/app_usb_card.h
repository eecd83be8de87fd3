// The application manager's arbitration between a PC on the USB cable and the memory card, and
// the media library updates that follow them, a change of language and a damaged table. Both
// need the storage to themselves: applications are ended first, the library is brought up to
// date afterwards by the data manager task, and the user is told what happens. One side's
// update waits while the other's runs.

#pragma once

#include "base/types.h"

enum USBStatus : UINT8 {
  USB_NONE = 0,
  USB_INSERTED = 1,      // cable in, no connection yet
  USB_CONNECTED = 2,     // a mass-storage or media-player connection runs
  USB_UPDATE = 3,        // the connection ended, its library update runs
  USB_DISCONNECTED = 4,
  USB_FINISH = 5,        // the update is done
};
enum T_FlashType : INT {
  FLASH_NONE = 0,
  FLASH_INSERTED = 1,  // card in, its library update not started
  FLASH_UPDATE = 2,    // the card's library update runs
  FLASH_FINISH = 3,
};
// What the next automatic close of one of the manager's dialogs means.
enum AppMsgDlgCmd : INT32 {
  EAppMsgNone = -1,
  EUsbConnect = 0,
  EUsbCompleted = 1,
  EUsbFailed = 2,
  ETflashCompleted = 3,
  ETflashFailed = 4,
  ELinkDeskEnable = 5,
  EMediaPlayerEnable = 6,
  EMassStorageEnable = 7,
  ELinkDeskDefault = 8,
  EMediaPlayerDefault = 9,
  EMassStorageDefault = 10,
};

extern UINT8 USBUPdateStatus;
extern UINT8 USB_Inserted;
extern UINT8 USBUPdateFlage;      // the USB handling waits behind the card's update
extern UINT8 T_FLASHUPdateFlage;  // the card's update waits behind USB
extern INT32 gNeedDBUpdate;       // a language update is owed
extern INT32 gTflashIStatus;      // the card as the modem side reports it
extern INT32 gAccess_Tutorial;
extern INT32 gUSBConDlg;
// A cable came in while the privacy lock was on and waits for the password; it goes out with
// the cable.
extern UINT8 gUsbAwaitsPassword;
