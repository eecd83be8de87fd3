// The application interface's battery question and backlight level, which read the status
// words the manager keeps from the modem side's reports.

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Common/inc/app_interface.h"
#include "base/key.h"
#include "base/superpage.h"
#include "drivers/lcd/lcd.h"
#include "drivers/lcd/lcdc_task.h"

namespace {
bool BatteryLevelKnown() {
  return gBatteryLevel > 0 || (gExtBattConnStatus != 0 && gExtBatteryLevel > 0);
}
}  // namespace

BOOL CAppInterface::IsLowBattery() { return gTAConnStatus != 1 && !BatteryLevelKnown(); }

void CAppInterface::SetLCDBrightness(int aValue, bool) {
  mLCDBrightness = aValue < 1 ? mLCDBrightness : aValue;
  if (mLCDBrightness < 1) return;
  UINT32 active = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &active, sizeof active);
  const bool drive =
      active == 1 && BatteryLevelKnown() && TheSuperPage.TVout == 0 && Is_lcd_stats() != LCD_OFF;
  CLCD::SetBrightness(mLCDBrightness, !drive);
}
