// The audio codec as the audio manager sees it: routes from sources to sinks, power blocks,
// volumes, gains and the sample rate, whatever chip is on the board.

#pragma once

#include "base/types.h"

// Where sound comes from (bits, may be combined).
enum SOUND_SOURCE : UINT32 {
  SOURCE_NONE = 0,
  SOURCE_MIC = 1,
  SOURCE_FM_RADIO = 2,
  SOURCE_EP_MIC = 4,
  SOURCE_HF_MIC = 8,
  SOURCE_CAM_MIC = 16,
  SOURCE_MELODY_IN = 32,
  SOURCE_PCM_IN = 64,
  SOURCE_AUX_IN = 128,
  SOURCE_DM340_DSP = 256,
  SOURCE_DACIF1 = 512,
};

// Where sound goes (bits).
enum SOUND_SINK : UINT32 {
  SINK_NONE = 0,
  SINK_RCV_SPK = 1,
  SINK_EP_SPK = 2,
  SINK_HF_SPK = 4,
  SINK_LOUD_SPK = 8,
  SINK_PCM_OUT = 16,
  SINK_I2S_OUT = 32,
  SINK_MIC_OUT = 64,
  SINK_EX_OUT = 128,
};

// Codec blocks for SetPower (bit masks).
enum : UINT32 {
  CODEC_POWER_MST_CLK = 0x1,
  CODEC_POWER_CKI = 0x2,
  CODEC_POWER_CKO = 0x4,
  CODEC_POWER_PLL1 = 0x10,
  CODEC_POWER_PLL2 = 0x20,
  CODEC_POWER_PLL3 = 0x40,
  CODEC_POWER_RX_SUM = 0x80,
  CODEC_POWER_RX_BUFF = 0x100,
  CODEC_POWER_DAC = 0x200,
  CODEC_POWER_RCV_AMP = 0x400,
  CODEC_POWER_EP_AMP = 0x800,
  CODEC_POWER_HF_AMP = 0x1000,
  CODEC_POWER_MIC_AMP1 = 0x2000,
  CODEC_POWER_MIC_AMP2 = 0x4000,
  CODEC_POWER_TX_SUM = 0x8000,
  CODEC_POWER_CODEC = 0x10000,
  CODEC_POWER_TX_OUT = 0x20000,
  CODEC_POWER_ALCAMP1 = 0x40000,
  CODEC_POWER_ALL = 0xFFFFFFFF,
};

// Codes of InvokeCodecAdvanceFunction.
enum : int {
  CODEC_FUNC_BASE = 4096,
  CODEC_FUNC_BASE_START = 4096,
  CODEC_GET_REG = 4096,        // p1: register (UINT8), p2: value read (UINT8)
  CODEC_SET_REG = 4097,        // p1: register (UINT8), p2: value to write (UINT8)
  CODEC_DUMP_REG = 4098,
  CODEC_SET_PCMRX_VOL = 4099,  // p1: volume index (int)
  CODEC_SET_EXTRA_GAIN = 4100, // p1: gain (int)
  CODEC_FUNC_BASE_END = 4115,
};

class CAudioDriverInterface {
 public:
  virtual void Reset() = 0;
  virtual void Configure(void* configuration) = 0;
  // A source of SOURCE_NONE means the sources routed now, a sink of SINK_NONE the sinks routed
  // now: the manager moves the current sound to another sink that way.
  virtual bool SetRoute(SOUND_SOURCE source, SOUND_SINK sink) = 0;
  virtual bool IsRouteSet(SOUND_SOURCE source, SOUND_SINK sink) = 0;
  virtual bool RemoveRoute(SOUND_SOURCE source, SOUND_SINK sink) = 0;
  virtual bool RemoveAllRoutes() = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void SetPower(bool on, int modules) = 0;
  virtual int SetVolume(int index) = 0;
  virtual void SetMute(bool mute) = 0;
  virtual int SetSourceGain(SOUND_SOURCE source, int gain) = 0;
  virtual int SetSinkGain(SOUND_SINK sink, int gain) = 0;
  virtual int SetBassBoost(int index) = 0;
  virtual int SetTreble(int index) = 0;
  virtual void SetSampleFreq(int hz) = 0;
  virtual bool InvokeCodecAdvanceFunction(int code, void* p1, void* p2) = 0;

  virtual ~CAudioDriverInterface() = default;
};
