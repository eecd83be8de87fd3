// The DSP's serial audio ports (McBSP0..2), set up through the DSP program: one mailbox
// command per register write. Decoded sound leaves the DSP through them into the codec, and
// recorded sound comes in. The lists below are the playback and recording set-ups; everything
// runs in the caller's task with the DSP lock held.

#pragma once

#include "VOZarod/DspAlgs/dsp_code.h"
#include "base/types.h"

enum MCBSP_ENUM : UINT16 { McBSP0 = 0, McBSP1 = 1, McBSP2 = 2 };

// The DSP's register numbers of a port.
enum MCBSP_REG : UINT16 {
  MCBSP_SPCR1 = 0, MCBSP_SPCR2 = 1, MCBSP_RCR1 = 2, MCBSP_RCR2 = 3, MCBSP_XCR1 = 4,
  MCBSP_XCR2 = 5, MCBSP_SRGR1 = 6, MCBSP_SRGR2 = 7, MCBSP_MCR1 = 8, MCBSP_MCR2 = 9,
  MCBSP_RCERA = 10, MCBSP_RCERB = 11, MCBSP_XCERA = 12, MCBSP_XCERB = 13, MCBSP_PCR = 14,
  MCBSP_NUM_REGS = 15,
};

typedef struct {
  UINT16 subAddr;
  UINT16 data;
} MCBSP_CONFIG;

typedef struct {
  UINT16 numWrites;
  MCBSP_CONFIG config[16];
} MCBSP_CONFIG_INFO;

// The five-word messages each way.
typedef struct {
  UINT16 cmd, msgLength, mcBspID, subAddr, data;
} MAF_MCBSP_WRITE, MAF_MCBSP_WRITE_RESP, MAF_MCBSP_READ_RESP;
typedef struct {
  UINT16 cmd, msgLength, mcBspID, subAddr, reserved;
} MAF_MCBSP_READ;

// Playback: 12 writes, the DSP driving bit clock and frame sync, 32-bit frames.
extern const MCBSP_CONFIG_INFO McBspConfig;
// The same with the bit-clock divider doubled, for low sample rates.
extern const MCBSP_CONFIG_INFO McBspConfigSlow;
// Recording: 13 writes.
extern const MCBSP_CONFIG_INFO McBspConfigRecord;

void McBSP_send(MCBSP_ENUM McBsp, const MCBSP_CONFIG_INFO* McBspConf);
INT32 McBSP_init(MCBSP_ENUM McBsp, UINT32 sampleRate);
INT32 McBSP_initForMovie(AUDIO_CODEC acodec, MCBSP_ENUM McBsp, UINT16 channel, UINT32 sampleRate);
INT32 McBSP_init2(MCBSP_ENUM McBsp, UINT32 sampleRate);
void McBSP_TxEnable(MCBSP_ENUM McBsp);
void McBSP_TxDisable(MCBSP_ENUM McBsp);
void McBSP_RxEnable(MCBSP_ENUM McBsp);
void McBSP_RxDisable(MCBSP_ENUM McBsp);
void McBSP_print(MCBSP_ENUM McBsp);
