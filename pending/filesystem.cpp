// STAND-IN, replaced by the file-system work (file-system start-up and drive layout). Delete
// this file when it merges.

#include "pending/filesystem.h"

#include "drivers/NAND/MMC/mmc.h"
#include "pending/pending.h"

// Of the start-up, only the embedded flash's driver start is here already (the flash device's
// initialisation starts it): the panic record and the paged window reach the flash through it.
void FileSystem_Init() {
  PendingLog("FileSystem_Init");
  mmc_init_driver("/dev/mmc");
}
