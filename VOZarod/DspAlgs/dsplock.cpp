// The DSP locks. "LOCKMETA" guards the DSP lock's bookkeeping (holder kind, share count,
// records) and is only ever held for a few instructions: never across the wait for the DSP,
// because the release that ends that wait needs it too.

#include "VOZarod/DspAlgs/dsplock.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "base/panic.h"
#include "VOZarod/DspAlgs/ig_codec.h"

DSPLOCKINFO DSPLockInfo;
DSPLOCKTYPE DSPLockType = NOCODE;
DSPLOCKTYPE prevDSPLockType = NOCODE;
UINT32 DSPCodecShareCount = 0;
int IG_Lock = 0;
UINT8 LOCK_Semaphore = 0;
UINT8 LOCK_MetaSemaphore = 0;

namespace {

NU_SEMAPHORE semDSPLock;
NU_SEMAPHORE semLockMeta;
NU_SEMAPHORE semCmdLock;
NU_SEMAPHORE semCodecLock;

void Record(char (&module)[30], int* line_field, const char* file, int line, size_t keep) {
  std::strncpy(module, file ? file : "", keep);
  module[keep] = 0;
  *line_field = line;
}
void Record(char (&module)[30], int* line_field, const char* file, int line) {
  Record(module, line_field, file, line, sizeof(module) - 1);
}

void LOCK() {
  const STATUS s = NU_Obtain_Semaphore(&semLockMeta, NU_SUSPEND);
  ASSERT(s == NU_SUCCESS);
}

void UNLOCK() {
  const STATUS s = NU_Release_Semaphore(&semLockMeta);
  ASSERT(s == NU_SUCCESS);
}

// Programs that can serve a second client of the same kind at once.
bool Shareable(DSPLOCKTYPE type) {
  return (type >= AACADIF && type <= MP4DECAAC) || (type >= MP4DECAMR && type <= MP2DEC);
}

STATUS Create(NU_SEMAPHORE* s, const char* name) {
  return NU_Create_Semaphore(s, const_cast<CHAR*>(name), 1, NU_FIFO);
}

}  // namespace

int dsplock_init() {
  const STATUS status[] = {Create(&semDSPLock, "DSPLOCK"), Create(&semLockMeta, "LOCKMETA"),
                           Create(&semCmdLock, "CMDLOCK"), Create(&semCodecLock, "CODECLOCK")};
  for (STATUS s : status) {
    // Without its locks the DSP cannot be shared safely; the phone stops here.
    if (s != NU_SUCCESS) {
      hold();
      return s;
    }
  }
  return 0;
}

int dsplock_obtain_real(UNSIGNED suspend, DSPLOCKTYPE type, const char* file, int line) {
  LOCK();
  Record(DSPLockInfo.locktry_module, &DSPLockInfo.locktry_line, file, line);
  if (type > NOCODE && type < TIJPGDEC) IG_Lock = 1;

  const DSPLOCKTYPE holder = DSPLockType;
  if (holder != NOCODE) {
    const bool share = (type == UIJPGDEC && holder <= TIJPGDEC) ||
                       (type == holder && Shareable(type));
    if (share) {
      ++DSPCodecShareCount;
      UNLOCK();
      return DSPLOCK_SHARED;
    }
  }
  UNLOCK();
  if (holder != NOCODE) {
    // The same program twice that cannot serve two clients: the caller lost track of its lock.
    ASSERT(type != holder);
    DBG_LINE(KCOMMON,
             "warning!! DspLockType is already set for %d. \n Maybe semaphore for Dsplock "
             "has been obtained by other tasks. \n",
             holder);
  }

  const STATUS status = NU_Obtain_Semaphore(&semDSPLock, suspend);
  if (status == NU_SUCCESS) {
    LOCK();
    DSPLockType = (type == UIJPGDEC || type == UIROTATE) ? IGJPGDEC : type;
    Record(DSPLockInfo.lock_module, &DSPLockInfo.lock_line, file, line);
    UNLOCK();
  }
  return status;
}

int dsplock_release_real(const char* file, int line) {
  IG_Lock = 0;
  LOCK();
  Record(DSPLockInfo.unlock_module, &DSPLockInfo.unlock_line, file, line);
  // Every user of a shared DSP releases once; the program stays loaded until the last of
  // them, whoever took it first, is done.
  if (DSPCodecShareCount > 0) {
    --DSPCodecShareCount;
    UNLOCK();
    return 0;
  }
  prevDSPLockType = DSPLockType;
  DSPLockType = NOCODE;
  UNLOCK();
  return NU_Release_Semaphore(&semDSPLock);
}

DSPLOCKTYPE dsplock_get_type() { return DSPLockType; }

int dsplock_obtain(UNSIGNED suspend, const char* file, int line) {
  Record(DSPLockInfo.locktry_module, &DSPLockInfo.locktry_line, file, line);
  const STATUS status = NU_Obtain_Semaphore(&semCodecLock, suspend);
  ASSERT(status == NU_SUCCESS);
  if (status == NU_SUCCESS) {
    Record(DSPLockInfo.lock_module, &DSPLockInfo.lock_line, file, line);
    ++LOCK_MetaSemaphore;
  }
  return status;
}

int dsplock_release(const char* file, int line) {
  if (LOCK_MetaSemaphore != 1) {
    DBG_LINE(KCOMMON, "[Err] dsplock_release Error=%d!!", LOCK_MetaSemaphore);
    ASSERT(false);
    return 0;  // nobody holds it: giving it back would let two holders in later
  }
  Record(DSPLockInfo.unlock_module, &DSPLockInfo.unlock_line, file, line);
  --LOCK_MetaSemaphore;
  gIG_codecInfo.dspct = CODECTYPE_NONE;  // the next image function loads its program again
  const STATUS status = NU_Release_Semaphore(&semCodecLock);
  ASSERT(status == NU_SUCCESS);
  return 0;
}

int cmdlock_obtain(const char* file, int line) {
  if (LOCK_Semaphore > 1) {
    DBG_LINE(KCOMMON, "[Err] cmdlock_obtain count=%d!!", LOCK_Semaphore);
    ASSERT(false);
  }
  const STATUS status = NU_Obtain_Semaphore(&semCmdLock, NU_SUSPEND);
  if (status == NU_SUCCESS) {
    Record(DSPLockInfo.cmdlock_module, &DSPLockInfo.cmdlock_line, file, line, 28);
    ++LOCK_Semaphore;
  } else {
    DBG_LINE(KCOMMON, "[Err] cmdlock_obtain Error=%d!!", status);
    ASSERT(false);
  }
  return status;
}

int cmdlock_release(const char* file, int line) {
  if (LOCK_Semaphore != 1) {
    DBG_LINE(KCOMMON, "[Err] cmdlock_release Error=%d!!", LOCK_Semaphore);
    ASSERT(false);
    return 0;
  }
  Record(DSPLockInfo.cmdunlock_module, &DSPLockInfo.cmdunlock_line, file, line);
  --LOCK_Semaphore;
  const STATUS status = NU_Release_Semaphore(&semCmdLock);
  ASSERT(status == NU_SUCCESS);
  return 0;
}
