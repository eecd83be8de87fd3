// "/dev/sd": the micro-SD card as a physical device, over the card layer's sector calls on the
// shared SD bus. The whole card is the device; the card-watch task identifies a new card and
// says when one is there, and this glue only asks.
//
// Every operation runs under the file-system lock, which the calling layer holds.

#include <cstring>

#include "DBGUTL/debug.h"
#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/OAL/qnv5_oal.h"
#include "QNV5/PIL/qnv5_pdev_card.h"
#include "QNV5/PIL/qnv5_pdev_heronp.h"
#include "drivers/NAND/MMC/mmc.h"

namespace {

constexpr t_uint32 kIoctlAlive = 9999;

t_physical_device_info gInfo;

t_int32 failed_transfer(MMC_ERROR e = MMC_ERROR_ERROR) { return qnv5_pdev_card_failed(e); }
bool inside_device(t_uint32 dwSector, t_uint32 dwCount) { return qnv5_pdev_card_inside(gInfo, dwSector, dwCount); }

t_int32 sd_init(void*) {
  t_mmc_info stat = {};
  if (!sd_is_ready()) {
    // Named all the same, so that the registration can say which device is missing.
    qnv5_pdev_card_info(&gInfo, u"/dev/sd", stat, 0);
    return QNV5_ENODEV;
  }
  sd_get_stat(&stat);
  return qnv5_pdev_card_info(&gInfo, u"/dev/sd", stat, 0);
}

t_int32 sd_open(void*) { return QNV5_OK; }

t_int32 sd_close(void*) {
  std::memset(&gInfo, 0, sizeof gInfo);
  return QNV5_OK;
}

t_int32 sd_status(t_physical_device_info* pInfo, void*) { return qnv5_pdev_card_status(gInfo, pInfo); }

t_int32 sd_read_sector(t_uint32 dwSector, t_uint8* pBuff, t_uint32 dwCount, void*) {
  if (!inside_device(dwSector, dwCount) || _select_sd_card() != 0) return failed_transfer();
  if (const MMC_ERROR e = mmc_read(pBuff, dwSector, dwCount); e != MMC_ERROR_SUCCESS) return failed_transfer(e);
  return static_cast<t_int32>(dwCount);
}

t_int32 sd_write_sector(t_uint32 dwSector, const t_uint8* pBuff, t_uint32 dwCount, void*) {
  if (!inside_device(dwSector, dwCount) || _select_sd_card() != 0) return failed_transfer();
  if (const MMC_ERROR e = mmc_write(pBuff, dwSector, dwCount); e != MMC_ERROR_SUCCESS) return failed_transfer(e);
  return static_cast<t_int32>(dwCount);
}

t_int32 sd_erase_sector(t_uint32, t_uint32 dwCount, void*) { return static_cast<t_int32>(dwCount); }

t_int32 sd_ioctl(t_uint32 dwCommand, void* pBuff, void* pUser) {
  switch (dwCommand) {
    case QNV5_IOCTL_PDEV_INIT: return sd_init(pUser);
    case QNV5_IOCTL_PDEV_OPEN: return sd_open(pUser);
    case QNV5_IOCTL_PDEV_CLOSE: return sd_close(pUser);
    case QNV5_IOCTL_PDEV_STAT:
      return pBuff != nullptr ? sd_status(static_cast<t_physical_device_info*>(pBuff), pUser) : QNV5_EINVALID;
    case kIoctlAlive: return QNV5_OK;
    default: return QNV5_EINVALID;
  }
}

}  // namespace

t_int32 qnv5_pdev_sd_heronp_get_op(t_physical_device_op* pOp) {
  if (pOp == nullptr) return QNV5_EINVALID;
  *pOp = t_physical_device_op{sd_init, sd_open, sd_close, sd_status, sd_read_sector,
                              sd_write_sector, sd_erase_sector, sd_ioctl, nullptr, nullptr};
  return QNV5_OK;
}

// A card that is not there is never selected: the bus is not touched.
t_int32 _select_sd_card(void) {
  if (SD_Inserted == 0) return QNV5_EIO;
  if (current_card == 2) return QNV5_OK;
  INT32 r = card_select(1, 1);
  if (r != 0) {
    DBG_LINE(KCOMMON, "[Error in _select_sd_card()] card_deselect : %d", static_cast<int>(r));
    return QNV5_EIO;
  }
  r = card_select(2, 0);
  if (r != 0) {
    DBG_LINE(KCOMMON, "[Error in _select_sd_card()] card_select : %d", static_cast<int>(r));
    return QNV5_EIO;
  }
  return QNV5_OK;
}
