// The shell's event-dispatcher node: calls, messages, alarms, touch keys, the external
// battery, the hall sensor, the TV cable and an application-exit request, published through
// the event agent so that every subscriber receives them as if the modem side had sent them.

#pragma once

#include "SerialKeyServer/inc/SerialParser.h"

class CPNEventDispatcher : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;

  // The low 8 bits of each 16-bit character of `source`, `length` of them.
  static void charConverter(UINT8* destination, const UINT8* source, int length);
};
