// The file system's two semaphores.
//
// Normal operation waits for the lock without limit. Before panic handling is armed, and while
// a panic runs, a wait gives up after 2000 ticks and the caller goes on as if it held the
// lock, so that start-up and the panic path can still write files when the lock is stuck.
// Such a caller does not hold the kernel semaphore, so its release must not give one back:
// each semaphore counts the holds it granted without the kernel, and that many releases skip
// the kernel. Otherwise the count would climb to 2 and let two tasks into the file system at
// once for the rest of the run.

#include <cstring>

#include "QNV5/OAL/qnv5_oal.h"
#include "base/panic.h"

t_qnv5_semaphore smFILE;
t_qnv5_semaphore smDIR;

namespace {

constexpr UNSIGNED kUnarmedWait = 2000;
bool gFileCreated = false;  // "TFIL" exists
bool gInitialised = false;  // the file system's start-up made its semaphores
// The task that holds "TFIL" through the kernel, or null.
NU_TASK* gFileHolder = nullptr;

// The flash's block calls (the paged memory window, the panic record) need "TFIL" before the
// file system starts, so the first use creates it. Creating suspends nobody: with interrupts
// masked no other task can come in between the check and the creation.
bool file_lock_exists() {
  if (gFileCreated) return true;
  const INT level = NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
  if (!gFileCreated) gFileCreated = qnv5_sm_create(&smFILE, "TFIL", 1) == QNV5_OK;
  NU_Control_Interrupts(level);
  return gFileCreated;
}

}  // namespace

t_int32 qnv5_sm_create(t_qnv5_semaphore* pSM, const char* psName, t_uint32 dwInitialCount) {
  std::memset(pSM, 0, sizeof *pSM);
  std::strncpy(pSM->sName, psName, sizeof pSM->sName - 1);
  const STATUS s = NU_Create_Semaphore(&pSM->stSemaphore, pSM->sName, dwInitialCount, NU_FIFO);
  switch (s) {
    case NU_SUCCESS: return QNV5_OK;
    case NU_INVALID_SUSPEND: return enuESM_INVALID_SUSPEND;
    case NU_INVALID_SEMAPHORE: return enuESM_INVALID_SEMAPHORE;
    default: return enuESM_UNKNOWN;
  }
}

t_int32 qnv5_sm_delete(t_qnv5_semaphore* pSM) {
  if (NU_Delete_Semaphore(&pSM->stSemaphore) != NU_SUCCESS) return enuESM_UNKNOWN;
  return QNV5_OK;
}

t_int32 qnv5_sm_p(t_qnv5_semaphore* pSM) {
  if (!IsPanicMode()) {
    if (NU_Obtain_Semaphore(&pSM->stSemaphore, kUnarmedWait) != NU_SUCCESS) ++pSM->dwUnheld;
    return QNV5_OK;
  }
  const STATUS s = NU_Obtain_Semaphore(&pSM->stSemaphore, NU_SUSPEND);
  if (s == NU_SUCCESS) return QNV5_OK;
  if (s == NU_INVALID_SUSPEND) {
    // Not a task (start-up code, an interrupt routine): it cannot wait, so it takes the lock
    // only if it is free.
    ReportPanic(s);
    if (NU_Obtain_Semaphore(&pSM->stSemaphore, NU_NO_SUSPEND) != NU_SUCCESS) ++pSM->dwUnheld;
    return QNV5_OK;
  }
  ASSERT(s == NU_SUCCESS);
  return enuESM_UNKNOWN;
}

t_int32 qnv5_sm_v(t_qnv5_semaphore* pSM) {
  if (pSM->dwUnheld > 0) {
    --pSM->dwUnheld;
    return QNV5_OK;
  }
  const STATUS s = NU_Release_Semaphore(&pSM->stSemaphore);
  if (s != NU_SUCCESS) {
    ReportPanic(s);
    return enuESM_UNKNOWN;
  }
  return QNV5_OK;
}

t_int32 qnv5_sm_init(void) {
  if (gInitialised) return QNV5_EPROG;
  if (!file_lock_exists()) return QNV5_EPANIC;
  if (qnv5_sm_create(&smDIR, "TDIR", 1) != QNV5_OK) return QNV5_EPANIC;
  gInitialised = true;
  return QNV5_OK;
}

t_int32 qnv5_sm_reset(void) {
  t_int32 result = QNV5_OK;
  if (gFileCreated && qnv5_sm_delete(&smFILE) != QNV5_OK) result = QNV5_EPANIC;
  if (gInitialised && qnv5_sm_delete(&smDIR) != QNV5_OK) result = QNV5_EPANIC;
  gFileCreated = false;
  gInitialised = false;
  gFileHolder = nullptr;
  return result;
}

t_int32 qnv5_sm_lock(void) {
  if (!file_lock_exists()) return enuESM_UNKNOWN;
  const t_uint32 unheld = smFILE.dwUnheld;
  const t_int32 r = qnv5_sm_p(&smFILE);
  // A wait that gave up goes on without the semaphore: that caller holds nothing.
  if (r == QNV5_OK && smFILE.dwUnheld == unheld) gFileHolder = NU_Current_Task_Pointer();
  return r;
}

t_int32 qnv5_sm_unlock(void) {
  if (!gFileCreated) return enuESM_UNKNOWN;
  if (smFILE.dwUnheld == 0) gFileHolder = nullptr;
  return qnv5_sm_v(&smFILE);
}

bool qnv5_sm_lock_held(void) {
  NU_TASK* self = NU_Current_Task_Pointer();
  return gFileCreated && self != nullptr && gFileHolder == self;
}

// "TDIR" guards only the API's directory handles, which exist once the file system has
// started; before, there is nothing to guard.
t_int32 qnv5_sm_lock_dir(void) { return gInitialised ? qnv5_sm_p(&smDIR) : QNV5_OK; }
t_int32 qnv5_sm_unlock_dir(void) { return gInitialised ? qnv5_sm_v(&smDIR) : QNV5_OK; }
