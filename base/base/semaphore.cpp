// The board semaphores. Failures are reported as non-fatal and returned: a caller that does not
// get its semaphore skips its work (a bus transfer then reports failure) rather than stopping
// the phone.

#include "base/semaphore.h"

#include "base/panic.h"

SEMAINFO SemaphoreInfo[SM_MAX_NUM] = {
    {"I2C", 1, NU_FIFO, {}},         {"CAM_I2C", 1, NU_FIFO, {}},
    {"SM_CP_COMMAND", 1, NU_FIFO, {}}, {"SM_DSP", 1, NU_FIFO, {}},
    {"SM_SETTINGS", 1, NU_FIFO, {}}, {"SM_AUDIO", 1, NU_FIFO, {}},
    {"SM_TOUCHKEY", 1, NU_FIFO, {}}, {"SM_GRAFIX", 1, NU_FIFO, {}},
    {"SM_GUI_EV", 1, NU_FIFO, {}},   {"SM_SCREEN", 1, NU_FIFO, {}},
};
BOOL bSemaInited = FALSE;

namespace {
bool ValidIndex(int index) { return index >= 0 && index < SM_MAX_NUM; }
}  // namespace

int Semaphore_Init() {
  if (bSemaInited) return 0;
  for (SEMAINFO& s : SemaphoreInfo) {
    const STATUS status = NU_Create_Semaphore(&s.smid, const_cast<CHAR*>(s.semname), s.count,
                                              static_cast<OPTION>(s.flags));
    if (status != NU_SUCCESS) {
      ReportPanic(0);
      return status;
    }
  }
  bSemaInited = TRUE;
  return 0;
}

int Semaphore_P(int index) {
  if (!ValidIndex(index)) {
    ReportPanic(NU_INVALID_SEMAPHORE);
    return NU_INVALID_SEMAPHORE;
  }
  NU_SEMAPHORE* s = &SemaphoreInfo[index].smid;
  STATUS status = NU_Obtain_Semaphore(s, NU_SUSPEND);
  if (status == NU_SUCCESS) return 0;
  ReportPanic(status);
  // Not a task (an interrupt routine, or before the scheduler runs): it may still have the
  // semaphore when nobody holds it.
  if (status == NU_INVALID_SUSPEND) status = NU_Obtain_Semaphore(s, NU_NO_SUSPEND);
  return status;
}

int Semaphore_V(int index) {
  if (!ValidIndex(index)) {
    ReportPanic(NU_INVALID_SEMAPHORE);
    return NU_INVALID_SEMAPHORE;
  }
  const STATUS status = NU_Release_Semaphore(&SemaphoreInfo[index].smid);
  if (status != NU_SUCCESS) {
    ReportPanic(status);
    return status;
  }
  return 0;
}
