// The AK2443 codec driver. Every chip access is one register write or read over the two-wire
// bus; the audio manager serialises route and power sequences under SM_AUDIO, and each single
// transfer holds SM_I2C.

#include "drivers/audio/audio_driver_ak2443.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

#include "base/DBGUTL/debug.h"
#include "base/panic.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "drivers/I2C/i2c.h"
#include "base/semaphore.h"
#include "drivers/audio/clock_out.h"
#include "platform/nucleus/nucleus.h"

const UINT8 LoudMasterVol[15] = {0x00, 0xBE, 0xC3, 0xC8, 0xCD, 0xD2, 0xD7, 0xDC,
                                 0xE1, 0xE6, 0xEB, 0xF0, 0xF5, 0xFA, 0xFF};
const UINT8 EarMasterVol[15] = {0x00, 0xA8, 0xAF, 0xB5, 0xBC, 0xC3, 0xC9, 0xD0,
                                0xD7, 0xDD, 0xE4, 0xEB, 0xF1, 0xF8, 0xFE};
const UINT8 PcmRxVol[8] = {0x1F, 0x0C, 0x0A, 0x08, 0x06, 0x04, 0x02, 0x00};
const UINT8 BaseBoost[4] = {0, 2, 4, 6};

UINT8 LoudGainNormal = 0x15;
UINT8 LoudGainMovie = 0x13;
UINT8 EpGainNormal = 0x1C;
UINT8 EpGainBT = 0x12;
UINT8 PcmRxGainNormal = 0x02;
UINT8 PcmRxGainEarjack = 0x13;
UINT8 PcmTxGainMic = 0x01;

namespace {

constexpr UINT8 kMaxPcmRxAtt = 31;      // the register's quietest (silent) setting
constexpr int kMaxSinkGain = 40;
constexpr int kMaxPcmOutGain = 15;
constexpr int kMaxPcmInGain = 0x13;

// The sources the driver routes, in the order a combined source is worked through.
constexpr SOUND_SOURCE kRoutedSources[] = {SOURCE_DM340_DSP, SOURCE_DACIF1, SOURCE_MELODY_IN,
                                           SOURCE_PCM_IN, SOURCE_CAM_MIC};

// The path bits of one route, for RXPTHCNT1..4.
struct PathBits {
  UINT8 rx1, rx2, rx3, rx4;
};
constexpr PathBits kDacToLoud{0x0C, 0x0C, 0x04, 0x04};
constexpr PathBits kDacToEar{0x04, 0x08, 0x10, 0x10};
constexpr PathBits kMelodyToLoud{0x50, 0x50, 0x04, 0x04};
constexpr PathBits kMelodyToEar{0x10, 0x10, 0x10, 0x10};
constexpr PathBits kPcmToLoud{0x20, 0x20, 0x04, 0x04};
constexpr PathBits kPcmToEar{0x20, 0x20, 0x10, 0x10};

bool IsDac(SOUND_SOURCE s) { return s == SOURCE_DM340_DSP || s == SOURCE_DACIF1; }

const char* RouteName(SOUND_SOURCE s, bool loud) {
  switch (s) {
    case SOURCE_DM340_DSP:
      return loud ? "[AK] Route : DM340 DSP - Loud Speaker" : "[AK] Route : DM340 DSP - EP Speaker";
    case SOURCE_DACIF1:
      return loud ? "[AK] Route : DACIF 1 - Loud Speaker" : "[AK] Route : DACIF 1 - EP Speaker";
    case SOURCE_MELODY_IN:
      return "[AK] Route : Melody In - Loud Speaker";
    default:
      return loud ? "[AK] Route : PCM In - Loud Speaker" : "[AK] Route : PCM In - EP Speaker";
  }
}

PathBits RouteBits(SOUND_SOURCE s, bool loud) {
  if (IsDac(s)) return loud ? kDacToLoud : kDacToEar;
  if (s == SOURCE_MELODY_IN) return loud ? kMelodyToLoud : kMelodyToEar;
  return loud ? kPcmToLoud : kPcmToEar;
}

void RouteRefused(UINT32 source, UINT32 sink) {
  DBG_LINE(KERROR, "[ERROR] Audio route is not surpported! (0x%04x - 0x%04x)", source, sink);
}

int IndexOf(const UINT8* table, int count, UINT8 value) {
  for (int i = count - 1; i >= 0; --i)
    if (table[i] == value) return i;
  return -1;
}

}  // namespace

CAudioDriver_AK2443::CAudioDriver_AK2443()
    : m_cPcmRxVolLevel(4),
      m_cPcmRxGain(PcmRxGainNormal),
      m_cPcmRxExtraGain(0),
      m_eSoundSource(SOURCE_NONE),
      m_eSoundSink(SINK_NONE) {
  std::memset(m_cRegVal, 0, sizeof m_cRegVal);
}

// ---- Register access ----

bool CAudioDriver_AK2443::WriteI2C(UINT8 address, UINT8 value) {
  if (address >= AK2443_NUM_OF_REG) {
    DBG_LINE(KERROR, "[ERROR] I2C write fail!");
    return false;
  }
  // The first Configure runs in the first driver initialisation, before the board semaphores
  // exist; nothing else can use the bus then.
  const BOOL acked = bSemaInited ? DM320_I2C_AK2440_Write(I2C_AK2443_ID, address, value)
                                 : DM320_I2C_AK2440_Write_NOSEM(I2C_AK2443_ID, address, value);
  if (!acked) {
    DBG_LINE(KERROR, "[ERROR] I2C write fail!");
    ReportPanic(address);
    return false;
  }
  m_cRegVal[address] = value;
  if (DBG_ON(KAUDIO_DRV)) sprint("[AK] WriteI2C() : 0x%02x = 0x%02x\r\n", address, value);
  return true;
}

bool CAudioDriver_AK2443::ReadI2C(UINT8 address, UINT8& value) {
  UCHAR got = 0;
  if (address >= AK2443_NUM_OF_REG || !DM320_I2C_AK2440_Read(I2C_AK2443_ID, address, &got)) {
    DBG_LINE(KERROR, "[ERROR] I2C read fail!");
    return false;
  }
  value = got;
  return true;
}

bool CAudioDriver_AK2443::SetBits(UINT8 address, UINT8 bits) {
  return WriteI2C(address, static_cast<UINT8>(m_cRegVal[address] | bits));
}

bool CAudioDriver_AK2443::SetCodecReg(UINT8 address, UINT8 value) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::SetCodecReg()");
  return WriteI2C(address, value);
}

bool CAudioDriver_AK2443::GetCodecReg(UINT8 address, UINT8& value) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::GetCodecReg()");
  return ReadI2C(address, value);
}

void CAudioDriver_AK2443::DumpCodecReg() {
  if (!DBG_ON(KCOMMON)) return;
  sprint("\r\n");
  sprint("Register \tI2C\tArray value\r\n");
  for (UINT8 address = AK2443_REVNUM; address < AK2443_NUM_OF_REG; ++address) {
    UINT8 value = 0;
    if (ReadI2C(address, value))
      sprint("AK2443[0x%02x] :\t0x%02x\t0x%02x\r\n", address, value, m_cRegVal[address]);
    else
      sprint("AK2443[0x%02x] :\tRead FAIL\t0x%02x\r\n", address, m_cRegVal[address]);
  }
  sprint("\r\n");
}

// ---- Master clock ----

void CAudioDriver_AK2443::MasterClockOn() {
  DM320_GIO_SetMode(DM340_GIO_AK_MCLK, eDM320_GIO_MODE_FUNCTION1);
}

void CAudioDriver_AK2443::MasterClockOff() {
  DM320_GIO_SetMode(DM340_GIO_AK_MCLK, eDM320_GIO_MODE_GENERAL_OUTPUT);
  DM320_GIO_BitClear(DM340_GIO_AK_MCLK);
}

// ---- Set-up ----

void CAudioDriver_AK2443::Reset() {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::Reset()");
  WriteI2C(AK2443_RESET, 0);
  Configure(nullptr);
}

void CAudioDriver_AK2443::Configure(void*) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::Configure()");
  DM320_GIO_BitClear(DM340_GIO_AK_RESET);
  NU_Sleep(1);
  DM320_GIO_BitSet(DM340_GIO_AK_RESET);
  // The reset pulse put every register of the chip to 0; a shadow that still held the values
  // from before would make the next read-modify-write bring them back.
  std::memset(m_cRegVal, 0, sizeof m_cRegVal);
  CLKC_setClockOutConfig(CLKC_PLLA_IN, 2);

  const UINT8 writes[][2] = {
      {AK2443_CLKCNT, 0x77},
      {AK2443_MCLKSET, 0x1B},
      {AK2443_DACIFCNT, 0x62},
      {AK2443_DACGAIN, 0},
      {AK2443_DACTRL, 2},
      {AK2443_LEFTVOL, 0},
      {AK2443_RIGHTVOL, 0},
      {AK2443_POPMUTE, 0x40},
      {AK2443_VR2SET, LoudGainNormal},
      {AK2443_VR6SET, LoudGainNormal},
      {AK2443_VR3SET, EpGainNormal},
      {AK2443_VR4SET, EpGainNormal},
      {AK2443_RXATTSET, static_cast<UINT8>(PcmRxVol[m_cPcmRxVolLevel] + m_cPcmRxGain)},
      {AK2443_TXVRSET, PcmTxGainMic},
      {AK2443_PDCNT2, 0},
      {AK2443_RXPTHCNT1, 0},
      {AK2443_RXPTHCNT2, 0},
      {AK2443_RXPTHCNT3, 0},
      {AK2443_RXPTHCNT4, 0},
      {AK2443_RXPTHCNT5, 0},
  };
  for (const auto& w : writes) WriteI2C(w[0], w[1]);
}

// ---- Routes ----

// The registers a source needs before any of its routes: clocks, interfaces, power.
bool CAudioDriver_AK2443::RouteSetUp(SOUND_SOURCE s) {
  bool ok = true;
  auto write = [&](UINT8 address, UINT8 value) { ok = WriteI2C(address, value) && ok; };
  auto bits = [&](UINT8 address, UINT8 b) { ok = SetBits(address, b) && ok; };
  const UINT8* r = m_cRegVal;
  switch (s) {
    case SOURCE_DM340_DSP:
      MasterClockOn();
      write(AK2443_CLKCNT, static_cast<UINT8>((r[AK2443_CLKCNT] & 0x0F) | 0x70));
      write(AK2443_MCLKSET, static_cast<UINT8>(r[AK2443_MCLKSET] & 0x3F));
      write(AK2443_DACIFCNT, 0x62);
      write(AK2443_LEFTVOL, 0);
      write(AK2443_RIGHTVOL, 0);
      bits(AK2443_PDCNT2, 0x81);
      bits(AK2443_PDCNT1, 0x04);
      break;
    case SOURCE_DACIF1:
      MasterClockOn();
      write(AK2443_MCLKSET, static_cast<UINT8>((r[AK2443_MCLKSET] & 0x3F) | 0x40));
      write(AK2443_DACIFCNT, 0x74);
      write(AK2443_LEFTVOL, 0);
      write(AK2443_RIGHTVOL, 0);
      bits(AK2443_PDCNT2, 0x81);
      break;
    case SOURCE_PCM_IN:
      MasterClockOn();
      write(AK2443_CLKCNT, static_cast<UINT8>((r[AK2443_CLKCNT] & 0x0F) | 0x70));
      write(AK2443_CLKCNT2, static_cast<UINT8>((r[AK2443_CLKCNT2] & 0x70) | 0x08));
      write(AK2443_PCMIFCNT, 0x08);
      write(AK2443_CODECSET, 0x10);
      bits(AK2443_PDCNT2, 0x81);
      bits(AK2443_PDCNT1, 0x08);
      bits(AK2443_PDCNT3, 0x20);
      break;
    case SOURCE_CAM_MIC:
      MasterClockOn();
      write(AK2443_CLKCNT, static_cast<UINT8>((r[AK2443_CLKCNT] & 0x0F) | 0x70));
      write(AK2443_CLKCNT2, static_cast<UINT8>((r[AK2443_CLKCNT2] & 0x70) | 0x08));
      write(AK2443_PCMIFCNT, 0x02);
      write(AK2443_CODECSET, 0x10);
      write(AK2443_ALCTIM, 0);
      write(AK2443_ALCTRL2, 0x37);
      write(AK2443_IPGACTRL, 0x10);
      write(AK2443_ALCTRL1, 0x61);
      bits(AK2443_PDCNT3, 0x91);
      bits(AK2443_PDCNT1, 0x08);
      break;
    default:  // the melody input needs nothing of its own
      break;
  }
  return ok;
}

// The path bits of one source towards the sink: the loudspeaker when asked for, else the ear
// speaker. Answers 1 when the route was made, 0 when the sink is not one this source reaches.
int CAudioDriver_AK2443::RouteToSinks(SOUND_SOURCE s, SOUND_SINK sink, bool* writes_ok) {
  if (s == SOURCE_CAM_MIC) {
    if (sink != SINK_PCM_OUT) {
      RouteRefused(s, sink);
      return 0;
    }
    *writes_ok = WriteI2C(AK2443_TXPTHCNT, 0x11) && *writes_ok;
    DBG_LINE(KAUDIO_DRV, "[AK] Route : Cam MIC - PCM Out");
    return 1;
  }
  bool loud;
  if (sink & SINK_LOUD_SPK) loud = true;
  else if (sink & SINK_EP_SPK) loud = false;
  else {
    RouteRefused(s, sink);
    return 0;
  }
  const PathBits p = RouteBits(s, loud);
  bool ok = SetBits(AK2443_RXPTHCNT1, p.rx1);
  ok = SetBits(AK2443_RXPTHCNT2, p.rx2) && ok;
  ok = SetBits(AK2443_RXPTHCNT3, p.rx3) && ok;
  ok = SetBits(AK2443_RXPTHCNT4, p.rx4) && ok;
  *writes_ok = ok && *writes_ok;
  DBG_LINE(KAUDIO_DRV, "%s", RouteName(s, loud));
  return 1;
}

bool CAudioDriver_AK2443::SetRoute(SOUND_SOURCE source, SOUND_SINK sink) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::SetRoute() [0x%04x - 0x%04x]", source, sink);
  const UINT32 sources = source != SOURCE_NONE ? source : m_eSoundSource;
  const SOUND_SINK sinks = static_cast<SOUND_SINK>(sink != SINK_NONE ? sink : m_eSoundSink);
  bool result = false;
  bool writes_ok = true;
  for (SOUND_SOURCE s : kRoutedSources) {
    if (!(sources & s)) continue;
    if (source != SOURCE_NONE) writes_ok = RouteSetUp(s) && writes_ok;
    result = RouteToSinks(s, sinks, &writes_ok) != 0;
  }
  // A route the chip did not fully take is not a route: the caller must not play into it.
  if (!writes_ok) result = false;
  if (result) {
    m_eSoundSource |= source;
    m_eSoundSink |= sink;
  }
  return result;
}

bool CAudioDriver_AK2443::IsRouteSet(SOUND_SOURCE source, SOUND_SINK sink) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::IsRouteSet() [0x%04x - 0x%04x]", source, sink);
  return (source & m_eSoundSource) && (sink & m_eSoundSink);
}

// Clears one source's path bits in the shadow only; answers 0 when the sink is not one the
// source reaches. Both sinks are cleared when both are asked for, since a source can be
// routed to both (the forced loudspeaker-and-ear output).
int CAudioDriver_AK2443::RemoveFromSinks(SOUND_SOURCE s, SOUND_SINK sink) {
  UINT8* r = m_cRegVal;
  auto clear = [r](UINT8 address, UINT8 bits) { r[address] &= static_cast<UINT8>(~bits); };
  if (s == SOURCE_CAM_MIC) {
    if (sink != SINK_PCM_OUT) {
      RouteRefused(s, sink);
      return 0;
    }
    clear(AK2443_TXPTHCNT, 0x13);
    clear(AK2443_PDCNT3, 0x20);
    return 1;
  }
  if (!(sink & (SINK_LOUD_SPK | SINK_EP_SPK))) {
    RouteRefused(s, sink);
    return 0;
  }
  if (sink & SINK_LOUD_SPK) {
    const PathBits p = RouteBits(s, true);
    clear(AK2443_RXPTHCNT1, p.rx1);
    clear(AK2443_RXPTHCNT2, p.rx2);
    clear(AK2443_RXPTHCNT3, p.rx3);
    clear(AK2443_RXPTHCNT4, p.rx4);
    if (IsDac(s)) clear(AK2443_PDCNT2, 0x04);
  }
  if (sink & SINK_EP_SPK) {
    const PathBits p = RouteBits(s, false);
    clear(AK2443_RXPTHCNT1, p.rx1);
    clear(AK2443_RXPTHCNT2, p.rx2);
    clear(AK2443_RXPTHCNT3, p.rx3);
    clear(AK2443_RXPTHCNT4, p.rx4);
    clear(AK2443_PDCNT2, IsDac(s) ? 0x34 : 0x30);
  }
  return 1;
}

bool CAudioDriver_AK2443::RemoveRoute(SOUND_SOURCE source, SOUND_SINK sink) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::RemoveRoute() [0x%04x - 0x%04x]", source, sink);
  const UINT32 sources = source != SOURCE_NONE ? source : m_eSoundSource;
  const SOUND_SINK sinks = static_cast<SOUND_SINK>(sink != SINK_NONE ? sink : m_eSoundSink);
  bool result = false;
  for (SOUND_SOURCE s : kRoutedSources) {
    if (sources & s) result = RemoveFromSinks(s, sinks) != 0;
  }
  if (result) {
    m_eSoundSource &= ~static_cast<UINT32>(source);
    m_eSoundSink &= ~static_cast<UINT32>(sink);
  }
  return result;
}

bool CAudioDriver_AK2443::RemoveAllRoutes() {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::RemoveAllRoutes()");
  m_eSoundSource = SOURCE_NONE;
  m_eSoundSink = SINK_NONE;
  for (UINT8 address : {AK2443_RXPTHCNT1, AK2443_RXPTHCNT2, AK2443_RXPTHCNT3, AK2443_RXPTHCNT4,
                        AK2443_TXPTHCNT}) {
    m_cRegVal[address] = 0;
  }
  return true;
}

// ---- Start, stop, power ----

void CAudioDriver_AK2443::Start() {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::Start()");
  const bool dac = m_eSoundSource & (SOURCE_DM340_DSP | SOURCE_DACIF1);
  if (m_eSoundSink & SINK_LOUD_SPK) {
    SetBits(AK2443_PDCNT2, dac ? 0x04 : 0x00);
    DBG_LINE(KAUDIO_DRV, "[AK] Loud Speaker START");
  }
  if (m_eSoundSink & SINK_EP_SPK) {
    SetBits(AK2443_PDCNT2, dac ? 0x34 : 0x30);
    // The ear amplifier needs its time before the path is used, or the headset pops.
    NU_Sleep(30);
    DBG_LINE(KAUDIO_DRV, "[AK] EP Speaker START");
  }
  if (m_eSoundSink & SINK_PCM_OUT) {
    SetBits(AK2443_PDCNT3, 0x20);
    DBG_LINE(KAUDIO_DRV, "[AK] Cam MIC START");
  }
}

void CAudioDriver_AK2443::Stop() {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::Stop()");
  m_eSoundSource = SOURCE_NONE;
  m_eSoundSink = SINK_NONE;
  if (m_cRegVal[AK2443_RXPTHCNT4] != 0) {
    WriteI2C(AK2443_RXPTHCNT4, 0);
    WriteI2C(AK2443_RXPTHCNT3, 0);
    WriteI2C(AK2443_RXPTHCNT2, 0);
    WriteI2C(AK2443_RXPTHCNT1, 0);
  }
  if (m_cRegVal[AK2443_TXPTHCNT] != 0) WriteI2C(AK2443_TXPTHCNT, 0);
  WriteI2C(AK2443_PDCNT3, 0);
  WriteI2C(AK2443_PDCNT2, 0);
  WriteI2C(AK2443_PDCNT1, 0);
  MasterClockOff();
  DBG_LINE(KAUDIO_DRV, "[AK] All clock & ak-amp Stop.");
}

void CAudioDriver_AK2443::SetPower(bool on, int modules) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::SetPower(%d, 0x%08x)", on ? 1 : 0, modules);
  const UINT32 m = static_cast<UINT32>(modules);
  if (m & CODEC_POWER_MST_CLK) on ? MasterClockOn() : MasterClockOff();

  struct Block {
    UINT32 module;
    UINT8 bits;
  };
  static const Block kPd1[] = {{CODEC_POWER_CKI, 0x01}, {CODEC_POWER_CKO, 0x02},
                               {CODEC_POWER_PLL1, 0x04}, {CODEC_POWER_PLL2, 0x08},
                               {CODEC_POWER_PLL3, 0x10}};
  static const Block kPd2[] = {{CODEC_POWER_RX_SUM, 0x81}, {CODEC_POWER_RX_BUFF, 0x02},
                               {CODEC_POWER_DAC, 0x04},    {CODEC_POWER_RCV_AMP, 0x08},
                               {CODEC_POWER_EP_AMP, 0x30}, {CODEC_POWER_HF_AMP, 0x40}};
  static const Block kPd3[] = {{CODEC_POWER_MIC_AMP1, 0x05}, {CODEC_POWER_MIC_AMP2, 0x0A},
                               {CODEC_POWER_TX_SUM, 0x10},   {CODEC_POWER_CODEC, 0x20},
                               {CODEC_POWER_TX_OUT, 0x40},   {CODEC_POWER_ALCAMP1, 0x80}};
  auto apply = [&](UINT8 address, const Block* blocks, size_t count) {
    UINT8 bits = 0;
    for (size_t i = 0; i < count; ++i)
      if (m & blocks[i].module) bits |= blocks[i].bits;
    const UINT8 now = m_cRegVal[address];
    WriteI2C(address, static_cast<UINT8>(on ? (now | bits) : (now & ~bits)));
  };
  apply(AK2443_PDCNT1, kPd1, std::size(kPd1));
  apply(AK2443_PDCNT2, kPd2, std::size(kPd2));
  apply(AK2443_PDCNT3, kPd3, std::size(kPd3));
}

// ---- Volumes, gains, tone ----

int CAudioDriver_AK2443::SetVolume(int index) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::SetVolume(%d)", index);
  if (index >= 0 && index <= 14) {
    const bool ear = m_eSoundSink & SINK_EP_SPK;
    const UINT8* table = ear ? EarMasterVol : LoudMasterVol;
    const bool left = WriteI2C(AK2443_LEFTVOL, table[index]);
    const bool right = WriteI2C(AK2443_RIGHTVOL, table[index]);
    if (!left || !right) {
      // The chip kept (at least part of) its old volume: answer the index still in force.
      return IndexOf(table, 15, m_cRegVal[AK2443_LEFTVOL]);
    }
    if (DBG_ON(KAUDIO_DRV)) {
      if (ear) sprintln("[AK] Ear Master Volume : %d", index);
      else sprintln("[AK] Loud Master Volume : %d", index);
    }
    return index;
  }
  DBG_LINE(KERROR, "[ERROR] Volume index is invalid! (index=%d)", index);
  const int in_force = IndexOf(LoudMasterVol, 15, m_cRegVal[AK2443_LEFTVOL]);
  if (in_force < 0 && DBG_ON(KERROR))
    sprintln("[ERROR] MASTERVOL is not matched with volume index!");
  return in_force;
}

void CAudioDriver_AK2443::SetMute(bool mute) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::SetMute(%d)", mute ? 1 : 0);
  const UINT8 now = m_cRegVal[AK2443_DACTRL];
  WriteI2C(AK2443_DACTRL, static_cast<UINT8>(mute ? (now | 0x80) : (now & ~0x80)));
}

// The PCM input's attenuation with the equaliser's extra gain, kept inside the register's
// range: a negative sum is the loudest setting, not a wrapped byte, and the silent setting
// stays silent whatever the equaliser asks.
bool CAudioDriver_AK2443::SetPcmRxReg(int value) {
  int att = kMaxPcmRxAtt;
  if (value < kMaxPcmRxAtt) {
    att = value + static_cast<INT8>(m_cPcmRxExtraGain);
    if (att < 0) att = 0;
    if (att > kMaxPcmRxAtt) att = kMaxPcmRxAtt;
  }
  return WriteI2C(AK2443_RXATTSET, static_cast<UINT8>(att));
}

bool CAudioDriver_AK2443::SetPcmRxVolume(int index) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::SetPcmRxVolume(%d)", index);
  int value;
  if (index == 0) {
    m_cPcmRxVolLevel = 0;
    value = PcmRxVol[0];
  } else if (index >= 1 && index <= 7) {
    m_cPcmRxVolLevel = static_cast<UINT8>(index);
    value = PcmRxVol[index] + m_cPcmRxGain;
  } else if (index == 8) {
    value = 0;
    DBG_LINE(KAUDIO_DRV, "[AK] PcmRx Volume : MAX");
  } else {
    DBG_LINE(KERROR, "[ERROR] RcmRx Volume index is invalid! (index=%d)", index);
    return false;
  }
  if (!SetPcmRxReg(value)) return false;
  DBG_LINE(KAUDIO_DRV, "[AK] PcmRx Volume : %d", index);
  return true;
}

bool CAudioDriver_AK2443::SetPcmRxExtraGain(int gain) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::SetPcmRxExtraGain(%d)", gain);
  m_cPcmRxExtraGain = static_cast<UINT8>(gain);
  return SetPcmRxReg(PcmRxVol[m_cPcmRxVolLevel] + m_cPcmRxGain);
}

int CAudioDriver_AK2443::SetSourceGain(SOUND_SOURCE source, int gain) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::SetSourceGain(0x%04x, %d)", source, gain);
  switch (source) {
    case SOURCE_PCM_IN:
      if (gain < 0 || gain > kMaxPcmInGain) {
        DBG_LINE(KERROR, "[ERROR] PMC_IN gain reg is invalid! (nGain=0x%02x)", gain);
        return -1;
      }
      m_cPcmRxGain = static_cast<UINT8>(gain);
      if (!SetPcmRxReg(PcmRxVol[m_cPcmRxVolLevel] + m_cPcmRxGain)) return -1;
      DBG_LINE(KAUDIO_DRV,
               "[AK] RXATT1 reg : 0x%02x(gain) + 0x%02x(vol:%d) [ + 0x%02x(extra gain) ]",
               m_cPcmRxGain, PcmRxVol[m_cPcmRxVolLevel], m_cPcmRxVolLevel, m_cPcmRxExtraGain);
      return gain;
    case SOURCE_CAM_MIC:
    case SOURCE_MELODY_IN:
    case SOURCE_DM340_DSP:
    case SOURCE_DACIF1:
      return -1;
    default:
      DBG_LINE(KERROR, "[ERROR] SoundSource is not surpported!");
      return -1;
  }
}

int CAudioDriver_AK2443::SetSinkGain(SOUND_SINK sink, int gain) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::SetSinkGain(0x%04x, %d)", sink, gain);
  const UINT8 g = static_cast<UINT8>(gain);
  switch (sink) {
    case SINK_EP_SPK: {
      if (gain < 0 || gain > kMaxSinkGain) {
        DBG_LINE(KERROR, "[ERROR] VR3/4 gain reg is invalid! (nGain=0x%02x)", gain);
        return -1;
      }
      const bool a = WriteI2C(AK2443_VR3SET, g);
      const bool b = WriteI2C(AK2443_VR4SET, g);
      if (!a || !b) return -1;
      DBG_LINE(KAUDIO_DRV, "[AK] VR3/4 gain reg : 0x%02x", gain);
      return gain;
    }
    case SINK_LOUD_SPK: {
      if (gain < 0 || gain > kMaxSinkGain) {
        DBG_LINE(KERROR, "[ERROR] VR2/6 gain reg is invalid! (nGain=0x%02x)", gain);
        return -1;
      }
      const bool a = WriteI2C(AK2443_VR2SET, g);
      const bool b = WriteI2C(AK2443_VR6SET, g);
      if (!a || !b) return -1;
      DBG_LINE(KAUDIO_DRV, "[AK] VR2/6 gain reg : 0x%02x", gain);
      return gain;
    }
    case SINK_PCM_OUT:
      if (gain < 0 || gain > kMaxPcmOutGain) {
        DBG_LINE(KERROR, "[ERROR] TXVR gain reg is invalid! (nGain=0x%02x)", gain);
        return -1;
      }
      if (!WriteI2C(AK2443_TXVRSET, g)) return -1;
      DBG_LINE(KAUDIO_DRV, "[AK] TXVR gain reg : 0x%02x", gain);
      return gain;
    default:
      DBG_LINE(KERROR, "[ERROR] SoundSink is not surpported!");
      return -1;
  }
}

int CAudioDriver_AK2443::SetBassBoost(int index) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::SetBassBoost(%d)", index);
  if (index >= 0 && index <= 3) {
    if (!WriteI2C(AK2443_DACGAIN, BaseBoost[index]))
      return IndexOf(BaseBoost, 4, m_cRegVal[AK2443_DACGAIN]);
    DBG_LINE(KAUDIO_DRV, "[AK] BassBoost index : %d.", index);
    return index;
  }
  DBG_LINE(KERROR, "[ERROR] BassBoost index is invalid!");
  const int in_force = IndexOf(BaseBoost, 4, m_cRegVal[AK2443_DACGAIN]);
  if (in_force < 0 && DBG_ON(KERROR))
    sprintln("[ERROR] DACGAIN is not matched with BaseBoost index!");
  return in_force;
}

int CAudioDriver_AK2443::SetTreble(int) {
  DBG_LINE(KAUDIO_DRV, "[WARN] SetTreble() is not supported!");
  return -1;
}

void CAudioDriver_AK2443::SetSampleFreq(int hz) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::SetSampleFreq(%d)", hz);
  struct Rate {
    int hz;
    UINT8 code;
    UINT8 mclk;
  };
  static const Rate kRates[] = {{8000, 6, 0x12},  {11025, 1, 0x24}, {12000, 2, 0x24},
                                {16000, 3, 0x1B}, {22050, 4, 0x1B}, {24000, 5, 0x1B},
                                {32000, 6, 0x1B}, {44100, 7, 0x1B}, {48000, 8, 0x1B}};
  Rate rate{44100, 7, 0x1B};
  for (const Rate& r : kRates)
    if (r.hz == hz) rate = r;
  const UINT8* s = m_cRegVal;
  WriteI2C(AK2443_DACTRL, static_cast<UINT8>((s[AK2443_DACTRL] & 0x80) | (hz == 8000 ? 3 : 2)));
  WriteI2C(AK2443_CLKCNT, static_cast<UINT8>((s[AK2443_CLKCNT] & 0xF0) | rate.code));
  WriteI2C(AK2443_MCLKSET, static_cast<UINT8>((s[AK2443_MCLKSET] & 0x40) | rate.mclk));
  DBG_LINE(KAUDIO_DRV, "[AK] Sampling Frequency : %d", hz);
}

bool CAudioDriver_AK2443::InvokeCodecAdvanceFunction(int code, void* p1, void* p2) {
  DBG_LINE(KAUDIO_DRV, "[AK] CAudioDriver_AK2443::InvokeCodecAdvanceFunction(%d)", code);
  const bool needs_p1 = code == CODEC_GET_REG || code == CODEC_SET_REG ||
                        code == CODEC_SET_PCMRX_VOL || code == CODEC_SET_EXTRA_GAIN;
  const bool needs_p2 = code == CODEC_GET_REG || code == CODEC_SET_REG;
  if ((needs_p1 && !p1) || (needs_p2 && !p2)) return false;
  switch (code) {
    case CODEC_GET_REG:
      return GetCodecReg(*static_cast<UINT8*>(p1), *static_cast<UINT8*>(p2));
    case CODEC_SET_REG:
      return SetCodecReg(*static_cast<UINT8*>(p1), *static_cast<UINT8*>(p2));
    case CODEC_DUMP_REG:
      DumpCodecReg();
      return true;
    case CODEC_SET_PCMRX_VOL:
      return SetPcmRxVolume(*static_cast<int*>(p1));
    case CODEC_SET_EXTRA_GAIN:
      return SetPcmRxExtraGain(*static_cast<int*>(p1));
    default:
      DBG_LINE(KERROR, "[ERROR] Invalid Advance Function!");
      return false;
  }
}
