// The DSP host port: word copies through the window, the mailbox, downloads and the interrupt
// controller helpers the DSP code uses.

#include "VOZarod/DspAlgs/hdi.h"

#include "base/DBGUTL/debug.h"
#include "base/dm340_regs.h"
#include "platform/dm340/bus.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/addr.h"

namespace {

const DSPC kDspc;

// The FIQ select words of sources 16..31 and 32..47 follow the first.
constexpr UINT32 INTC_FISEL1 = INTC_FISEL0 + 2;
constexpr UINT32 INTC_FISEL2 = INTC_FISEL0 + 4;

UINT32 WindowAddr(UINT32 word) { return HPI_DSP_START_ADDR + 2 * word; }

// The interrupt controller's three banks of sixteen sources.
struct Bank {
  UINT32 status, enable;
  UINT16 bit;
};
Bank BankOf(UINT32 n) {
  if (n < 16) return {INTC_IRQ0, INTC_EINT0, static_cast<UINT16>(1u << n)};
  if (n < 32) return {INTC_IRQ1, INTC_EINT1, static_cast<UINT16>(1u << (n - 16))};
  return {INTC_IRQ2, INTC_EINT2, static_cast<UINT16>(1u << ((n - 32) & 15))};
}

// Waits, a tick a round, until `ready` holds; false when HDI_TIMEOUT_TICKS passed first.
template <typename Ready>
bool WaitForDsp(Ready ready) {
  const UNSIGNED start = NU_Retrieve_Clock();
  while (!ready()) {
    if (NU_Retrieve_Clock() - start > HDI_TIMEOUT_TICKS) return false;
    NU_Sleep(1);
  }
  return true;
}

// The end of every reply read, answered or not: the words, the area consumed, both flags off.
void TakeReply(UINT16* msg, UINT16 numWords) {
  HDI_readData(msg, numWords, DSPCCR);
  HDI_writeData(&zeroValue, 1, DSPCCR);
  HDI_rspFromDSP = 0;
  HDI_waitingForResponse = 0;
}

}  // namespace

const DSPC* const dspc = &kDspc;
const UINT16 zeroValue = 0;
UINT32 HDI_waitingForResponse = 0;
volatile UINT16 HDI_rspFromDSP = 0;
volatile UINT16 HDI_cmdFromDSP = 0;
volatile BOOL notRspFromDSPFlag = FALSE;
MAF_AudioDecMsg HPI_audioDecMsg;
volatile BOOL HPI_audioDecMsgFlag = FALSE;
MAF_AudioEncMsg HPI_audioEncMsg;
volatile BOOL HPI_audioEncMsgFlag = FALSE;

// ---- Word copies ----

INT32 HDI_writeData(const UINT16* pDataAddr, UINT32 nDataCount, UINT16 nDSPAddr) {
  for (UINT32 i = 0; i < nDataCount; ++i) REG16(WindowAddr(nDSPAddr + i)) = pDataAddr[i];
  return 0;
}

INT32 HDI_readData(UINT16* pDataAddr, UINT32 nDataCount, UINT16 nDSPAddr) {
  for (UINT32 i = 0; i < nDataCount; ++i) pDataAddr[i] = REG16(WindowAddr(nDSPAddr + i));
  return 0;
}

INT32 HDI_writeDataVerify(const UINT16* pDataAddr, UINT32 nDataCount, UINT16 nDSPAddr) {
  for (UINT32 i = 0; i < nDataCount; ++i) {
    const UINT32 at = WindowAddr(nDSPAddr + i);
    REG16(at) = pDataAddr[i];
    if (REG16(at) != pDataAddr[i]) return -1;
  }
  return 0;
}

// ---- Control ----

void HDI_init() {
  DisableInterrupt(INT_DSP);
  dspc->hpib_ctrl = HPIB_CTRL_INIT;
  HDI_initFlags();
}

void HDI_initFlags() {
  HDI_writeData(&zeroValue, 1, DSPCCR);
  HDI_writeData(&zeroValue, 1, ARMCR);
  HDI_writeData(&zeroValue, 1, DSPCR);
  HDI_writeData(&zeroValue, 1, ARMCCR);
  HPI_audioDecMsgFlag = FALSE;
  HPI_audioEncMsgFlag = FALSE;
  HDI_waitingForResponse = 0;
  HDI_cmdFromDSP = 0;
  HDI_rspFromDSP = 0;
  notRspFromDSPFlag = FALSE;
  ClearInterrupt(INT_DSP);
  EnableInterrupt(INT_DSP);
}

INT32 DSPCMakeINT() {
  dspc->hpib_ctrl &= static_cast<UINT16>(~INT0N);
  dspc->hpib_ctrl |= INT0N;
  return 0;
}

void DSPWakeup(BOOL bWakeup) {
  if (bWakeup) {
    dspc->hpib_ctrl |= DRST;
  } else {
    dspc->hpib_ctrl &= static_cast<UINT16>(~DRST);
  }
}

void HDI_setNotRspFlag() { notRspFromDSPFlag = TRUE; }

// ---- Mailbox exchanges ----

INT32 HDI_writeCmdToDSP(const UINT16* msg, UINT16 numWords) {
  if (numWords > MAX_SZ_HDIMSG) return -1;
  if (HDI_waitingForResponse == 1) {
    DBG_LINE(KCOMMON, "[DSPAlgs] ERROR!--you need to wait for the previous cmd to finish");
    // Sending now would let the previous command's late reply pass for this one's: take it
    // first, or give it up after the usual wait.
    UINT16 previous = 0;
    HDI_readData(&previous, 1, DSPCR);
    UINT16 stale[MAX_SZ_HDIMSG];
    if (HDI_waitreadRspFromDSP(stale, MAX_SZ_HDIMSG) != 0) {
      DBG_LINE(KCOMMON, "[DSPAlgs] ERROR!--the previous cmd 0x%x got no reply", previous);
    }
  }
  HDI_waitingForResponse = 1;
  HDI_writeData(&zeroValue, 1, DSPCCR);
  HDI_writeData(msg, numWords, DSPCR);
  DSPCMakeINT();
  return 0;
}

INT32 HDI_readRspFromDSP(UINT16* msg, UINT16 numWords) {
  if (numWords > MAX_SZ_HDIMSG) return -1;
  const bool answered = WaitForDsp([] { return HDI_rspFromDSP != 0 || notRspFromDSPFlag; });
  if (!answered) DBG_LINE(KCOMMON, "[DSPAlgs] ERROR!--no reply from the DSP");
  TakeReply(msg, numWords);
  return answered ? 0 : -1;
}

INT32 HDI_waitreadRspFromDSP(UINT16* msg, UINT16 numWords) {
  if (numWords > MAX_SZ_HDIMSG) return -1;
  const bool answered = WaitForDsp([] { return HDI_rspFromDSP != 0; });
  TakeReply(msg, numWords);
  return answered ? 0 : -1;
}

UINT16 HDI_peekRspFromDSP() { return HDI_rspFromDSP; }

INT32 HDI_readCmdFromDSP(UINT16* msg, UINT16 numWords) {
  if (numWords > MAX_SZ_HDIMSG) return -1;
  if (!WaitForDsp([] { return HDI_cmdFromDSP != 0; })) {
    DBG_LINE(KCOMMON, "[DSPAlgs] ERROR!--no request from the DSP");
    return -1;
  }
  HDI_readData(msg, numWords, ARMCR);
  HDI_writeData(&zeroValue, 1, ARMCR);
  HDI_cmdFromDSP = 0;
  return 0;
}

INT32 HDI_writeRspToDSP(const UINT16* msg, UINT16 numWords) {
  if (numWords > MAX_SZ_HDIMSG) return -1;
  HDI_writeData(msg, numWords, ARMCCR);
  DSPCMakeINT();
  return 0;
}

void HDI_isr() {
  ClearInterrupt(INT_DSP);
  DisableInterrupt(INT_DSP);
  UINT16 rsp = 0, req = 0;
  HDI_readData(&rsp, 1, DSPCCR);
  HDI_readData(&req, 1, ARMCR);
  if (rsp != 0) HDI_rspFromDSP = rsp;
  if (req == MAF_CMDTOARM_FILLAUDIO) {
    HDI_readData(reinterpret_cast<UINT16*>(&HPI_audioDecMsg), 4, ARMCR);
    HDI_writeData(&zeroValue, 1, ARMCR);
    HPI_audioDecMsgFlag = TRUE;
  } else if (req == MAF_CMDTOARM_TAKEAUDIO) {
    HDI_readData(reinterpret_cast<UINT16*>(&HPI_audioEncMsg), 4, ARMCR);
    HDI_writeData(&zeroValue, 1, ARMCR);
    HPI_audioEncMsgFlag = TRUE;
  } else if (req != 0) {
    HDI_cmdFromDSP = req;
  }
  EnableInterrupt(INT_DSP);
}

// ---- Downloads ----

INT32 HDI_loadDSPCode(const DSPCODESOURCE* dspCode) {
  REG16(AXLRST) = 0x01FF;
  for (int cycle = 0; cycle < 3; ++cycle) (void)dspc->hpib_stat.read();  // a few cycles pass
  REG16(AXLRST) = 0;
  HDI_init();
  DSPWakeup(FALSE);
  DSPWakeup(TRUE);
  for (const DSPCODESOURCE* r = dspCode; r->size != 0; ++r) {
    if (HDI_writeDataVerify(r->code, r->size, r->address) != 0) {
      DBG_LINE(KCOMMON, "[DSPAlgs] Error with download");
      return -1;
    }
  }
  DSPCMakeINT();
  UINT16 ready = 0;
  if (HDI_readCmdFromDSP(&ready, 1) != 0) {
    DBG_LINE(KCOMMON, "[DSPAlgs] Error with download: the DSP did not start");
    return -1;
  }
  return 0;
}

void HDI_loadOverlaysToSDRAM(const DSPCODESOURCE* dspCode) {
  for (UINT32 j = 0; j < HDI_OVLY_SLOTS; ++j) {
    const DSPCODESOURCE& r = dspCode[j];
    UINT16* slot = U32_TO_PTR(UINT16*, HDI_OVLY_BASE + j * HDI_OVLY_SPACING);
    slot[0] = r.address;
    slot[1] = r.size;
    if (r.address == 0 || r.size > HDI_OVLY_MAX_WORDS) return;
    for (UINT32 i = 0; i < r.size; ++i) slot[2 + i] = r.code[i];
  }
}

// ---- The interrupt controller ----

void ClearInterrupt(UINT32 nInt) {
  const Bank b = BankOf(nInt);
  REG16(b.status) = b.bit;
}

void EnableInterrupt(UINT32 nInt) {
  const Bank b = BankOf(nInt);
  REG16(b.enable) |= b.bit;
}

void DisableInterrupt(UINT32 nInt) {
  const Bank b = BankOf(nInt);
  REG16(b.enable) &= static_cast<UINT16>(~b.bit);
}

INT32 CheckForInterrupt(UINT32 nInt) {
  const Bank b = BankOf(nInt);
  return (REG16(b.status) & b.bit) == 0 ? 1 : 0;
}

void WaitForInterrupt(UINT32 nInt) {
  while (CheckForInterrupt(nInt) == 0) {
  }
}

void initInterrupts() {
  REG16(INTC_FISEL0) = 0;
  REG16(INTC_FISEL1) = 0;
  REG16(INTC_FISEL2) = 0;
  REG16(INTC_IRQ0) = 0xFFFF;
  REG16(INTC_IRQ1) = 0xFFFF;
  REG16(INTC_IRQ2) = 0xFFFF;
  REG16(INTC_EINT0) = 0;
  REG16(INTC_EINT1) = 0;
  REG16(INTC_EINT2) = 0;
}
