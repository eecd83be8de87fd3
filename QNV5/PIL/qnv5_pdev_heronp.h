// The glue that makes the two cards of the shared SD bus physical devices of the file system:
// "/dev/mmc", the file-system area of the embedded flash, and "/dev/sd", the micro-SD card.

#pragma once

#include "QNV5/API/qnv5_types.h"

// "/dev/mmc"'s sector 0 is this flash sector (byte 0x3C00000): the 60 MB below it belong to
// the paged window's backing store and the boot code.
#define QNV5_MMC_FIRST_FLASH_SECTOR 0x1E000u

// Fill an operation table with the device's operations (no pfGetPartition): 0, or -6 for a
// null table. Start-up registers the tables with qnv5_pdev_reg.
t_int32 qnv5_pdev_mmc_heronp_get_op(t_physical_device_op* pOp);
t_int32 qnv5_pdev_sd_heronp_get_op(t_physical_device_op* pOp);

// Make the named card the current card of the shared SD bus: 0, or -5. The flash and card
// block calls use them as well, under the file-system lock.
t_int32 _select_mmc_card(void);
t_int32 _select_sd_card(void);
