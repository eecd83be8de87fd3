// The four block calls and the card-presence query.

#include "QNV5/PIL/nand.h"

#include <cstdlib>
#include <cstring>

#include "DBGUTL/debug.h"
#include "QNV5/OAL/qnv5_oal.h"
#include "QNV5/PIL/qnv5_pdev_heronp.h"
#include "drivers/NAND/MMC/DM340_MMC/dm340_sdif.h"
#include "drivers/NAND/MMC/mmc.h"

namespace {

constexpr UINT32 kSector = 512;

bool whole_sectors(UINT32 address, UINT32 length) {
  if (length != 0 && address % kSector == 0 && length % kSector == 0) return true;
  DBG_LINE(KCOMMON, "[Error] : It is not aligned by 512 bytes.");
  return false;
}

bool card_present() {
  if (SD_Inserted) return true;
  DBG_LINE(KCOMMON, "Micro SD is not initialized");
  return false;
}

// Lock, select, transfer, unlock; an unlock that fails hides the transfer's result.
template <typename Transfer>
INT32 locked(t_int32 (*select_card)(void), Transfer transfer) {
  if (qnv5_sm_lock() != 0) return kNandLockFailed;
  const INT32 status = select_card() != 0 ? kNandNotSelected : transfer();
  if (qnv5_sm_unlock() != 0) return kNandUnlockFailed;
  return status;
}

// A range that does not start and end on sector boundaries is read whole sectors at a time
// into a buffer of its own, and the wanted bytes copied out.
INT32 read_unaligned(UINT8* buffer, UINT32 address, UINT32 length) {
  UINT8* bounce = static_cast<UINT8*>(std::malloc(length + 2 * kSector));
  if (bounce == nullptr) return kNandNotSelected;
  const INT32 status =
      sdif_sd_multiple_read(address - address % kSector, bounce, length / kSector + 2);
  if (status == 0) std::memcpy(buffer, bounce + address % kSector, length);
  std::free(bounce);
  return status;
}

}  // namespace

// A flash that never came through identification cannot be selected; saying so at once spares
// the caller (the panic path among them) the waits of commands nobody answers.
INT32 Flash_Read_Data(UINT8* buffer, UINT32 address, UINT32 length) {
  if (length == 0 || !mmc_identified()) return kNandNotSelected;
  return locked(_select_mmc_card, [&] {
    if (address % kSector == 0 && length % kSector == 0) {
      return sdif_sd_multiple_read(address, buffer, length / kSector);
    }
    return read_unaligned(buffer, address, length);
  });
}

INT32 Flash_Write_Data(const UINT8* buffer, UINT32 address, UINT32 length) {
  if (!whole_sectors(address, length)) return kNandNotAligned;
  if (!mmc_identified()) return kNandNotSelected;
  return locked(_select_mmc_card,
                [&] { return sdif_sd_multiple_write(buffer, address, length / kSector); });
}

INT32 MicroSD_Read_Data(UINT8* buffer, UINT32 address, UINT32 length) {
  if (!card_present()) return kNandNoCard;
  if (!whole_sectors(address, length)) return kNandNotAligned;
  return locked(_select_sd_card,
                [&] { return sdif_sd_multiple_read(address, buffer, length / kSector); });
}

INT32 MicroSD_Write_Data(const UINT8* buffer, UINT32 address, UINT32 length) {
  if (!card_present()) return kNandNoCard;
  if (!whole_sectors(address, length)) return kNandNotAligned;
  return locked(_select_sd_card,
                [&] { return sdif_sd_multiple_write(buffer, address, length / kSector); });
}

UINT32 Is_SD_Inserted() { return SD_Inserted; }
