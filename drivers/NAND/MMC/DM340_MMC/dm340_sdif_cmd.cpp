// One function per card command. Each writes its argument, then the command word (which starts
// the command) and waits for the end of the response; the answer stays in the response
// registers for the caller. The controller picks the response kind by the index, except for
// the two multi-block transfers, whose data phase it must be told about.

#include "drivers/NAND/MMC/DM340_MMC/dm340_sdif.h"

#include "drivers/NAND/MMC/mmc.h"

namespace {

constexpr UINT16 kAppCmd = 0x40;
constexpr UINT16 kMultiRead = 0x7C12;   // 18, R1, data, read, multi-block, sector count
constexpr UINT16 kMultiWrite = 0x6C19;  // 25, R1, data, write, multi-block, sector count

INT32 issue(UINT16 word, UINT16 arg0, UINT16 arg1) {
  SDIF_SD_ARG0 = arg0;
  SDIF_SD_ARG1 = arg1;
  SDIF_SD_CMD = word;
  const INT32 r = sdif_sd_info1_int_wait(INFO1_RSP_END);
  rsp0_sts = SDIF_SD_RSP0;
  rsp1_sts = SDIF_SD_RSP1;
  return r;
}

INT32 issue32(UINT16 word, UINT32 arg) {
  return issue(word, static_cast<UINT16>(arg), static_cast<UINT16>(arg >> 16));
}

INT32 issue_rca(UINT16 word, UINT16 rca) { return issue(word, 0, rca); }

INT32 issue_app(UINT16 rca, UINT16 index, UINT16 arg0, UINT16 arg1) {
  if (sd_cmd_55(rca) != 0) return -1;
  return issue(kAppCmd | index, arg0, arg1);
}

}  // namespace

// Go idle has no response to wait for; the controller ends it by itself.
void sd_cmd_0() {
  SDIF_SD_ARG0 = 0;
  SDIF_SD_ARG1 = 0;
  SDIF_SD_CMD = 0;
}

INT32 sd_cmd_1(UINT32 ocr) { return issue32(1, ocr); }
INT32 sd_cmd_2() { return issue(2, 0, 0); }

// The flash is given its address; the SD card answers with one of its own choosing, and 0 or
// the flash's address would put two cards on one address.
INT32 sd_cmd_3(UINT32 card, UINT16 rca) {
  if (card == 1) return issue_rca(3, rca);
  if (issue(3, 0, 0) != 0) return -1;
  sdif_rca.sd_rca = SDIF_SD_RSP1;
  return (sdif_rca.sd_rca == 0 || sdif_rca.sd_rca == HOST_RCA) ? -1 : 0;
}

INT32 sd_cmd_4(UINT16 dsr) { return issue_rca(4, dsr); }
INT32 sd_cmd_6(UINT32 arg) { return issue32(6, arg); }
INT32 sd_cmd_7(UINT16 rca) { return issue_rca(7, rca); }
INT32 sd_cmd_9(UINT16 rca) { return issue_rca(9, rca); }
INT32 sd_cmd_10(UINT16 rca) { return issue_rca(10, rca); }
INT32 sd_cmd_12() { return issue(12, 0, 0); }
INT32 sd_cmd_13(UINT16 rca) { return issue_rca(13, rca); }
INT32 sd_cmd_15(UINT16 rca) { return issue_rca(15, rca); }
INT32 sd_cmd_16(UINT32 len) { return issue32(16, len); }
INT32 sd_cmd_17(UINT32 addr) { return issue32(17, addr); }
INT32 sd_cmd_18(UINT32 addr) { return issue32(kMultiRead, addr); }
INT32 sd_cmd_23(UINT16 count) { return issue(23, count, 0); }
INT32 sd_cmd_24(UINT32 addr) { return issue32(24, addr); }
INT32 sd_cmd_25(UINT32 addr) { return issue32(kMultiWrite, addr); }
INT32 sd_cmd_27() { return issue(27, 0, 0); }
INT32 sd_cmd_28(UINT32 addr) { return issue32(28, addr); }
INT32 sd_cmd_29(UINT32 addr) { return issue32(29, addr); }
INT32 sd_cmd_30(UINT32 addr) { return issue32(30, addr); }
INT32 sd_cmd_32(UINT32 addr) { return issue32(32, addr); }
INT32 sd_cmd_33(UINT32 addr) { return issue32(33, addr); }
INT32 sd_cmd_38() { return issue(38, 0, 0); }
INT32 sd_cmd_42() { return issue(42, 0, 0); }
INT32 sd_cmd_55(UINT16 rca) { return issue_rca(55, rca); }
INT32 sd_cmd_56(UINT32 flag) { return issue(56, static_cast<UINT16>(flag & 1), 0); }

INT32 sd_acmd_6(UINT16 rca, UINT32 width) {
  return issue_app(rca, 6, static_cast<UINT16>(width & 3), 0);
}
INT32 sd_acmd_13(UINT16 rca) { return issue_app(rca, 13, 0, 0); }
INT32 sd_acmd_22(UINT16 rca) { return issue_app(rca, 22, 0, 0); }
INT32 sd_acmd_23(UINT16 rca, UINT32 count) {
  return issue_app(rca, 23, static_cast<UINT16>(count), static_cast<UINT16>((count >> 16) & 0x7F));
}
INT32 sd_acmd_41(UINT16 rca, UINT32 ocr) {
  return issue_app(rca, 41, static_cast<UINT16>(ocr), static_cast<UINT16>(ocr >> 16));
}
INT32 sd_acmd_42(UINT16 rca, UINT32 flag) {
  return issue_app(rca, 42, static_cast<UINT16>(flag & 1), 0);
}
INT32 sd_acmd_51(UINT16 rca) { return issue_app(rca, 51, 0, 0); }
