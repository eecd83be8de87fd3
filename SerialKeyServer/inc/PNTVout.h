// The shell's TV-out node: TV output on and off, its standard and video window, the portrait
// flag, a nudge to the LCD controller and a 16-bit register read.

#pragma once

#include "SerialKeyServer/inc/SerialParser.h"

class CPNTVout : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;

  void GetRegister(const std::u16string& word);
};
