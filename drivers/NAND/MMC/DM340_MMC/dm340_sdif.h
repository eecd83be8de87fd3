// The DM340's SD/MMC host controller, driven by polling: clock set-up, one command and its
// response at a time, the buffer-ready and transfer-end waits, the 512-byte multi-block
// transfers and the copy loops through the 16-bit data port.
//
// This layer knows nothing of card states or of which card is meant: the card protocol and
// the sharing of the bus (mmc.h) select a card and tell the transfers which one through
// current_card. Nothing here takes a lock; every caller holds the file system's lock around
// a selection and the transfers that follow it.

#pragma once

#include "base/types.h"
#include "SysUtil/clock_gates.h"
#include "base/dm340_regs.h"
#include "platform/dm340/bus.h"

// ---- Registers ----

#define SDIF_SD_CMD REG16(SDIF_BASE + 0x00)
#define SDIF_SD_PORTSEL REG16(SDIF_BASE + 0x02)
#define SDIF_SD_ARG0 REG16(SDIF_BASE + 0x04)
#define SDIF_SD_ARG1 REG16(SDIF_BASE + 0x06)
#define SDIF_SD_STOP REG16(SDIF_BASE + 0x08)
#define SDIF_SD_SECCNT REG16(SDIF_BASE + 0x0A)
#define SDIF_SD_RSP0 REG16(SDIF_BASE + 0x0C)
#define SDIF_SD_RSP1 REG16(SDIF_BASE + 0x0E)
#define SDIF_SD_RSP2 REG16(SDIF_BASE + 0x10)
#define SDIF_SD_RSP3 REG16(SDIF_BASE + 0x12)
#define SDIF_SD_RSP4 REG16(SDIF_BASE + 0x14)
#define SDIF_SD_RSP5 REG16(SDIF_BASE + 0x16)
#define SDIF_SD_RSP6 REG16(SDIF_BASE + 0x18)
#define SDIF_SD_RSP7 REG16(SDIF_BASE + 0x1A)
#define SDIF_SD_INFO1 REG16(SDIF_BASE + 0x1C)
#define SDIF_SD_INFO2 REG16(SDIF_BASE + 0x1E)
#define SDIF_SD_INFO1_MASK REG16(SDIF_BASE + 0x20)
#define SDIF_SD_INFO2_MASK REG16(SDIF_BASE + 0x22)
#define SDIF_SD_CLK_CTRL REG16(SDIF_BASE + 0x24)
#define SDIF_SD_SIZE REG16(SDIF_BASE + 0x26)
#define SDIF_SD_OPTION REG16(SDIF_BASE + 0x28)
#define SDIF_SD_ERR_STS1 REG16(SDIF_BASE + 0x2C)
#define SDIF_SD_ERR_STS2 REG16(SDIF_BASE + 0x2E)
#define SDIF_SD_BUF0_ADDR (SDIF_BASE + 0x30)
#define SDIF_SD_BUF0 REG16(SDIF_SD_BUF0_ADDR)
#define SDIF_SOFT_RST REG16(SDIF_BASE + 0xE0)

#define INFO1_RSP_END 0x0001
#define INFO1_RW_ACCS_END 0x0004
#define INFO1_CARD_REMOVED 0x0008
#define INFO1_CARD_INSERTED 0x0010
#define INFO1_CARD_DETECT 0x0020
#define INFO1_WP_PIN_STS 0x0080

#define INFO2_CMD_ERR 0x0001
#define INFO2_CRC_ERR 0x0002
#define INFO2_END_ERR 0x0004
#define INFO2_TOUT_ERR 0x0008
#define INFO2_ILLEGAL_WR_ACCS_BUF 0x0010
#define INFO2_ILLEGAL_RD_ACCS_BUF 0x0020
#define INFO2_RSP_TOUT 0x0040
#define INFO2_DAT0_PIN_STS 0x0080
#define INFO2_BRE 0x0100
#define INFO2_BWE 0x0200
#define INFO2_CBSY 0x4000
#define INFO2_ILLEGAL_ACCS_ERR 0x8000

#define SCKEN 0x0100
#define TOP27_TOP24 0x00F0
#define WIDTH 0x8000

#define SD_EXCMD_NO_RSP 0x0300
#define SD_EXCMD_R1 0x0400
#define SD_EXCMD_R1b 0x0500
#define SD_EXCMD_R2 0x0600
#define SD_EXCMD_R3 0x0700

#define INT_SDIF 18
#define SDIF_BLOCK_SIZE 512

// ---- Driver state (diagnosis only, except where noted) ----

extern volatile UINT16 sdif_int_flag;  // raised by int_sdif_handler, cleared by every wait
extern UINT16 info1_sts, info2_sts;     // INFO1/INFO2 when an awaited condition came
extern UINT16 err_sts1, err_sts2;       // the error registers when an error was seen
extern UINT16 rsp0_sts, rsp1_sts;       // the last response's first two registers

// ---- Clock, reset and status ----

INT32 sdif_sd_clock_config(UINT32 divisor);  // 0, or -1 for a divisor not in the table
void sdif_clock_enable();
void sdif_clock_disable();
void sdif_soft_reset();
void sdif_status_clear();  // precedes every command
void sdif_info1_status_clear(UINT16 bits);
void sdif_info2_status_clear(UINT16 bits);
void sdif_sd_info1_int_enable(UINT16 bits);
void sdif_sd_info2_int_enable(UINT16 bits);
void sdif_sd_info1_int_disalbe(UINT16 bits);
void sdif_sd_info2_int_disalbe(UINT16 bits);
INT32 sdif_err_status();  // 0, or -1 with err_sts1/err_sts2 filled
void sdif_transfer_size(UINT16 bytes);
void sdif_sd_seccnt_enable();
INT32 sdif_sd_seccnt(UINT32 count);  // -1 above 65536; 65536 is written as 0

// ---- Waits ----
// Each returns 0 when the awaited bit came without an error and -1 otherwise. A wait gives
// up after SDIF_WAIT_TICKS of the kernel clock (or SDIF_WAIT_TURNS polls when the clock does
// not run, as on the panic path), soft-resets the controller so that its abandoned phase
// cannot block the next command, and returns -1: a card that vanishes mid-transfer must not
// hold the bus, and the file system's lock with it, for ever.

#define SDIF_WAIT_TICKS 1000u
#define SDIF_WAIT_TURNS 4000000u

INT32 sdif_sd_info1_int_wait(UINT16 bits);
INT32 sdif_sd_info2_int_wait(UINT16 bits);

// ---- Commands ----
// Each writes the argument and the command word and waits for the response: 0 or -1. The
// response stays in SDIF_SD_RSP0..7 for the caller. Application commands send CMD55 first.

void sd_cmd_0();
INT32 sd_cmd_1(UINT32 ocr);
INT32 sd_cmd_2();
INT32 sd_cmd_3(UINT32 card, UINT16 rca);  // card 2 publishes its address into sdif_rca.sd_rca
INT32 sd_cmd_4(UINT16 dsr);
INT32 sd_cmd_6(UINT32 arg);
INT32 sd_cmd_7(UINT16 rca);
INT32 sd_cmd_9(UINT16 rca);
INT32 sd_cmd_10(UINT16 rca);
INT32 sd_cmd_12();
INT32 sd_cmd_13(UINT16 rca);
INT32 sd_cmd_15(UINT16 rca);
INT32 sd_cmd_16(UINT32 len);
INT32 sd_cmd_17(UINT32 addr);
INT32 sd_cmd_18(UINT32 addr);
INT32 sd_cmd_23(UINT16 count);
INT32 sd_cmd_24(UINT32 addr);
INT32 sd_cmd_25(UINT32 addr);
INT32 sd_cmd_27();
INT32 sd_cmd_28(UINT32 addr);
INT32 sd_cmd_29(UINT32 addr);
INT32 sd_cmd_30(UINT32 addr);
INT32 sd_cmd_32(UINT32 addr);
INT32 sd_cmd_33(UINT32 addr);
INT32 sd_cmd_38();
INT32 sd_cmd_42();
INT32 sd_cmd_55(UINT16 rca);
INT32 sd_cmd_56(UINT32 flag);
INT32 sd_acmd_6(UINT16 rca, UINT32 width);
INT32 sd_acmd_13(UINT16 rca);
INT32 sd_acmd_22(UINT16 rca);
INT32 sd_acmd_23(UINT16 rca, UINT32 count);
INT32 sd_acmd_41(UINT16 rca, UINT32 ocr);
INT32 sd_acmd_42(UINT16 rca, UINT32 flag);
INT32 sd_acmd_51(UINT16 rca);

// ---- Transfers ----
// count 512-byte blocks between memory and the selected card at a byte address. 0, or the
// code of the step that failed: read 3 no card selected, 4 sector count, 5/7 status check of
// card 1/2, 6/77 re-selection of card 1/2, 8 command, 9 buffer wait, 10 transfer end, 11 stop;
// write -1 no card selected, 3 sector count, 4/6 status check of card 1/2, 5/77 re-selection,
// 7 command, 8 buffer wait, 9 transfer end, 10 stop.

INT32 sdif_sd_multiple_read(UINT32 card_address, UINT8* memory, UINT32 count);
INT32 sdif_sd_multiple_write(const UINT8* memory, UINT32 card_address, UINT32 count);

// Copies through the data port, two bytes per access, lower half of each word first. Any
// even length; a buffer that is not word-aligned is moved a byte at a time.
void _buf2mem(UINT8* memory, UINT32 port, UINT32 bytes);
void _mem2buf(UINT32 port, const UINT8* memory, UINT32 bytes);

// The low-level interrupt routine of INT_SDIF; only raises sdif_int_flag.
void int_sdif_handler(INT vector);
