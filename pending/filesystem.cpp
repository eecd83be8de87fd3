// STAND-IN, replaced by the file-system work (file-system start-up and drive layout, code
// pages). Delete this file when it merges.

#include "pending/filesystem.h"

#include "drivers/NAND/MMC/mmc.h"
#include "pending/pending.h"

namespace {
int g_chcp_result = 0;
}  // namespace

// Of the start-up, only the embedded flash's driver start is here already (the flash device's
// initialisation starts it): the panic record and the paged window reach the flash through it.
void FileSystem_Init() {
  PendingLog("FileSystem_Init");
  mmc_init_driver("/dev/mmc");
}

int qnv5_chcp(int codepage) {
  pending::chcp_calls().push_back(codepage);
  return g_chcp_result;
}

namespace pending {
std::vector<int>& chcp_calls() {
  static std::vector<int> calls;
  return calls;
}
void set_chcp_result(int result) { g_chcp_result = result; }
}  // namespace pending
