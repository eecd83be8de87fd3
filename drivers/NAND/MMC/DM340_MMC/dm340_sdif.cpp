// The SD host controller: clock, status, waits, the two multi-block transfers and the copy
// loops through the data port.

#include "drivers/NAND/MMC/DM340_MMC/dm340_sdif.h"

#include <cstring>

#include "drivers/NAND/MMC/mmc.h"
#include "platform/dm340/bus_run.h"
#include "platform/nucleus/nucleus.h"

volatile UINT16 sdif_int_flag = 0;
UINT16 info1_sts = 0, info2_sts = 0;
UINT16 err_sts1 = 0, err_sts2 = 0;
UINT16 rsp0_sts = 0, rsp1_sts = 0;

namespace {

// Divisor of the card clock and the code that selects it.
struct Divider {
  UINT32 divisor;
  UINT16 code;
};
constexpr Divider kDividers[] = {{2, 0},   {4, 1},   {8, 2},    {16, 4},   {32, 8},
                                 {64, 16}, {128, 32}, {256, 64}, {512, 128}};

// ERR_STS1 reads 0x2000 when all is well: the write CRC status field holds the positive
// token 010 between writes.
constexpr UINT16 kErrSts1Idle = 0x2000;

constexpr UINT16 kInfo1Transfer = INFO1_RSP_END | INFO1_RW_ACCS_END | INFO1_CARD_REMOVED |
                                  INFO1_CARD_INSERTED;
constexpr UINT16 kInfo2ReadErrors = 0x817F;   // every error bit, BRE and illegal access
constexpr UINT16 kInfo2WriteSetup = 0x807F;
constexpr UINT16 kInfo2WriteErrors = 0x827F;  // the same with BWE
constexpr UINT16 kSecCntEnable = 0x0100;
constexpr UINT16 kCardTransferState = 0x0900;

// A polling wait's limit: the kernel clock, or the number of turns when the clock stands still
// (interrupts masked on the panic path). The clock is read every 256 turns only: reading it
// costs a kernel call.
class WaitLimit {
 public:
  WaitLimit() : start_(NU_Retrieve_Clock()) {}
  bool reached() {
    if (++turns_ >= SDIF_WAIT_TURNS) return true;
    if ((turns_ & 0xFF) != 0) return false;
    return NU_Retrieve_Clock() - start_ >= SDIF_WAIT_TICKS;
  }
  // After a turn of `reads` status reads that found nothing: the turns up to the next one that
  // reads the clock go by at once where the port can tell that they would find the same.
  void idle(UINT32 reads) { turns_ += dm340::bus_idle_turns(reads, 0xFF - (turns_ & 0xFF)); }

 private:
  UNSIGNED start_;
  UINT32 turns_ = 0;
};

// A buffer that lies in the paged memory window is brought into RAM before the transfer sets
// the controller up: its page-in moves pages over this same controller, which it must not do
// halfway through a transfer. The caller holds the file system's lock, as every page-in does,
// so no other task can throw the pages out again before the transfer ends. A count the
// controller cannot take is refused below without touching the buffer.
constexpr UINT32 kPage = 4096;
constexpr UINT32 kMostSectors = 65536;
void bring_in(const UINT8* memory, UINT32 count) {
  if (count > kMostSectors) return;
  const UINT32 first = PTR_TO_U32(memory);
  const UINT64 end = UINT64{first} + UINT64{count} * SDIF_BLOCK_SIZE;
  for (UINT64 page = first & ~(kPage - 1); page < end; page += kPage) {
    const UINT32 at = page < first ? first : static_cast<UINT32>(page);
    (void)*U32_TO_PTR(const volatile UINT8*, at);
  }
}

// A wait that gave up: the controller may still be in the middle of the phase the card
// abandoned and would refuse every further command, so it is reset, keeping the clock and
// the bus options the card layer chose.
INT32 give_up() {
  err_sts1 = SDIF_SD_ERR_STS1;
  err_sts2 = SDIF_SD_ERR_STS2;
  const UINT16 clock = SDIF_SD_CLK_CTRL;
  const UINT16 option = SDIF_SD_OPTION;
  sdif_soft_reset();
  SDIF_SD_OPTION = option;
  SDIF_SD_CLK_CTRL = clock;
  sdif_int_flag = 0;
  return -1;
}

UINT16 selected_rca() { return current_card == 1 ? sdif_rca.mmc_rca : sdif_rca.sd_rca; }

// The selected card must be ready for data in the transfer state. A card a failed transfer
// left sending or receiving is stopped and taken through standby back to transfer.
INT32 reselect(UINT32 card) {
  sdif_status_clear();
  sd_cmd_12();
  if (card_select(card, 1) != 0) return -1;
  return card_select(card, 0) == 0 ? 0 : -1;
}

}  // namespace

// ---- Clock, reset and status ----

INT32 sdif_sd_clock_config(UINT32 divisor) {
  for (const Divider& d : kDividers) {
    if (d.divisor != divisor) continue;
    SDIF_SD_CLK_CTRL = d.code;  // the card clock stops while the divider changes
    sdif_clock_enable();
    return 0;
  }
  return -1;
}

void sdif_clock_enable() { SDIF_SD_CLK_CTRL |= SCKEN; }
void sdif_clock_disable() { SDIF_SD_CLK_CTRL &= static_cast<UINT16>(~SCKEN); }

void sdif_soft_reset() {
  SDIF_SOFT_RST = 0;
  SDIF_SOFT_RST = 3;
}

void sdif_status_clear() {
  SDIF_SD_INFO1 = 0;
  SDIF_SD_INFO2 = 0;
  SDIF_SD_ERR_STS1 = 0;
  SDIF_SD_ERR_STS2 = 0;
}

void sdif_info1_status_clear(UINT16 bits) { SDIF_SD_INFO1 &= static_cast<UINT16>(~bits); }
void sdif_info2_status_clear(UINT16 bits) { SDIF_SD_INFO2 &= static_cast<UINT16>(~bits); }
void sdif_sd_info1_int_enable(UINT16 bits) { SDIF_SD_INFO1_MASK &= static_cast<UINT16>(~bits); }
void sdif_sd_info2_int_enable(UINT16 bits) { SDIF_SD_INFO2_MASK &= static_cast<UINT16>(~bits); }
void sdif_sd_info1_int_disalbe(UINT16 bits) { SDIF_SD_INFO1_MASK |= bits; }
void sdif_sd_info2_int_disalbe(UINT16 bits) { SDIF_SD_INFO2_MASK |= bits; }

INT32 sdif_err_status() {
  const UINT16 e1 = SDIF_SD_ERR_STS1;
  const UINT16 e2 = SDIF_SD_ERR_STS2;
  if (e1 == kErrSts1Idle && e2 == 0) return 0;
  err_sts1 = e1;
  err_sts2 = e2;
  return -1;
}

void sdif_transfer_size(UINT16 bytes) { SDIF_SD_SIZE = bytes; }

void sdif_sd_seccnt_enable() { SDIF_SD_STOP |= kSecCntEnable; }

INT32 sdif_sd_seccnt(UINT32 count) {
  if (count > kMostSectors) return -1;
  SDIF_SD_SECCNT = static_cast<UINT16>(count == kMostSectors ? 0 : count);
  return 0;
}

// ---- Waits ----

// The error registers are looked at only once the awaited bit has come: a command's errors
// arrive together with its response end.
INT32 sdif_sd_info1_int_wait(UINT16 bits) {
  WaitLimit limit;
  while (!(SDIF_SD_INFO1 & bits)) {
    if (limit.reached()) return give_up();
    limit.idle(1);
  }
  sdif_int_flag = 0;
  if (sdif_err_status() != 0) return -1;
  info1_sts = SDIF_SD_INFO1;
  info2_sts = SDIF_SD_INFO2;
  sdif_info1_status_clear(bits);
  return 0;
}

// A data error ends the wait for a buffer at once.
INT32 sdif_sd_info2_int_wait(UINT16 bits) {
  WaitLimit limit;
  while (!(SDIF_SD_INFO2 & bits)) {
    if (sdif_err_status() != 0) {
      sdif_int_flag = 0;
      return -1;
    }
    if (limit.reached()) return give_up();
    limit.idle(3);  // INFO2 and the two error registers
  }
  sdif_int_flag = 0;
  info1_sts = SDIF_SD_INFO1;
  info2_sts = SDIF_SD_INFO2;
  sdif_info2_status_clear(bits);
  return sdif_err_status() != 0 ? -1 : 0;
}

// ---- Transfers ----

INT32 sdif_sd_multiple_read(UINT32 card_address, UINT8* memory, UINT32 count) {
  const UINT32 card = current_card;
  if (card == 0) return 3;
  bring_in(memory, count);

  sdif_status_clear();
  sdif_clock_enable();
  sdif_transfer_size(SDIF_BLOCK_SIZE);
  sdif_sd_info1_int_enable(kInfo1Transfer);
  sdif_sd_info2_int_enable(kInfo2ReadErrors);
  sdif_sd_seccnt_enable();
  if (sdif_sd_seccnt(count) == -1) return 4;

  sdif_status_clear();
  if (sd_cmd_13(selected_rca()) != 0) return card == 1 ? 5 : 7;
  if (SDIF_SD_RSP0 != kCardTransferState && reselect(card) != 0) return card == 1 ? 6 : 77;

  sdif_status_clear();
  if (sd_cmd_18(card_address) != 0) return 8;

  for (UINT32 block = 0; block < count; ++block) {
    if (sdif_sd_info2_int_wait(INFO2_BRE) != 0) return 9;
    _buf2mem(memory, SDIF_SD_BUF0_ADDR, SDIF_BLOCK_SIZE);
    memory += SDIF_BLOCK_SIZE;
  }
  if (sdif_sd_info1_int_wait(INFO1_RW_ACCS_END) != 0) return 10;
  NU_Sleep(1);
  sdif_status_clear();
  if (sd_cmd_12() != 0) return 11;
  return 0;
}

INT32 sdif_sd_multiple_write(const UINT8* memory, UINT32 card_address, UINT32 count) {
  const UINT32 card = current_card;
  if (card == 0) return -1;
  bring_in(memory, count);

  sdif_status_clear();
  sdif_clock_enable();
  sdif_transfer_size(SDIF_BLOCK_SIZE);
  sdif_sd_info1_int_enable(kInfo1Transfer);
  sdif_sd_info2_int_enable(kInfo2WriteSetup);
  sdif_sd_seccnt_enable();
  if (sdif_sd_seccnt(count) == -1) return 3;

  sdif_status_clear();
  if (sd_cmd_13(selected_rca()) != 0) return card == 1 ? 4 : 6;
  if (SDIF_SD_RSP0 != kCardTransferState && reselect(card) != 0) return card == 1 ? 5 : 77;

  sdif_status_clear();
  if (sd_cmd_25(card_address) != 0) return 7;
  sdif_sd_info2_int_enable(kInfo2WriteErrors);

  for (UINT32 block = 0; block < count; ++block) {
    if (sdif_sd_info2_int_wait(INFO2_BWE) != 0) return 8;
    _mem2buf(SDIF_SD_BUF0_ADDR, memory, SDIF_BLOCK_SIZE);
    memory += SDIF_BLOCK_SIZE;
  }
  if (sdif_sd_info1_int_wait(INFO1_RW_ACCS_END) != 0) return 9;
  NU_Sleep(1);
  sdif_status_clear();
  if (sd_cmd_12() != 0) return 10;
  return 0;
}

// ---- Copy loops ----

// A buffer that allows word accesses takes the port's halfwords in one run of reads, in
// order (the bus serves them at once); a buffer at an odd place still gets its bytes in
// order, one at a time.
void _buf2mem(UINT8* memory, UINT32 port, UINT32 bytes) {
  if ((PTR_TO_U32(memory) & 3) == 0 && bytes % 32 == 0) {
    dm340::bus_read16_run(port, reinterpret_cast<UINT16*>(memory), bytes / 2);
    return;
  }
  const dm340::Reg16 data(port);
  for (UINT32 i = 0; i + 1 < bytes; i += 2) {
    const UINT16 v = data;
    memory[i] = static_cast<UINT8>(v);
    memory[i + 1] = static_cast<UINT8>(v >> 8);
  }
}

void _mem2buf(UINT32 port, const UINT8* memory, UINT32 bytes) {
  if ((PTR_TO_U32(memory) & 3) == 0 && bytes % 32 == 0) {
    dm340::bus_write16_run(port, reinterpret_cast<const UINT16*>(memory), bytes / 2);
    return;
  }
  const dm340::Reg16 data(port);
  for (UINT32 i = 0; i + 1 < bytes; i += 2) {
    data = static_cast<UINT16>(memory[i] | memory[i + 1] << 8);
  }
}

// ---- Interrupt ----

// Nothing waits on the flag: every wait polls the status registers. The routine only records
// that the controller asked.
void int_sdif_handler(INT) { sdif_int_flag = 1; }
