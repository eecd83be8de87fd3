// "/dev/mmc": the file-system area of the embedded flash as a physical device, over the card
// layer's sector calls on the shared SD bus.
//
// The area begins 0x1E000 sectors (60 MB) into the flash; its sector 0 holds the partition
// table. Transfers stay inside the sectors the device reports. The code-page area that the
// factory wrote behind the last of them is reached only through its own device control, which
// allows exactly that area and nothing else beyond the device's end.
//
// Every operation runs under the file-system lock, which the calling layer holds: the bus's
// selection and the card layer's bounce buffer rely on it.

#include <cstring>

#include "DBGUTL/debug.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/OAL/qnv5_oal.h"
#include "QNV5/PIL/qnv5_pdev_card.h"
#include "QNV5/PIL/qnv5_pdev_heronp.h"
#include "drivers/NAND/MMC/mmc.h"

namespace {

constexpr t_uint32 kIoctlAlive = 9999;
constexpr const char* kSource = "QNV5\\PIL\\SRC\\qnv5_pdev_mmc_heron_plus";

t_physical_device_info gInfo;

t_int32 failed_transfer(MMC_ERROR e = MMC_ERROR_ERROR) { return qnv5_pdev_card_failed(e); }
bool inside_device(t_uint32 dwSector, t_uint32 dwCount) { return qnv5_pdev_card_inside(gInfo, dwSector, dwCount); }

bool inside_codepage_area(t_uint32 dwSector, t_uint32 dwCount) {
  const t_uint64 first = qnv5_unicode_page_nand_start;
  const t_uint64 end = first + qnv5_unicode_nand_get_total_sectors();
  return dwCount != 0 && dwSector >= first && static_cast<t_uint64>(dwSector) + dwCount <= end;
}

t_int32 read_sectors(t_uint32 dwSector, t_uint8* pBuff, t_uint32 dwCount) {
  if (_select_mmc_card() != 0) return failed_transfer();
  if (const MMC_ERROR e = mmc_read(pBuff, dwSector + QNV5_MMC_FIRST_FLASH_SECTOR, dwCount); e != MMC_ERROR_SUCCESS) {
    return failed_transfer(e);
  }
  return static_cast<t_int32>(dwCount);
}

t_int32 mmc_init(void*) {
  t_mmc_info stat = {};
  if (mmc_init_driver("/dev/mmc") != 0 || !mmc_is_ready()) {
    qnv5_pdev_card_info(&gInfo, u"/dev/mmc", stat, 1);
    return QNV5_ENODEV;
  }
  mmc_get_stat(&stat);
  return qnv5_pdev_card_info(&gInfo, u"/dev/mmc", stat, 1);
}

t_int32 mmc_open(void*) { return QNV5_OK; }

t_int32 mmc_close(void*) {
  std::memset(&gInfo, 0, sizeof gInfo);
  return QNV5_OK;
}

t_int32 mmc_status(t_physical_device_info* pInfo, void*) { return qnv5_pdev_card_status(gInfo, pInfo); }

t_int32 mmc_read_sector(t_uint32 dwSector, t_uint8* pBuff, t_uint32 dwCount, void*) {
  if (!inside_device(dwSector, dwCount)) return failed_transfer();
  return read_sectors(dwSector, pBuff, dwCount);
}

t_int32 mmc_write_sector(t_uint32 dwSector, const t_uint8* pBuff, t_uint32 dwCount, void*) {
  if (!inside_device(dwSector, dwCount)) return failed_transfer();
  if (_select_mmc_card() != 0) return failed_transfer();
  if (const MMC_ERROR e = mmc_write(pBuff, dwSector + QNV5_MMC_FIRST_FLASH_SECTOR, dwCount); e != MMC_ERROR_SUCCESS) {
    return failed_transfer(e);
  }
  return static_cast<t_int32>(dwCount);
}

// The flash has no erase the file system could use; sectors are simply overwritten.
t_int32 mmc_erase_sector(t_uint32, t_uint32 dwCount, void*) { return static_cast<t_int32>(dwCount); }

t_int32 mmc_ioctl(t_uint32 dwCommand, void* pBuff, void* pUser) {
  switch (dwCommand) {
    case QNV5_IOCTL_PDEV_INIT: return mmc_init(pUser);
    case QNV5_IOCTL_PDEV_OPEN: return mmc_open(pUser);
    case QNV5_IOCTL_PDEV_CLOSE: return mmc_close(pUser);
    case QNV5_IOCTL_PDEV_STAT:
      return pBuff != nullptr ? mmc_status(static_cast<t_physical_device_info*>(pBuff), pUser) : QNV5_EINVALID;
    case kIoctlAlive: return QNV5_OK;
    case QNV5_IOCTL_PDEV_READ_CODEPAGE: {
      auto* request = static_cast<t_physical_device_ioctl*>(pBuff);
      if (request == nullptr || !inside_codepage_area(request->dwSectorNo, request->dwCount)) {
        return QNV5_EINVALID;
      }
      return read_sectors(request->dwSectorNo, request->pBuff, request->dwCount);
    }
    default: return QNV5_EINVALID;
  }
}

}  // namespace

t_int32 qnv5_pdev_mmc_heronp_get_op(t_physical_device_op* pOp) {
  if (pOp == nullptr) return QNV5_EINVALID;
  *pOp = t_physical_device_op{mmc_init, mmc_open, mmc_close, mmc_status, mmc_read_sector,
                              mmc_write_sector, mmc_erase_sector, mmc_ioctl, nullptr, nullptr};
  return QNV5_OK;
}

t_int32 _select_mmc_card(void) {
  if (current_card == 1) return QNV5_OK;
  INT32 r = card_select(2, 1);
  if (r != 0) {
    DBG_LINE(KCOMMON, "[Error in _qnv5_mmc_write_sector()] card_deselect : %d, %s(%d)", static_cast<int>(r), kSource, 199);
    return QNV5_EIO;
  }
  r = card_select(1, 0);
  if (r != 0) {
    DBG_LINE(KCOMMON, "[Error in _qnv5_mmc_write_sector()] card_select : %d, %s(%d)", static_cast<int>(r), kSource, 208);
    return QNV5_EIO;
  }
  return QNV5_OK;
}
