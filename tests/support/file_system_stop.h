// The file system's tables and locks are firmware globals that outlive a test's machine; what
// a boot or a test started in one machine must go with it before the next machine starts, or
// the next start-up finds the file system up and its locks pointing at dead kernel objects.

#pragma once

#include "QNV5/API/qnv5.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/OAL/qnv5_oal.h"
#include "base/panic.h"

namespace testsupport {

// Runs while the machine still exists, with the panic service disarmed (a lock wait outside a
// task then gives up instead of asserting).
inline void StopFileSystem() {
  ThePanic.m_PanicMode = TRUE;
  if (bIsQNV5Intialized) {
    qnv5_terminate();
  } else {
    qnv5_sm_reset();  // the flash's block calls may have made "TFIL" in this machine
  }
  // The loaded code page too: the next start-up reads its own from the flash, and until then
  // names are not ready.
  qnv5_codepage_reset();
}

}  // namespace testsupport
