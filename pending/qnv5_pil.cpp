// STAND-IN, replaced by the file-system work (the card-selection glue of its device layer,
// QNV5/PIL). Delete this file when that glue exists.

#include "QNV5/PIL/qnv5_pdev_heronp.h"

#include "DBGUTL/debug.h"
#include "drivers/NAND/MMC/mmc.h"

t_int32 _select_mmc_card(void) {
  if (current_card == 1) return 0;
  INT32 r = card_select(2, 1);
  if (r != 0) {
    if (DBG_ON(KCOMMON)) {
      sprintln("[Error in _qnv5_mmc_write_sector()] card_deselect : %d, %s(%d)",
               static_cast<int>(r), "QNV5\\PIL\\SRC\\qnv5_pdev_mmc_heron_plus", 199);
    }
    return -5;
  }
  r = card_select(1, 0);
  if (r != 0) {
    if (DBG_ON(KCOMMON)) {
      sprintln("[Error in _qnv5_mmc_write_sector()] card_select : %d, %s(%d)",
               static_cast<int>(r), "QNV5\\PIL\\SRC\\qnv5_pdev_mmc_heron_plus", 208);
    }
    return -5;
  }
  return 0;
}

t_int32 _select_sd_card(void) {
  if (SD_Inserted == 0) return -5;
  if (current_card == 2) return 0;
  INT32 r = card_select(1, 1);
  if (r != 0) {
    if (DBG_ON(KCOMMON)) sprintln("[Error in _select_sd_card()] card_deselect : %d", static_cast<int>(r));
    return -5;
  }
  r = card_select(2, 0);
  if (r != 0) {
    if (DBG_ON(KCOMMON)) sprintln("[Error in _select_sd_card()] card_select : %d", static_cast<int>(r));
    return -5;
  }
  return 0;
}
