// STAND-IN, replaced by the board-driver work (two-wire buses and first driver initialisation,
// card watch, factory display tests). Delete this file when those drivers exist.

#include "pending/drivers.h"

#include "base/task_entries.h"
#include "drivers/GIO/gio.h"
#include "drivers/UTIL/dsplock.h"
#include "drivers/UTIL/semaphore.h"
#include "pending/pending.h"

// The board's lines, the board semaphores and the DSP locks exist; the two-wire bus and the
// audio manager between them do not yet.
void basic_drv_init() {
  PendingLog("basic_drv_init");
  DM320_GIO_Init();
  Semaphore_Init();
  dsplock_init();
}

void LCD_Color_Test(UINT8) { PendingLog("LCD_Color_Test"); }

PENDING_TASK_ENTRY(watch_card_Task)
