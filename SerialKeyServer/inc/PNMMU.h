// The shell's memory-protection node: first-level table dumps, page permission and cache-bit
// changes, and read-and-execute regions with their own second-level tables.

#pragma once

#include "SerialKeyServer/inc/SerialParser.h"

class CPNMMU : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;
};
