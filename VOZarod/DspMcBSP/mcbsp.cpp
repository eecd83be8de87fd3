// The DSP serial ports' register lists and the routines that send them.

#include "VOZarod/DspMcBSP/mcbsp.h"

#include "VOZarod/DspAlgs/hdi.h"
#include "VOZarod/DspAlgs/maf.h"
#include "base/DBGUTL/debug.h"
#include "VOZarod/src/movie_engine.h"

namespace {

constexpr UINT16 kMsgWords = 5;
constexpr UINT16 kReadUnimplemented = 0xFFFF;

const char* const kRegNames[MCBSP_NUM_REGS] = {
    "SPCR1", "SPCR2", "RCR1", "RCR2", "XCR1", "XCR2", "SRGR1", "SRGR2",
    "MCR1", "MCR2", "RCERA", "RCERB", "XCERA", "XCERB", "PCR"};

UINT16 WriteOne(MCBSP_ENUM port, UINT16 reg, UINT16 data) {
  const MAF_MCBSP_WRITE msg = {MAF_CMD_MCBSPWRITE, kMsgWords, port, reg, data};
  HDI_writeCmdToDSP(reinterpret_cast<const UINT16*>(&msg), kMsgWords);
  MAF_MCBSP_WRITE_RESP rsp = {};
  HDI_readRspFromDSP(reinterpret_cast<UINT16*>(&rsp), kMsgWords);
  return rsp.cmd;
}

bool SlowForMovie(AUDIO_CODEC codec, UINT16 channel, UINT32 rate) {
  switch (codec) {
    case MP3_CODEC: return rate <= 12000;
    case ARM_MP3_CODEC: return rate <= 12000 && rate != 11025;
    case AAC_CODEC: return rate <= (g_cp.vidCodec != NO_VIDEO ? 8000u : 12000u);
    case GSMAMR_CODEC:
    case ARM_WMA_CODEC: return channel == 1;
    case PCM_CODEC:
    case MP2_CODEC:
    case OGG_CODEC:
    case ARM_MP2_CODEC:
    case ARM_AC3_CODEC:
    case ARM_OGG_CODEC:
    case ARM_PCM_CODEC: return rate <= 8000;
    default: return false;
  }
}

}  // namespace

const MCBSP_CONFIG_INFO McBspConfig = {
    12,
    {{MCBSP_PCR, 0x0E0F}, {MCBSP_SPCR1, 0x4000}, {MCBSP_SPCR2, 0x0000}, {MCBSP_SRGR1, 0x0F07},
     {MCBSP_SRGR2, 0x101F}, {MCBSP_RCR1, 0x00A0}, {MCBSP_RCR2, 0x0001}, {MCBSP_XCR1, 0x00A0},
     {MCBSP_XCR2, 0x0001}, {MCBSP_MCR1, 0x0000}, {MCBSP_MCR2, 0x0000}, {MCBSP_SPCR2, 0x00C0}}};

const MCBSP_CONFIG_INFO McBspConfigSlow = {
    12,
    {{MCBSP_PCR, 0x0E0F}, {MCBSP_SPCR1, 0x4000}, {MCBSP_SPCR2, 0x0000}, {MCBSP_SRGR1, 0x0F0F},
     {MCBSP_SRGR2, 0x101F}, {MCBSP_RCR1, 0x00A0}, {MCBSP_RCR2, 0x0001}, {MCBSP_XCR1, 0x00A0},
     {MCBSP_XCR2, 0x0001}, {MCBSP_MCR1, 0x0000}, {MCBSP_MCR2, 0x0000}, {MCBSP_SPCR2, 0x00C0}}};

const MCBSP_CONFIG_INFO McBspConfigRecord = {
    13,
    {{MCBSP_SPCR1, 0x0000}, {MCBSP_SPCR2, 0x0000}, {MCBSP_SRGR1, 0x000F}, {MCBSP_SRGR2, 0x100F},
     {MCBSP_RCR1, 0x0040}, {MCBSP_RCR2, 0x0040}, {MCBSP_XCR1, 0x0000}, {MCBSP_XCR2, 0x0000},
     {MCBSP_MCR1, 0x0000}, {MCBSP_MCR2, 0x0000}, {MCBSP_SPCR2, 0x00C0}, {MCBSP_SPCR1, 0x0001},
     {MCBSP_PCR, 0x0501}}};

void McBSP_send(MCBSP_ENUM McBsp, const MCBSP_CONFIG_INFO* McBspConf) {
  UINT16 last = DSP_CMD_COMPLETE | MAF_CMD_MCBSPWRITE;
  for (UINT16 i = 0; i < McBspConf->numWrites; ++i) {
    last = WriteOne(McBsp, McBspConf->config[i].subAddr, McBspConf->config[i].data);
  }
  // A program without the register commands answers each with another code; the list is
  // still sent whole, and one warning says so.
  if (last != (DSP_CMD_COMPLETE | MAF_CMD_MCBSPWRITE)) {
    DBG_LINE(KMUSIC, "Warning: DSP code does not support McBSP write cmds 0x%x", last);
  }
}

INT32 McBSP_init(MCBSP_ENUM McBsp, UINT32 sampleRate) {
  DBG_LINE(KMUSIC, "McBSP_init McBSP %d, samplerate %u +", McBsp, sampleRate);
  McBSP_send(McBsp, sampleRate <= 12000 ? &McBspConfigSlow : &McBspConfig);
  DBG_LINE(KMUSIC, "McBSP_init McBSP %d, samplerate %u -", McBsp, sampleRate);
  return 0;
}

INT32 McBSP_initForMovie(AUDIO_CODEC acodec, MCBSP_ENUM McBsp, UINT16 channel, UINT32 sampleRate) {
  McBSP_send(McBsp, SlowForMovie(acodec, channel, sampleRate) ? &McBspConfigSlow : &McBspConfig);
  DBG_LINE(KMUSIC, "McBSP_init McBSP %d, samplerate %u -", McBsp, sampleRate);
  return 0;
}

INT32 McBSP_init2(MCBSP_ENUM McBsp, UINT32 sampleRate) {
  DBG_LINE(KMUSIC, "McBSP_init McBSP %d, samplerate %u +", McBsp, sampleRate);
  McBSP_send(McBsp, &McBspConfigRecord);
  DBG_LINE(KMUSIC, "McBSP_init McBSP %d, samplerate %u -", McBsp, sampleRate);
  return 0;
}

void McBSP_TxEnable(MCBSP_ENUM McBsp) { WriteOne(McBsp, MCBSP_SPCR2, 0x0001); }
void McBSP_TxDisable(MCBSP_ENUM McBsp) { WriteOne(McBsp, MCBSP_SPCR2, 0x0000); }
void McBSP_RxEnable(MCBSP_ENUM McBsp) { WriteOne(McBsp, MCBSP_SPCR1, 0x2001); }
void McBSP_RxDisable(MCBSP_ENUM McBsp) { WriteOne(McBsp, MCBSP_SPCR1, 0x2000); }

void McBSP_print(MCBSP_ENUM McBsp) {
  DBG_LINE(KMUSIC, "\r\nMcBSP_print (McBSP %d)", McBsp);
  DBG_LINE(KMUSIC, "Register    data");
  for (UINT16 reg = 0; reg < MCBSP_NUM_REGS; ++reg) {
    const MAF_MCBSP_READ msg = {MAF_CMD_MCBSPREAD, kMsgWords, McBsp, reg, 0};
    HDI_writeCmdToDSP(reinterpret_cast<const UINT16*>(&msg), kMsgWords);
    MAF_MCBSP_READ_RESP rsp = {};
    HDI_readRspFromDSP(reinterpret_cast<UINT16*>(&rsp), kMsgWords);
    DBG_LINE(KMUSIC, "   %s = 0x%x", kRegNames[reg], rsp.data);
    if (rsp.cmd == kReadUnimplemented) DBG_LINE(KMUSIC, "  MCBSP RD cmd unimplemented");
  }
  DBG_LINE(KMUSIC, "\r\n");
}
