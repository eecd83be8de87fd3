// STAND-IN for what the main menu window uses of work not merged yet; each part keeps only
// what the window calls and goes when its real class reaches main:
// - the application interface's tutorial flag and the USB mode manager's end of a connection:
//   replaced by their own work.

#pragma once

#include "base/types.h"

// ---- Application interface and USB (replaced by their own work) ----
// TRUE while the tutorial was reached from the settings: the main menu offers it no more.
extern BOOL gAccess_Tutorial;
// Ends a running mass-storage or MTP connection; the stand-in logs.
void sendEndUsbMsgToUsb();
