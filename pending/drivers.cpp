// STAND-IN, replaced by the board-driver work (factory display tests). Delete this file when
// those drivers exist.

#include "pending/drivers.h"

#include "pending/pending.h"

void LCD_Color_Test(UINT8) { PendingLog("LCD_Color_Test"); }
