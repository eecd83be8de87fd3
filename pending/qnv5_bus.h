// STAND-IN, replaced by the file-system work (its OS adaptation layer's lock "TFIL" and the
// card-selection glue of its device layer). Delete qnv5_bus.h and qnv5_bus.cpp when it merges
// and include its headers in drivers/NAND instead.

#pragma once

#include "base/types.h"

// The file system's global lock "TFIL": 0, or -3 when the kernel refuses. Created on first use.
// While panic handling is not armed (or a panic runs) a wait gives up after 2000 ticks and
// counts as taken, so start-up and the panic path can reach the flash even if it is stuck.
INT32 qnv5_sm_lock();
INT32 qnv5_sm_unlock();
// Whether the calling task holds "TFIL" now (the paged window must not wait for it then).
bool qnv5_sm_lock_held();

// Make the named card the current card of the shared SD bus: 0, or -5.
INT32 _select_mmc_card();
INT32 _select_sd_card();
