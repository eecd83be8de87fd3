// The shell's key node: "click KEY" and "sweep STRIP-DIRECTION" store one touch-key event in
// the GUI event queue, as the touch-key driver would, so the focused window handles it like
// real input.

#pragma once

#include "SerialKeyServer/inc/SerialParser.h"

class CPNKey : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;
};
