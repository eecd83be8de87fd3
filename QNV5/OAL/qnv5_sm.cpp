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
bool gCreated = false;
// The task that holds "TFIL" through the kernel, or null.
NU_TASK* gFileHolder = nullptr;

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
  if (gCreated) return QNV5_EPROG;
  if (qnv5_sm_create(&smFILE, "TFIL", 1) != QNV5_OK) return QNV5_EPANIC;
  if (qnv5_sm_create(&smDIR, "TDIR", 1) != QNV5_OK) {
    qnv5_sm_delete(&smFILE);
    return QNV5_EPANIC;
  }
  gCreated = true;
  return QNV5_OK;
}

t_int32 qnv5_sm_reset(void) {
  if (!gCreated) return QNV5_OK;
  gFileHolder = nullptr;
  const t_int32 file = qnv5_sm_delete(&smFILE);
  const t_int32 dir = qnv5_sm_delete(&smDIR);
  gCreated = false;
  return file == QNV5_OK && dir == QNV5_OK ? QNV5_OK : QNV5_EPANIC;
}

// Until the file system has started only the start-up code runs, alone, and the block calls
// of the flash (the paged memory window, the panic record) may already need the lock: there
// is nothing to serialise yet, so the lock is granted.
t_int32 qnv5_sm_lock(void) {
  if (!gCreated) return QNV5_OK;
  const t_uint32 unheld = smFILE.dwUnheld;
  const t_int32 r = qnv5_sm_p(&smFILE);
  if (r == QNV5_OK && smFILE.dwUnheld == unheld) gFileHolder = NU_Current_Task_Pointer();
  return r;
}

t_int32 qnv5_sm_unlock(void) {
  if (!gCreated) return QNV5_OK;
  if (smFILE.dwUnheld == 0) gFileHolder = nullptr;
  return qnv5_sm_v(&smFILE);
}

bool qnv5_sm_lock_held(void) {
  NU_TASK* self = NU_Current_Task_Pointer();
  return gCreated && self != nullptr && gFileHolder == self;
}
t_int32 qnv5_sm_lock_dir(void) { return gCreated ? qnv5_sm_p(&smDIR) : QNV5_OK; }
t_int32 qnv5_sm_unlock_dir(void) { return gCreated ? qnv5_sm_v(&smDIR) : QNV5_OK; }
