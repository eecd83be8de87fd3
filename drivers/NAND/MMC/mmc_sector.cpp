// Sector reads and writes of the selected card for the file system's devices, and what the
// devices learn of each card.

#include <cstring>

#include "DBGUTL/debug.h"
#include "drivers/NAND/MMC/DM340_MMC/dm340_sdif.h"
#include "drivers/NAND/MMC/mmc.h"

namespace {

// The port copy moves whole words; a caller's buffer that is not word-aligned goes through
// this one, a piece at a time. Every use is under the file system's lock.
alignas(4) UINT8 g_align_buffer[MMC_ALIGN_BUFFER_COUNT * MMC_SECTOR_SIZE];

constexpr UINT32 kMaxSectors = 65536;  // what one transfer's sector count can carry, exclusive
constexpr int kTries = 5;
constexpr UINT32 kHeadsMax = 63;
constexpr UINT32 kCylindersMax = 1023;

enum Direction { kRead, kWrite };

// The host's step codes of a transfer that failed while its blocks moved, after the card had
// taken the command: a data error (a CRC error on the lines), which a later try may pass.
constexpr INT32 kReadDataStep = 9;
constexpr INT32 kWriteDataStep = 8;

// One transfer, tried up to five times. The host's step codes mean one of two things to the
// file system: the card took the command but the data went wrong (MMC_ERROR_DATA, worth
// trying again later), or the transfer did not happen at all.
MMC_ERROR transfer(UINT8* buffer, UINT32 sector, UINT32 count, Direction dir) {
  INT32 code = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    code = dir == kRead ? sdif_sd_multiple_read(sector * MMC_SECTOR_SIZE, buffer, count)
                        : sdif_sd_multiple_write(buffer, sector * MMC_SECTOR_SIZE, count);
    if (code == 0) return MMC_ERROR_SUCCESS;
    if (DBG_ON(KCOMMON)) {
      if (dir == kRead) {
        sprintln("Error ====> %d : _read_sectors, pBuf : 0x%x, uiStartSector: %d, "
                 "uiNumSectors : %d,current_card : %d",
                 static_cast<int>(code), PTR_TO_U32(buffer), static_cast<int>(sector),
                 static_cast<int>(count), static_cast<int>(current_card));
      } else {
        sprintln("Error ====> %d : _write_sectors, pBuf : 0x%x, uiStartSector: %d, "
                 "uiNumSectors : %d, current_card : %d",
                 static_cast<int>(code), PTR_TO_U32(buffer), static_cast<int>(sector),
                 static_cast<int>(count), static_cast<int>(current_card));
      }
    }
  }
  return code == (dir == kRead ? kReadDataStep : kWriteDataStep) ? MMC_ERROR_DATA : MMC_ERROR_ERROR;
}

// Cards whose CSD names a system version below 3 take one sector per command. The embedded flash's
// version decides for both cards, as it always has.
MMC_ERROR _read_write(UINT8* buffer, UINT32 sector, UINT32 count, Direction dir) {
  if (count == 0 || count >= kMaxSectors) return MMC_ERROR_PARAM;
  if (count == 1 || gstCSDData.bSpecVer >= 3) return transfer(buffer, sector, count, dir);
  for (UINT32 i = 0; i < count; ++i) {
    const MMC_ERROR r = transfer(buffer + i * MMC_SECTOR_SIZE, sector + i, 1, dir);
    if (r != MMC_ERROR_SUCCESS) return r;
  }
  return MMC_ERROR_SUCCESS;
}

bool word_aligned(const void* p) { return (PTR_TO_U32(p) & 3) == 0; }

// Sectors per track S, heads H and cylinders Y for N sectors, the device's usual way: as few
// sectors per track as fit 1023 x 63, then as few heads, then the cylinders.
void geometry(UINT32 n, t_mmc_info* info) {
  UINT32 s = n / (kCylindersMax * kHeadsMax);
  UINT32 h = kHeadsMax;
  UINT32 y = kCylindersMax;
  if (n % (kCylindersMax * kHeadsMax) != 0) {
    s += 1;
    h = n / (s * kCylindersMax);
    if (n % (s * kCylindersMax) != 0) {
      h += 1;
      y = n / (s * h);
    }
  }
  if (s == 0 || h == 0 || y == 0) {
    s = 63;
    h = 255;
    y = n / (63 * 255);
  }
  info->bSectorsPerTrack = static_cast<UINT8>(s);
  info->bTracks = static_cast<UINT8>(h);
  info->wCylinders = static_cast<UINT16>(y);
}

INT32 fill_stat(t_mmc_info* info, UINT32 bytes, const t_csd_data& csd, const t_cid_data& cid) {
  std::memset(info, 0, sizeof(*info));
  info->uiSectorSize = MMC_SECTOR_SIZE;
  info->uiNumSectors = bytes / MMC_SECTOR_SIZE;
  geometry(info->uiNumSectors, info);
  info->uiDevSize = info->uiNumSectors * MMC_SECTOR_SIZE;
  info->uiWPGroupSize = csd.bWPGroupSize;
  info->uiWPStatus = csd.fTempWP | csd.fPermWP << 1;
  info->bManID = cid.bManufactID;
  info->bProductRev = cid.bProductRev;
  info->bManDate = cid.bManufactDate;
  return 0;
}

}  // namespace

UINT8* pAlignBuffer = g_align_buffer;

// A request is checked whole before it is cut into pieces, so a bad count fails the same way
// whichever buffer it comes with.
MMC_ERROR mmc_read(UINT8* buffer, UINT32 first_sector, UINT32 count) {
  if (count == 0 || count >= kMaxSectors) return MMC_ERROR_PARAM;
  if (word_aligned(buffer)) return _read_write(buffer, first_sector, count, kRead);
  while (count != 0) {
    const UINT32 n = count < MMC_ALIGN_BUFFER_COUNT ? count : MMC_ALIGN_BUFFER_COUNT;
    const MMC_ERROR r = _read_write(pAlignBuffer, first_sector, n, kRead);
    if (r != MMC_ERROR_SUCCESS) return r;
    std::memcpy(buffer, pAlignBuffer, n * MMC_SECTOR_SIZE);
    buffer += n * MMC_SECTOR_SIZE;
    first_sector += n;
    count -= n;
  }
  return MMC_ERROR_SUCCESS;
}

MMC_ERROR mmc_write(const UINT8* buffer, UINT32 first_sector, UINT32 count) {
  if (count == 0 || count >= kMaxSectors) return MMC_ERROR_PARAM;
  if (word_aligned(buffer)) {
    return _read_write(const_cast<UINT8*>(buffer), first_sector, count, kWrite);
  }
  while (count != 0) {
    const UINT32 n = count < MMC_ALIGN_BUFFER_COUNT ? count : MMC_ALIGN_BUFFER_COUNT;
    std::memcpy(pAlignBuffer, buffer, n * MMC_SECTOR_SIZE);
    const MMC_ERROR r = _read_write(pAlignBuffer, first_sector, n, kWrite);
    if (r != MMC_ERROR_SUCCESS) return r;
    buffer += n * MMC_SECTOR_SIZE;
    first_sector += n;
    count -= n;
  }
  return MMC_ERROR_SUCCESS;
}

MMC_ERROR mmc_erase() { return MMC_ERROR_NOT_SUPPORTED; }

INT32 mmc_get_stat(t_mmc_info* info) { return fill_stat(info, guiDevSize, gstCSDData, gstCIDData); }
INT32 sd_get_stat(t_mmc_info* info) { return fill_stat(info, sdDevSize, sdCSDData, sdCIDData); }

INT32 mmc_is_ready() { return 1; }
INT32 sd_is_ready() { return static_cast<INT32>(SD_Inserted); }
