// STAND-IN; see issue39_standin.h.

#include "pending/issue39_standin.h"

#include "pending/pending.h"

BOOL gAccess_Tutorial = FALSE;

void sendEndUsbMsgToUsb() { PendingLog("sendEndUsbMsgToUsb"); }
