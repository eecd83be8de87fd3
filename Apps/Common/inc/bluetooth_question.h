// The answer to the modem side's Bluetooth question, from whichever window showed it.

#pragma once

#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "usb/ums_mtp.h"

// A yes first ends a PC connection: it holds the link the other device needs.
inline void AnswerBluetoothQuestion(bool aYes) {
  if (aYes) sendEndUsbMsgToUsb();
  TheBluetooth.ResponseConfirmEvent(aYes);
}
