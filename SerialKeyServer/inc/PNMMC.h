// The shell's memory-card node: single card commands (CMD0, 2, 3, 7, 10), the card interface's
// MMC and SD initialisation, and its status registers.

#pragma once

#include "SerialKeyServer/inc/SerialParser.h"

class CPNMMC : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;

  void SendCMD0();
  void SendCMD1();
  void SendCMD2();
  void SendCMD3(int card_type, UINT16 rca);
  void SendCMD7(UINT16 rca);
  void SendCMD10(UINT16 rca);
  void ReadInfo();
  void SD_INIT();
  void MMC_INIT();
};
