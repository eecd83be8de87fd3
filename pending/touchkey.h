// STAND-IN for the touch-key task's light-guide state (drivers/TouchKey). The touch-key work
// replaces this header and touchkey.cpp. Until then nothing switches the lights, so they read
// as the stand-in's value, which tests set.

#pragma once

#include "base/types.h"

// 1 while the touch pad's light guides are on.
UINT8 isTouchkeyLedOn();

namespace pending {
UINT8& touchkey_leds();  // what isTouchkeyLedOn answers
}  // namespace pending
