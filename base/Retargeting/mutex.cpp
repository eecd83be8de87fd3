// The runtime library's locks: ten lock words (1 free, 0 taken) guarded by the semaphore
// "RVCT".
//
// Before InitMutex the kernel may not be running, and during a panic a dead task may still
// hold a word; in both cases the words are simply marked, so the library (and the panic's own
// output) keep working. A task waiting for a taken word polls it once a tick instead of
// sleeping on the semaphore.

#include <cstring>

#include "base/Retargeting/retarget.h"
#include "base/panic.h"
#include "platform/nucleus/nucleus.h"

namespace {

constexpr UINT32 kLockWords = 10;
constexpr UINT32 kFree = 1;
constexpr UINT32 kTaken = 0;

UINT32 g_words[kLockWords];
UINT32 g_handed_out = 0;
bool g_started = false;
NU_SEMAPHORE g_rvct;

// The semaphore matters only once the locks are started and no panic runs.
bool Bypass() { return !g_started || !IsPanicMode(); }

void ObtainTable() { ASSERT(NU_Obtain_Semaphore(&g_rvct, NU_SUSPEND) == NU_SUCCESS); }
void ReleaseTable() { ASSERT(NU_Release_Semaphore(&g_rvct) == NU_SUCCESS); }

}  // namespace

void InitMutex() {
  std::memset(&g_rvct, 0, sizeof g_rvct);
  ASSERT(NU_Create_Semaphore(&g_rvct, const_cast<CHAR*>("RVCT"), 1, NU_FIFO) == NU_SUCCESS);
  g_started = true;
}

int _mutex_initialize(mutex* m) {
  if (g_started) ObtainTable();
  // The tenth word is an assertion once the locks are started; past the table there is no
  // word at all to hand out.
  if (g_started) ASSERT(g_handed_out < kLockWords - 1);
  if (g_handed_out >= kLockWords) {
    if (g_started) ReleaseTable();
    return 0;
  }
  UINT32* word = &g_words[g_handed_out++];
  *word = kFree;
  *m = word;
  if (g_started) ReleaseTable();
  return 1;
}

void _mutex_acquire(mutex* m) {
  if (Bypass()) {
    **m = kTaken;
    return;
  }
  for (;;) {
    ObtainTable();
    if (**m > 0) {
      **m = kTaken;
      ReleaseTable();
      return;
    }
    ReleaseTable();
    NU_Sleep(1);
  }
}

void _mutex_release(mutex* m) {
  if (Bypass()) {
    **m = kFree;
    return;
  }
  ObtainTable();
  **m = kFree;
  ReleaseTable();
}
