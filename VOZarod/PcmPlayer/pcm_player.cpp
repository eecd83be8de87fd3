// The short-sound player's task, the port set-up and the fast interrupt that feeds it.

#include "VOZarod/PcmPlayer/pcm_player.h"

#include <cstdlib>
#include <cstring>

#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/platform.h"
#include "base/panic.h"
#include "base/superpage.h"
#include "base/task_entries.h"
#include "drivers/NAND/MMC/DM340_MMC/dm340_sdif.h"
#include "base/dm340_regs.h"
#include "drivers/UTIL/interrupt.h"
#include "drivers/audio/audio_manager.h"
#include "platform/dm340/bus.h"
#include "SysUtil/byte_stream.h"

namespace {

constexpr UINT32 kSpcrRrst = 1u << 0, kSpcrXrst = 1u << 16, kSpcrXrdy = 1u << 17,
                 kSpcrGrst = 1u << 22, kSpcrFrst = 1u << 23;
constexpr UINT32 kClockModule = 46;
constexpr UINT16 kTxSource = 0x0800;  // interrupt 43 in the third FIQ/IRQ word
constexpr UINT32 INTC_FISEL2 = INTC_FISEL0 + 4;
constexpr UINT32 kSettleTurns = 100;

// Where the data chunk's tag may start, and the waves the FIQ never shortens.
constexpr UINT32 kTagFirst = 32, kTagLast = 158;
constexpr UINT32 kShortWave = 20;

void Settle() {
  for (UINT32 i = 0; i < kSettleTurns; ++i) (void)REG32(McBSP_A_SPCR).read();
}

using bytes::Le32;

void SetEvents(UNSIGNED events, const char* file, int line) {
  const STATUS s = NU_Set_Events(&GetSysInfoPtr(T_PCM_PLAYER)->evGrp, events, NU_OR);
  if (s != NU_SUCCESS) ReportCStub(file, line, s);
}

}  // namespace

tHISRInfo gMcBSP;
UINT8* WAV = nullptr;
UINT32 gWaveTotalLength = 0;
UINT32 gWaveDataLength = 0;
UINT32 gWaveStartPosition = 0;
volatile INT32 gCnt = -1;
volatile BOOL gPcmTransmitting = FALSE;

// ---- Requests ----

void PcmPlayer_Play(IMAGE_INDEX nWav) {
  DBG_LINE(KMUSIC, "[PCM] PcmPlayer_Play()");
  TheSuperPage.WaveFileNumber = nWav;
  SetEvents(EV_PCM_PLAY, __FILE__, __LINE__);
}

void PcmPlayer_Stop() {
  DBG_LINE(KMUSIC, "[PCM] PcmPlayer_Stop()");
  SetEvents(EV_PCM_STOP, __FILE__, __LINE__);
}

void PcmPlayer_Finish() { SetEvents(EV_PCM_FINISH, __FILE__, __LINE__); }

// ---- The task ----

VOID PcmPlayer_Task(UNSIGNED, VOID*) {
  DBG_LINE(KMUSIC, "[PCM] PcmPlayer_Task()");
  CPcmPlayer player;
  player.Run();
}

CPcmPlayer::CPcmPlayer() : m_bPlay(FALSE) { DBG_LINE(KMUSIC, "[PCM] CPcmPlayer::CPcmPlayer()"); }

CPcmPlayer::~CPcmPlayer() { DBG_LINE(KMUSIC, "[PCM] CPcmPlayer::~CPcmPlayer()"); }

void CPcmPlayer::Run() {
  DBG_LINE(KMUSIC, "[PCM] CPcmPlayer::Run()");
  InitPCM();
  for (;;) {
    UNSIGNED events = 0;
    const STATUS s = NU_Retrieve_Events(&GetSysInfoPtr(T_PCM_PLAYER)->evGrp,
                                        EV_PCM_PLAY | EV_PCM_FINISH | EV_PCM_STOP,
                                        NU_OR_CONSUME, &events, NU_SUSPEND);
    ASSERT(s == NU_SUCCESS);
    if (s != NU_SUCCESS) continue;
    Handle(events);
  }
}

void CPcmPlayer::Handle(UNSIGNED events) {
  if (events & EV_PCM_PLAY) {
    PlayWaveFile(TheBmpHolder.GetData(TheSuperPage.WaveFileNumber));
    m_bPlay = TRUE;
  }
  // A finish that comes after a newer sound started belongs to the older one.
  if ((events & EV_PCM_FINISH) && m_bPlay && !gPcmTransmitting) {
    StopWaveFile();
    m_bPlay = FALSE;
  }
  if ((events & EV_PCM_STOP) && m_bPlay) {
    StopWaveFile();
    gPcmTransmitting = FALSE;
    m_bPlay = FALSE;
  }
}

// ---- The port ----

void InitPCM() {
  // The routine first: the source goes to the FIQ right after.
  INT_Setup_FIQ(FIQ_ISR);
  DM320_Interrupt_RegisterLISR(eDM320_Interrupt_ARMCOMTX, McBSP_ISR);
  DM320_Interrupt_Enable(eDM320_Interrupt_ARMCOMTX);
  REG16(INTC_FISEL2) |= kTxSource;
  SetHisrInfo(&gMcBSP, McBSP_HISR, "McBSP_HISR", 0, 1024);
  CreateHisr(&gMcBSP);
  PCM_McBSP_init();
}

void PCM_McBSP_init() {
  CLKC_CLK_Enable(kClockModule);
  REG32(AHB_MCBSPCTRL) = 1;
  REG32(McBSP_A_SPCR) = 0;
  // One 16-bit word per frame; 4.096 MHz / 16 / 16: 16 kHz frames, port-driven.
  REG32(McBSP_A_XCR) = 0x40;
  REG32(McBSP_A_RCR) = 0x40;
  REG32(McBSP_A_SRGR) = 0x100F000F;
  REG32(McBSP_A_MCR) = 0;
  REG32(McBSP_A_PCR) = 0xA00;
  REG32(McBSP_A_SPCR) |= kSpcrGrst;
  Settle();
  REG32(McBSP_A_SPCR) |= kSpcrXrst | kSpcrRrst;
  Settle();
  REG32(McBSP_A_SPCR) |= kSpcrFrst;
}

void PCM_McBSP_Reset() {
  REG32(AHB_MCBSPCTRL) = 1;
  REG32(McBSP_A_SPCR) = 0;
}

void PCM_McBSP_dx(UINT16 dx) { REG32(McBSP_A_DXR) = dx; }

// ---- The wave ----

BOOL GetWaveInfo(const UINT8* pData) {
  gWaveTotalLength = Le32(pData + 4);
  for (UINT32 at = kTagFirst; at <= kTagLast; at += 2) {
    if (pData[at] == 'd' && pData[at + 1] == 'a') {
      gWaveDataLength = Le32(pData + at + 4);
      gWaveStartPosition = at + 8;
      return TRUE;
    }
  }
  return FALSE;
}

void PlayWaveFile(const UINT8* pData) {
  DBG_LINE(KMUSIC, "[PCM] PlayWaveFile() T:%lu", static_cast<unsigned long>(NU_Retrieve_Clock()));
  if (TheAudioManager.IsAvailable() == AUDIO_ERR_Recording) return;
  // Keep the fast interrupt off the buffer while it is replaced.
  gCnt = -1;
  TheAudioManager.MidiPlay();
  NU_Sleep(5);
  REG32(AHB_MCBSPCTRL) = 1;
  const BOOL found = GetWaveInfo(pData);
  ASSERT(found);
  if (!found) return;
  std::free(WAV);
  WAV = static_cast<UINT8*>(std::malloc(gWaveTotalLength));
  ASSERT(WAV != nullptr);
  if (WAV == nullptr) return;
  std::memcpy(WAV, pData, gWaveTotalLength);
  gCnt = 0;
  PCM_McBSP_dx(0);  // the first write starts the transmit interrupts
  gPcmTransmitting = TRUE;
}

void StopWaveFile() {
  gCnt = -1;
  TheAudioManager.MidiStop();
  REG16(INTC_IRQ2) = kTxSource;
  DBG_LINE(KMUSIC, "[PCM] StopWaveFile() T:%lu", static_cast<unsigned long>(NU_Retrieve_Clock()));
}

// ---- The interrupts ----

// Fast interrupt: one sample per frame. No kernel call, no print.
void FIQ_ISR() {
  REG16(INTC_FIQ2) = 0xFFFF;
  if (gCnt == -1) {
    gWaveTotalLength = gWaveDataLength = gWaveStartPosition = 0;
    return;
  }
  const UINT32 start = gWaveStartPosition & ~1u;
  // The last sample index: the data's last 8 samples go unsent on all but the tiniest waves.
  INT32 last = static_cast<INT32>(gWaveDataLength <= kShortWave ? gWaveDataLength / 2
                                                                : gWaveDataLength / 2 - 8);
  // Never past the copy: a tiny wave (or one whose sizes disagree) stops at its last whole
  // sample inside WAV.
  const INT32 inside = gWaveTotalLength >= start + 2
                           ? static_cast<INT32>((gWaveTotalLength - start) / 2) - 1
                           : -1;
  if (last > inside) last = inside;
  if (gCnt > last) {
    gCnt = -1;
    REG16(INTC_FISEL2) &= static_cast<UINT16>(~kTxSource);
    PCM_McBSP_dx(0);
    return;
  }
  if (last >= 0 && WAV != nullptr && gWaveStartPosition != 0) {
    while ((REG32(McBSP_A_SPCR) & kSpcrXrdy) == 0) {
    }
    const UINT8* s = WAV + start + 2 * gCnt;
    PCM_McBSP_dx(bytes::Le16(s));
    gCnt = gCnt + 1;
  }
}

// The first transmit interrupt after a sound's end, on the normal path.
void McBSP_ISR(INT) {
  gCnt = 0;
  REG16(INTC_FISEL2) |= kTxSource;
  const STATUS s = NU_Activate_HISR(&gMcBSP.hHandle);
  if (s != NU_SUCCESS) ReportCStub(__FILE__, __LINE__, s);
}

void McBSP_HISR() {
  gPcmTransmitting = FALSE;
  PcmPlayer_Finish();
}
