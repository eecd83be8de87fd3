// STAND-IN, replaced by the board-driver work (two-wire buses and first driver initialisation,
// LCD panel). Delete drivers.h and drivers.cpp when those drivers exist.

#pragma once

// GPIO, the I2C bus at 400 kHz, the audio manager, the board semaphores and the DSP locks.
void basic_drv_init();

class CLCD {
 public:
  static void CreateSemaCLCD();  // the LCD lock
};
