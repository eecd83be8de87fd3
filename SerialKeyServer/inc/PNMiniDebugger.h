// The shell's debugger node: "list ADDR SIZE" prints memory as code, one disassembled word a
// line.

#pragma once

#include "SerialKeyServer/inc/SerialParser.h"

class CPNMiniDebugger : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;

  void OnList(UINT32 address, UINT32 size);
};
