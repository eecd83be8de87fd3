// STAND-IN for the file system's lock and card-selection glue (see qnv5_bus.h).

#include "pending/qnv5_bus.h"

#include "DBGUTL/debug.h"
#include "base/panic.h"
#include "drivers/NAND/MMC/mmc.h"
#include "platform/nucleus/nucleus.h"

namespace {

NU_SEMAPHORE g_file_lock;
NU_TASK* g_holder = nullptr;  // the task that holds the semaphore, or null

constexpr UNSIGNED kUnarmedWait = 2000;

// The lock is made on first use; the kernel refuses to make one that exists, which is how
// later calls learn that it does. Creating suspends nobody, so no task comes in between.
bool create_lock() {
  const STATUS s = NU_Create_Semaphore(&g_file_lock, const_cast<CHAR*>("TFIL"), 1, NU_FIFO);
  return s == NU_SUCCESS || s == NU_INVALID_SEMAPHORE;
}

}  // namespace

INT32 qnv5_sm_lock() {
  if (!create_lock()) return -3;
  STATUS s;
  if (!IsPanicMode()) {
    s = NU_Obtain_Semaphore(&g_file_lock, kUnarmedWait);
  } else {
    s = NU_Obtain_Semaphore(&g_file_lock, NU_SUSPEND);
    if (s == NU_INVALID_SUSPEND) s = NU_Obtain_Semaphore(&g_file_lock, NU_NO_SUSPEND);
    else if (s != NU_SUCCESS) return -3;
  }
  if (s == NU_SUCCESS) g_holder = NU_Current_Task_Pointer();
  return 0;
}

INT32 qnv5_sm_unlock() {
  g_holder = nullptr;
  return NU_Release_Semaphore(&g_file_lock) == NU_SUCCESS ? 0 : -3;
}

bool qnv5_sm_lock_held() {
  NU_TASK* self = NU_Current_Task_Pointer();
  return self != nullptr && g_holder == self;
}

INT32 _select_mmc_card() {
  if (current_card == 1) return 0;
  INT32 r = card_select(2, 1);
  if (r != 0) {
    if (DBG_ON(KCOMMON)) {
      sprintln("[Error in _qnv5_mmc_write_sector()] card_deselect : %d, %s(%d)",
               static_cast<int>(r), "QNV5\\PIL\\SRC\\qnv5_pdev_mmc_heron_plus", 199);
    }
    return -5;
  }
  r = card_select(1, 0);
  if (r != 0) {
    if (DBG_ON(KCOMMON)) {
      sprintln("[Error in _qnv5_mmc_write_sector()] card_select : %d, %s(%d)",
               static_cast<int>(r), "QNV5\\PIL\\SRC\\qnv5_pdev_mmc_heron_plus", 208);
    }
    return -5;
  }
  return 0;
}

INT32 _select_sd_card() {
  if (SD_Inserted == 0) return -5;
  if (current_card == 2) return 0;
  INT32 r = card_select(1, 1);
  if (r != 0) {
    if (DBG_ON(KCOMMON)) sprintln("[Error in _select_sd_card()] card_deselect : %d", static_cast<int>(r));
    return -5;
  }
  r = card_select(2, 0);
  if (r != 0) {
    if (DBG_ON(KCOMMON)) sprintln("[Error in _select_sd_card()] card_select : %d", static_cast<int>(r));
    return -5;
  }
  return 0;
}
