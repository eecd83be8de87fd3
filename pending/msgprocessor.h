// STAND-IN, replaced by the system message processor work. Delete msgprocessor.h and
// msgprocessor.cpp when it merges.
//
// The system's own handling of the modem side's common events, run by the subscription agent
// before subscribers get the message. The stand-in does only what the phone needs today: the
// lock-key report that hands this processor the display and the keys (it lights the panel),
// and the TV cable, with the application manager's part of it.

#pragma once

#include "base/types.h"

class MsgProcessor {
 public:
  static MsgProcessor* Instance();
  void handleEvent(UINT32 main, UINT8 sub, const UINT8* payload, UINT32 size);
};
