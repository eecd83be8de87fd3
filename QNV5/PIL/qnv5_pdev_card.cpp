// The parts of the two card devices' glue that are the same for both.

#include "QNV5/PIL/qnv5_pdev_card.h"

#include <cstring>

#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/OAL/qnv5_oal.h"

namespace {
constexpr t_uint32 kMediaFlags = QNV5_PDEV_MEDIA_MMC | QNV5_PDEV_REMOVABLE | QNV5_PDEV_STATE_INIT;
}  // namespace

t_int32 qnv5_pdev_card_info(t_physical_device_info* pInfo, const char16_t* psName, const t_mmc_info& stat,
                            t_uint32 dwStartSector) {
  std::memset(pInfo, 0, sizeof *pInfo);
  for (t_uint32 i = 0; psName[i] != 0 && i < QNV5_DEVICE_NAME_LENGTH; ++i) pInfo->szDeviceName[i] = psName[i];
  if (!qnv5_is_power2(stat.uiSectorSize)) return QNV5_ENODEV;
  pInfo->dwSectorSize = stat.uiSectorSize;
  pInfo->dwSectorSizeBits = qnv5_log2(stat.uiSectorSize);
  pInfo->dwSectorsPerHead = stat.bSectorsPerTrack;
  pInfo->wHeadsPerCylinder = stat.bTracks;
  pInfo->wNumCylinder = stat.wCylinders;
  pInfo->dwSectorCount = stat.uiNumSectors;
  pInfo->dwStartSector = dwStartSector;
  pInfo->dwEndSector = stat.uiNumSectors - 1;
  pInfo->dwPageSizeInSector = 1;
  pInfo->dwFlag = kMediaFlags;
  return QNV5_OK;
}

bool qnv5_pdev_card_inside(const t_physical_device_info& info, t_uint32 dwSector, t_uint32 dwCount) {
  return dwCount != 0 && static_cast<t_uint64>(dwSector) + dwCount <= info.dwSectorCount;
}

t_int32 qnv5_pdev_card_failed(MMC_ERROR e) {
  const t_int32 code = e == MMC_ERROR_DATA ? QNV5_EIO_SOFT : QNV5_EIO;
  qnv5_err_set_errno(code);
  return code;
}

t_int32 qnv5_pdev_card_status(const t_physical_device_info& info, t_physical_device_info* pOut) {
  if ((info.dwFlag & QNV5_PDEV_STATE_INIT) == 0) return QNV5_EIO;
  *pOut = info;
  return QNV5_OK;
}
