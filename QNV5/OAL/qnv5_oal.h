// The file system's OS adaptation layer: everything it needs of the kernel and the platform,
// and nothing else reaches them. Two semaphores serialise it ("TFIL" the whole file system,
// "TDIR" the API's directory handles, always taken before "TFIL"), the error number lives in
// the calling task's control block, check disk takes its tables from the pool "QNV5_MEM",
// and FAT time stamps come from the system clock. The console is switched off in this
// firmware.

#pragma once

#include <ctime>

#include <sys/time.h>

#include "QNV5/API/qnv5_types.h"
#include "platform/nucleus/nucleus.h"

// ---- Semaphores ----

typedef struct {
  NU_SEMAPHORE stSemaphore;
  char sName[16];
  t_uint32 dwUnheld;  // waits that gave up and went on without the semaphore
} t_qnv5_semaphore;

typedef enum {
  enuESM_INVALID_SEMAPHORE = -1,
  enuESM_INVALID_SUSPEND = -2,
  enuESM_UNKNOWN = -3,
} t_sm_error;

extern t_qnv5_semaphore smFILE;  // "TFIL"
extern t_qnv5_semaphore smDIR;   // "TDIR"

t_int32 qnv5_sm_create(t_qnv5_semaphore* pSM, const char* psName, t_uint32 dwInitialCount);
t_int32 qnv5_sm_delete(t_qnv5_semaphore* pSM);
t_int32 qnv5_sm_p(t_qnv5_semaphore* pSM);
t_int32 qnv5_sm_v(t_qnv5_semaphore* pSM);
t_int32 qnv5_sm_init(void);
t_int32 qnv5_sm_reset(void);
t_int32 qnv5_sm_lock(void);
t_int32 qnv5_sm_unlock(void);
// Whether the calling task holds "TFIL" now. The paged window asks: a page fault taken while
// its own task holds the lock must not wait for it, since that task owns the bus already.
bool qnv5_sm_lock_held(void);
t_int32 qnv5_sm_lock_dir(void);
t_int32 qnv5_sm_unlock_dir(void);

// Gives "TFIL" back (when bLock) after a call that held it, under the file system's one rule:
// a release that fails turns a success (0 or a count, any result >= 0) into QNV5_EPANIC; a
// failure keeps its own code, since the caller has an error to report already. Calls with
// another rule say so where they release.
template <typename T>
T qnv5_unlock_after(t_boolean bLock, T result) {
  if (bLock && qnv5_sm_unlock() != QNV5_OK && result >= 0) return QNV5_EPANIC;
  return result;
}

// Runs `body` holding "TFIL" (when bLock): a lock that cannot be taken is QNV5_EPANIC, the
// release follows qnv5_unlock_after.
template <typename Body>
auto qnv5_with_lock(t_boolean bLock, Body body) -> decltype(body()) {
  if (bLock && qnv5_sm_lock() != QNV5_OK) return QNV5_EPANIC;
  return qnv5_unlock_after(bLock, body());
}

// ---- The calling task ----

t_int32 qnv5_err_set_errno(t_int32 dwCode);
t_int32 qnv5_err_get_errno(void);
t_int32 qnv5_get_task_id(void** ppTaskId);

// ---- The pool "QNV5_MEM" ----

#define QNV5_MEM_ADDRESS 0x00C00000u
#define QNV5_MEM_SIZE 0x00080000u

t_int32 qnv5_memory_init(void);
t_int32 qnv5_memory_reset(void);
void* qnv5_memory_alloc(t_uint32 dwSize);
void qnv5_memory_free(void* pMemory);
t_int32 qnv5_is_valid_addr(const void* pMemory, t_uint32 dwSize);

// ---- Time ----

// Packed FAT date-time word: date << 16 | time; date = (year - 1980) << 9 | month << 5 | day,
// time = hour << 11 | minute << 5 | second / 2.
time_t qnv5_time(void* pIgnored);
struct tm* qnv5_localtime(void);
t_int32 qnv5_gettimeofday(struct timeval* pTime);
void qnv5_get_time(t_uint16* pwDate, t_uint16* pwTime, t_uint8* pbHundredths);
// The FAT date and time of a calendar record (what qnv5_get_time does with the current one).
void qnv5_fat_time_of(const struct tm* pTm, t_uint16* pwDate, t_uint16* pwTime);
// Full year (2007, not 107) and months 1 to 12, the form the callers print.
struct tm qnv5_parse_time(t_uint32 dwPacked);

// ---- Console (switched off) ----

void UARTSendString(t_int32 dwPort, const char* psText);
t_int32 UARTGetString(t_int32 dwPort, char* psBuffer);
t_int32 qnv5_get_char(void);
t_int32 qnv5_get_int(void);
t_int32 qnv5_gets(char* psText);
void _qnv5_printf(const char* psFormat, ...) __attribute__((format(printf, 1, 2)));
