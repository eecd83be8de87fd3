// The flash page store.
//
// The block calls take the file system's lock "TFIL" around each transfer. A task that takes a
// page fault while it holds that lock itself (a file-system call copying a buffer that lies in
// the window, for one) would wait for itself for ever there. It owns the bus already, between
// two transfers of its own, so its pages move without the lock: the flash is selected and the
// sectors transferred as the block calls would do under it. Pages are whole sectors, so no
// bounce buffer is needed.
//
// A page-in takes the lock before the window's own lock (BeginPaging), so the task that pages
// in always owns the bus for the whole page-in, and a task inside a file-system call never waits
// for a window lock held by a task that waits for the file system.

#include "QNV5/PIL/flash_page_store.h"

#include "QNV5/OAL/qnv5_oal.h"
#include "QNV5/PIL/qnv5_pdev_heronp.h"
#include "drivers/NAND/MMC/DM340_MMC/dm340_sdif.h"
#include "drivers/NAND/MMC/mmc.h"
#include "QNV5/PIL/nand.h"

namespace {
constexpr UINT32 kSector = 512;
constexpr INT32 kNotSelected = -51;  // as the block calls report a failed selection
constexpr UINT32 kMicroSd = 2;

// The task may have selected the memory card for a transfer of its own and taken the fault
// before starting it: the bus goes back to that card.
INT32 Reselect(UINT32 card, INT32 status) {
  if (card == kMicroSd && _select_sd_card() != 0 && status == 0) return kNotSelected;
  return status;
}
}  // namespace

CFlashPageStore TheFlashPageStore;

bool CFlashPageStore::BeginPaging() {
  if (qnv5_sm_lock_held()) return false;
  return qnv5_sm_lock() == 0;
}

void CFlashPageStore::EndPaging(bool taken) {
  if (taken) qnv5_sm_unlock();
}

INT32 CFlashPageStore::ReadPage(UINT32 flashAddress, void* buffer, UINT32 size) {
  auto* bytes = static_cast<UINT8*>(buffer);
  if (!qnv5_sm_lock_held()) return Flash_Read_Data(bytes, flashAddress, size);
  const UINT32 card = current_card;
  if (_select_mmc_card() != 0) return kNotSelected;
  return Reselect(card, sdif_sd_multiple_read(flashAddress, bytes, size / kSector));
}

INT32 CFlashPageStore::WritePage(UINT32 flashAddress, const void* buffer, UINT32 size) {
  const auto* bytes = static_cast<const UINT8*>(buffer);
  if (!qnv5_sm_lock_held()) return Flash_Write_Data(bytes, flashAddress, size);
  const UINT32 card = current_card;
  if (_select_mmc_card() != 0) return kNotSelected;
  return Reselect(card, sdif_sd_multiple_write(bytes, flashAddress, size / kSector));
}
