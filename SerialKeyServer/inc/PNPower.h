// The shell's power node: clock dividers and module enables, the full-power mode, the serial
// sleep and backlight exception, an immediate sleep request, and the battery reports of the
// modem side injected through the event agent.

#pragma once

#include "SerialKeyServer/inc/SerialParser.h"

class CPNPower : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;

  void MENU_run(const std::u16string& sel);
  void Change_MOD(const std::u16string& n, const std::u16string& value);
  void Change_DIV(const std::u16string& n, const std::u16string& field,
                  const std::u16string& value);
  int Search_MOD_ID(const std::u16string&) { return -1; }
  int Search_MODSRC_ID(const std::u16string&) { return -1; }
};
