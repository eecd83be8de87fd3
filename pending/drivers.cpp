// STAND-IN, replaced by the board-driver work (two-wire buses and first driver initialisation,
// LCD panel, touch keys, card watch, LCD control task). Delete this file
// when those drivers exist.

#include "pending/drivers.h"

#include "base/task_entries.h"
#include "pending/pending.h"

void basic_drv_init() { PendingLog("basic_drv_init"); }
void CLCD::CreateSemaCLCD() { PendingLog("CLCD::CreateSemaCLCD"); }

namespace {
bool g_touch_ok_enabled = true;
}  // namespace
void TouchOKEnable() { g_touch_ok_enabled = true; }
void TouchOKDisable() { g_touch_ok_enabled = false; }
bool pending::touch_ok_enabled() { return g_touch_ok_enabled; }

PENDING_TASK_ENTRY(TouchKey_Task)
PENDING_TASK_ENTRY(watch_card_Task)
PENDING_TASK_ENTRY(LCDC_Task)
