// The DSP host port: the lowest layer of everything the phone does with the DSP.
//
// The ARM reaches the DSP only through a window onto its 16-bit word memory, a control word
// that resets and interrupts it, and interrupt 11, which the DSP raises. Commands and replies
// travel through four 32-word mailbox areas in DSP memory:
//
//   DSPCR  0x80  command, ARM to DSP          DSPCCR 0xA0  the DSP's reply to it
//   ARMCR  0xC0  request, DSP to ARM          ARMCCR 0xE0  the ARM's answer to a request
//
// A first word of 0 means the area is empty; a reply or request is consumed by writing 0
// over its first word. The DSP's reply to command C is C + DSP_CMD_COMPLETE; a refusal carries
// DSP_CMD_INVALID_CMD or DSP_CMD_INVALID_PARAM instead.
//
// One round trip: HDI_writeCmdToDSP, the DSP's interrupt (whose routine records the reply's
// first word in HDI_rspFromDSP), then HDI_waitreadRspFromDSP or HDI_readRspFromDSP. Callers
// hold the DSP command lock around each exchange and the DSP lock from a download to the end
// of the program's use (VOZarod/DspAlgs/dsplock.h). Every wait for the DSP is bounded: a silent
// DSP costs 3000 ticks and an error code, never a hung task.

#pragma once

#include "base/types.h"
#include "platform/dm340/bus.h"

// ---- The port's addresses and bits ----

inline constexpr UINT32 HPI_DSP_START_ADDR = 0x00040000;  // DSP word w at + 2 w
inline constexpr UINT32 HPI_DSP_END_ADDR = 0x0005FFFF;
inline constexpr UINT32 HPIB_CTRL = 0x00030600;
inline constexpr UINT32 HPIB_STAT = 0x00030602;
inline constexpr UINT32 AXLRST = 0x0009E53C;

inline constexpr UINT16 HPIENA = 0x0001;
inline constexpr UINT16 NMIN = 0x0008;
inline constexpr UINT16 INT0N = 0x0080;  // the DSP's interrupt line, active low
inline constexpr UINT16 DRST = 0x0100;   // the DSP's reset, active low
inline constexpr UINT16 HOLDN = 0x0200;
inline constexpr UINT16 BION = 0x0400;
inline constexpr UINT16 HPIB_CTRL_INIT = HPIENA | NMIN | INT0N | DRST | HOLDN | BION;  // 0x0789

struct DSPC {
  dm340::Reg16 hpib_ctrl{HPIB_CTRL};
  dm340::Reg16 hpib_stat{HPIB_STAT};
};
extern const DSPC* const dspc;

// ---- The mailbox ----

inline constexpr UINT16 MAX_SZ_HDIMSG = 32;
inline constexpr UINT16 DSPCR = 0x80;
inline constexpr UINT16 DSPCPR = 0x82;
inline constexpr UINT16 DSPCCR = DSPCR + MAX_SZ_HDIMSG;   // 0xA0
inline constexpr UINT16 DSPCRR = 0xA2;
inline constexpr UINT16 ARMCR = DSPCCR + MAX_SZ_HDIMSG;   // 0xC0
inline constexpr UINT16 ARMCPR = 0xC2;
inline constexpr UINT16 ARMCCR = ARMCR + MAX_SZ_HDIMSG;   // 0xE0
inline constexpr UINT16 ARMCRR = 0xE2;
inline constexpr UINT16 DSPCREX = 0x100;

inline constexpr UINT16 DSP_CMD_COMPLETE = 0x4000;
inline constexpr UINT16 DSP_CMD_INVALID_CMD = 0x1000;
inline constexpr UINT16 DSP_CMD_INVALID_PARAM = 0x2000;
inline constexpr UINT16 DSP_CMD_MASK = 0x0FFF;

// Requests the DSP posts at ARMCR.
inline constexpr UINT16 MAF_CMDTOARM_FILLAUDIO = 0x0950;
inline constexpr UINT16 MAF_CMDTOARM_TAKEAUDIO = 0x0951;
inline constexpr UINT16 MAF_CMDTOARM_AUDIODONE = 0x0952;
inline constexpr UINT16 MAF_CMDTOARM_DSPREADY = 0x0960;

// The audio decoder's and encoder's buffer requests: four words, the sequence number high
// half first.
typedef struct {
  UINT16 cmd;
  UINT16 msgLength;
  UINT16 seqNumber[2];
} MAF_AudioDecMsg;
typedef MAF_AudioDecMsg MAF_AudioEncMsg;

// How long a wait for the DSP may last before it counts as silent.
inline constexpr UNSIGNED HDI_TIMEOUT_TICKS = 3000;

// ---- The port's state, shared with the interrupt routines ----

extern const UINT16 zeroValue;
extern UINT32 HDI_waitingForResponse;          // 1 from a send until its reply is read
extern volatile UINT16 HDI_rspFromDSP;         // first word of the reply seen, 0 when none
extern volatile UINT16 HDI_cmdFromDSP;         // a request other than the two audio ones
extern volatile BOOL notRspFromDSPFlag;        // reply reads stop waiting
extern MAF_AudioDecMsg HPI_audioDecMsg;
extern volatile BOOL HPI_audioDecMsgFlag;
extern MAF_AudioEncMsg HPI_audioEncMsg;
extern volatile BOOL HPI_audioEncMsgFlag;

// ---- Code images ----

// One record of a code image: `size` words for DSP word `address` onward. An image is an array
// of them ended by a record of size 0.
typedef struct _DSPCODESOURCE {
  UINT16 address;
  UINT16 size;
  const UINT16* code;
} DSPCODESOURCE;

// Where the overlay loader finds an image's records in SDRAM: 24 slots of 0x8000 bytes, each
// {DSP address, word count, the words}.
inline constexpr UINT32 HDI_OVLY_BASE = 0x00B27000;
inline constexpr UINT32 HDI_OVLY_SPACING = 0x8000;
inline constexpr UINT32 HDI_OVLY_SLOTS = 24;
inline constexpr UINT16 HDI_OVLY_MAX_WORDS = 0x4000;

// ---- Word copies ----

INT32 HDI_writeData(const UINT16* pDataAddr, UINT32 nDataCount, UINT16 nDSPAddr);
INT32 HDI_readData(UINT16* pDataAddr, UINT32 nDataCount, UINT16 nDSPAddr);
// -1 at the first word that does not read back as written.
INT32 HDI_writeDataVerify(const UINT16* pDataAddr, UINT32 nDataCount, UINT16 nDSPAddr);

// A parameter record travels as its 16-bit words; an ARM address as two of them, high first.
namespace hdi {
inline UINT16 Hi(UINT32 v) { return static_cast<UINT16>(v >> 16); }
inline UINT16 Lo(UINT32 v) { return static_cast<UINT16>(v & 0xFFFF); }
template <typename T>
const UINT16* Words(const T& record) {
  return reinterpret_cast<const UINT16*>(&record);
}
template <typename T>
constexpr UINT16 WordCount() {
  return sizeof(T) / 2;
}
}  // namespace hdi

// ---- Control ----

void HDI_init();
void HDI_initFlags();
INT32 DSPCMakeINT();
void DSPWakeup(BOOL bWakeup);
void HDI_setNotRspFlag();

// ---- Mailbox exchanges (each -1 over 32 words) ----

// Sends a command. A previous command still unanswered gets its reply waited for (up to
// 3000 ticks) and consumed first, so a late reply is never taken for this command's.
INT32 HDI_writeCmdToDSP(const UINT16* msg, UINT16 numWords);
// Reads the reply: 0, or -1 when none came within 3000 ticks (the area is consumed and the
// flags cleared either way). HDI_readRspFromDSP also stops waiting once HDI_setNotRspFlag
// was called.
INT32 HDI_readRspFromDSP(UINT16* msg, UINT16 numWords);
INT32 HDI_waitreadRspFromDSP(UINT16* msg, UINT16 numWords);
UINT16 HDI_peekRspFromDSP();
// Reads and consumes a DSP request: 0, or -1 when none came within 3000 ticks.
INT32 HDI_readCmdFromDSP(UINT16* msg, UINT16 numWords);
INT32 HDI_writeRspToDSP(const UINT16* msg, UINT16 numWords);

// The port's service of interrupt 11: records the reply, takes the two audio requests.
void HDI_isr();

// ---- Downloads ----

// Downloads an image and waits for the DSP's ready announcement: 0, or -1 when a word does
// not verify (the DSP is then not started) or the DSP stays silent.
INT32 HDI_loadDSPCode(const DSPCODESOURCE* dspCode);
// Copies the image's first records into the overlay slots, up to the first of address 0 or
// over 0x4000 words.
void HDI_loadOverlaysToSDRAM(const DSPCODESOURCE* dspCode);

// ---- The interrupt controller, by ARM interrupt number ----

void ClearInterrupt(UINT32 nInt);
void EnableInterrupt(UINT32 nInt);
void DisableInterrupt(UINT32 nInt);
INT32 CheckForInterrupt(UINT32 nInt);  // 1 when the status bit reads 0
void WaitForInterrupt(UINT32 nInt);
void initInterrupts();

inline constexpr UINT32 INT_DSP = 11;
