// What the two devices of the shared SD bus ("/dev/mmc", "/dev/sd") have in common: the device
// record a card's statistics give, the bounds of a transfer, the code of a failed one, and the
// status call. Each glue keeps its own record; these work on it.

#pragma once

#include "QNV5/API/qnv5_types.h"
#include "QNV5/FAL/qnv5_device.h"
#include "drivers/NAND/MMC/mmc.h"

// Fills `pInfo` (cleared first, named `psName`) from the card's statistics, the device's first
// sector at `dwStartSector`: 0, or QNV5_ENODEV for a sector size that is no power of two.
t_int32 qnv5_pdev_card_info(t_physical_device_info* pInfo, const char16_t* psName, const t_mmc_info& stat,
                            t_uint32 dwStartSector);

// Whether a transfer of `dwCount` sectors from `dwSector` lies inside the device.
bool qnv5_pdev_card_inside(const t_physical_device_info& info, t_uint32 dwSector, t_uint32 dwCount);

// A transfer that failed: QNV5_EIO_SOFT when the card took it but its data went wrong (worth
// one more try by the caller), QNV5_EIO otherwise; also the calling task's error number.
t_int32 qnv5_pdev_card_failed(MMC_ERROR e = MMC_ERROR_ERROR);

// The record, once the device is initialised: 0, or QNV5_EIO before.
t_int32 qnv5_pdev_card_status(const t_physical_device_info& info, t_physical_device_info* pOut);
