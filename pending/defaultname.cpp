// STAND-IN; see defaultname.h.

#include "pending/defaultname.h"

#include "pending/pending.h"

void CDefaultname::receiveIPC(const UNICHAR*) {
  PendingLog("CDefaultname::receiveIPC");
  mComplete = true;
}

void CDefaultname::receiveLOCK() {
  PendingLog("CDefaultname::receiveLOCK");
  mComplete = true;
}
