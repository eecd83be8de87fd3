// Stand-in: the light guides' state without the touch-key task. Replaced by the touch-key task
// (drivers/TouchKey).

#include "pending/touchkey.h"

namespace pending {
UINT8& touchkey_leds() {
  static UINT8 on = 0;
  return on;
}
}  // namespace pending

UINT8 isTouchkeyLedOn() { return pending::touchkey_leds(); }
