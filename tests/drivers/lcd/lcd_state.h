// The LCD driver's state lives as long as the test program: each case that drives the panel
// gives it back as loaded, for the next case (which may boot the whole firmware).

#pragma once

#include <cstring>

#include "drivers/lcd/lcd.h"

namespace display_test {

// As loaded: the panel running as the boot loader leaves it, the backlight dark, no lock made.
inline void ResetLcdState() {
  CLCD::LcdModuleOn = TRUE;
  CLCD::IsTVOut = FALSE;
  CLCD::bri = 6;
  CLCD::dmb_bri = 6;
  CLCD::Is_bri_off = true;
  CLCD::SEL1_VENC = 0;
  CLCD::saveForLCDStandby = {};
  std::memset(&CLCD::SemaCLCD, 0, sizeof CLCD::SemaCLCD);
}

}  // namespace display_test
