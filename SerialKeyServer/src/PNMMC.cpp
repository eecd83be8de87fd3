// The memory-card node. Only the first word is tested; the commands with arguments are not run
// from a line that lacks them.

#include "SerialKeyServer/inc/PNMMC.h"

#include <cstdlib>

#include "drivers/NAND/MMC/DM340_MMC/dm340_sdif.h"
#include "drivers/NAND/MMC/mmc.h"

namespace {

// The word as atoi reads it: decimal, no "0x" form, no number reads as 0.
int Atoi(const std::u16string& word) {
  std::string text = NarrowWord(word);
  if (text.size() > 255) text.resize(255);
  return std::atoi(text.c_str());
}

UINT16 Rca(const std::u16string& word) { return static_cast<UINT16>(Atoi(word)); }

}  // namespace

void CPNMMC::Parser(wstrvector words) {
  if (words.empty()) return;
  const std::u16string& w = words[0];
  if (w == u"cmd0") {
    SendCMD0();
  } else if (w == u"cmd1") {
    SendCMD1();
  } else if (w == u"cmd2") {
    SendCMD2();
  } else if (w == u"cmd3") {
    if (words.size() >= 3) SendCMD3(Atoi(words[1]), Rca(words[2]));
  } else if (w == u"cmd7") {
    if (words.size() >= 2) SendCMD7(Rca(words[1]));
  } else if (w == u"cmd10") {
    if (words.size() >= 2) SendCMD10(Rca(words[1]));
  } else if (w == u"mmcinfo") {
    ReadInfo();
  } else if (w == u"sdinit") {
    SD_INIT();
  } else if (w == u"mmcinit") {
    MMC_INIT();
  }
}

void CPNMMC::SendCMD0() {
  sd_cmd_0();
  SHELL_PRINT("CMD0 is sended \r\n");
}

void CPNMMC::SendCMD1() {}

void CPNMMC::SendCMD2() {
  const INT32 result = sd_cmd_2();
  if (result == 0) {
    SHELL_PRINT("CMD2 is sended \r\n");
  } else {
    SHELL_PRINT("[Error] SendCMD2  : %d \r\n", static_cast<int>(result));
  }
}

void CPNMMC::SendCMD3(int card_type, UINT16 rca) {
  SHELL_PRINT("card type:%d, rca :%d \r\n", card_type, rca);
  const INT32 result = sd_cmd_3(static_cast<UINT32>(card_type), rca);
  if (result != 0) SHELL_PRINT("[Error] SendCMD3  : %d \r\n", static_cast<int>(result));
}

void CPNMMC::SendCMD7(UINT16 rca) {
  SHELL_PRINT("rca :%d \r\n", rca);
  const INT32 result = sd_cmd_7(rca);
  if (result != 0) SHELL_PRINT("[Error] SendCMD7  : %d \r\n", static_cast<int>(result));
}

void CPNMMC::SendCMD10(UINT16 rca) {
  SHELL_PRINT("rca :%d \r\n", rca);
  const INT32 result = sd_cmd_10(rca);
  if (result != 0) SHELL_PRINT("[Error] SendCMD10  : %d \r\n", static_cast<int>(result));
  // The long response: bits 135..8 in RSP7 (highest) down to RSP0.
  for (int i = 0; i < 8; ++i) {
    if (DBG_ON(KSERIAL)) {
      const UINT16 value = REG16(SDIF_BASE + 0x1A - 2 * i);
      sprintln("\r\n CID [%03d..%03d] = 0x%04X", 135 - 16 * i, 120 - 16 * i, value);
    }
  }
}

void CPNMMC::ReadInfo() {
  const UINT16 info1 = SDIF_SD_INFO1;
  const UINT16 info2 = SDIF_SD_INFO2;
  const UINT16 sts1 = SDIF_SD_ERR_STS1;
  const UINT16 sts2 = SDIF_SD_ERR_STS2;
  SHELL_PRINT("info1 : 0x%x \r\n", info1);
  SHELL_PRINT("info2 : 0x%x \r\n", info2);
  SHELL_PRINT("sts1 :  0x%x \r\n", sts1);
  SHELL_PRINT("sts2 :  0x%x \r\n", sts2);
}

void CPNMMC::SD_INIT() {
  SHELL_PRINT("start\r\n");
  SDIF_Init();
  SHELL_PRINT("End\r\n");
}

void CPNMMC::MMC_INIT() {
  SHELL_PRINT("start\r\n");
  MMCIF_Init();
  SHELL_PRINT("End\r\n");
}

void CPNMMC::PrintCmd() {
  static const char* const kHelp[] = {"\t[========== MMC Node ==========]\r\n",
                                      "\t cmd0 \r\n",
                                      "\t cmd1 \r\n",
                                      "\t cmd2 \r\n",
                                      "\t cmd3 card_type rca \r\n",
                                      "\t cmd7 rca \r\n",
                                      "\t cmd10 rca \r\n"};
  for (const char* line : kHelp) SHELL_PRINT("%s", line);
}
