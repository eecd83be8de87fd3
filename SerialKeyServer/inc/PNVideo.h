// The shell's video node: the camcorder's recording calls, movie play control and the four
// windows of the on-screen display, one call per command. It keeps no state.

#pragma once

#include "SerialKeyServer/inc/SerialParser.h"

class CPNVideo : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;
};
