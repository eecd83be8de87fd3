// The short-sound player: key clicks, window, camera and system sounds.
//
// Any task asks for a sound of the resource image with PcmPlayer_Play and goes on; the task
// "T_PCM_PLAYER" copies the wave into RAM and starts the ARM's own serial audio port (the McBSP
// at 0x60600), whose transmit interrupt 43 arrives as the fast interrupt: FIQ_ISR writes one
// 16-bit sample per frame, without a kernel call. After the last sample the interrupt is sent
// back to the normal path; its handler wakes "McBSP_HISR", which tells the task the sound has
// ended. The DSP takes no part; the audio manager routes the port to the codec's PCM input as
// its melody source while a sound plays.
//
// The waves are 16-bit mono RIFF WAVE files at the port's frame rate (16 kHz with the divider
// below); the format chunk is not read.

#pragma once

#include "NUCLEUS/plus_specific/board_port.h"
#include "base/platform.h"
#include "base/types.h"
#include "drivers/power/power_down.h"
#include "image_index.h"
#include "platform/nucleus/nucleus.h"

// Events of "T_PCM_PLAYER".
inline constexpr UNSIGNED EV_PCM_PLAY = 0x00000001;
inline constexpr UNSIGNED EV_PCM_FINISH = 0x00000002;
inline constexpr UNSIGNED EV_PCM_STOP = 0x00000010;

// The ARM serial port's registers (32-bit) and the bus controller's word for it.
inline constexpr UINT32 McBSP_A_BASE = 0x00060600;
inline constexpr UINT32 McBSP_A_DXR = McBSP_A_BASE + 0x04;
inline constexpr UINT32 McBSP_A_SPCR = McBSP_A_BASE + 0x08;
inline constexpr UINT32 McBSP_A_RCR = McBSP_A_BASE + 0x0C;
inline constexpr UINT32 McBSP_A_XCR = McBSP_A_BASE + 0x10;
inline constexpr UINT32 McBSP_A_SRGR = McBSP_A_BASE + 0x14;
inline constexpr UINT32 McBSP_A_MCR = McBSP_A_BASE + 0x18;
inline constexpr UINT32 McBSP_A_PCR = McBSP_A_BASE + 0x24;
inline constexpr UINT32 AHB_MCBSPCTRL = 0x00060F10;

// Any task: ask for a sound (a newer request not yet taken replaces an older one), or stop it.
void PcmPlayer_Play(IMAGE_INDEX nWav);
void PcmPlayer_Stop();
// "McBSP_HISR": the sound has ended.
void PcmPlayer_Finish();

class CPcmPlayer {
 public:
  CPcmPlayer();
  ~CPcmPlayer();
  // The task's loop; never returns.
  void Run();
  // Handles one set of received events (what each round of Run does after its wait).
  void Handle(UNSIGNED events);

  BOOL m_bPlay;  // a sound started and not yet stopped
};

// The wave being sent, shared with the fast interrupt. gCnt is the next sample's index, -1
// while nothing may be sent.
extern UINT8* WAV;
extern UINT32 gWaveTotalLength;
extern UINT32 gWaveDataLength;
extern UINT32 gWaveStartPosition;
extern volatile INT32 gCnt;
extern volatile BOOL gPcmTransmitting;

// The port and its interrupts; gMcBSP is "McBSP_HISR", created once by InitPCM.
extern tHISRInfo gMcBSP;
// The fast interrupt's routine; InitPCM sets it in the board port before it routes the port's
// transmit interrupt to the FIQ.
void FIQ_ISR();
void McBSP_ISR(INT vector);
void McBSP_HISR();
void InitPCM();
void PCM_McBSP_init();
void PCM_McBSP_Reset();
void PCM_McBSP_dx(UINT16 dx);

// The wave: finds the data chunk (TRUE) and fills the lengths; plays and stops.
BOOL GetWaveInfo(const UINT8* pData);
void PlayWaveFile(const UINT8* pData);
// The stop; the power-down calls it after a wake-up through the hook the start-up installs.
void StopWaveFile();
