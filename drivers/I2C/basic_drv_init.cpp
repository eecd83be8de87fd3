// The order matters: the codec is configured over the bus before the board semaphores exist,
// which is why its driver writes without SM_I2C until bSemaInited is set.

#include "drivers/I2C/basic_drv_init.h"

#include "drivers/GIO/gio.h"
#include "drivers/I2C/i2c.h"
#include "base/semaphore.h"
#include "drivers/audio/audio_manager.h"

int basic_drv_init() {
  DM320_GIO_Init();
  DM320_I2C_Init(eDM320_I2C_SPEED_400KHZ);
  TheAudioManager.Init();
  return Semaphore_Init();
}
