// STAND-IN, replaced by the board-driver work (card watch, factory display tests). Delete this
// file when those drivers exist.

#include "pending/drivers.h"

#include "base/task_entries.h"
#include "pending/pending.h"

void LCD_Color_Test(UINT8) { PendingLog("LCD_Color_Test"); }

PENDING_TASK_ENTRY(watch_card_Task)
