// The driver of the board's audio codec, an AK2443 on the two-wire bus at I2C_AK2443_ID.
//
// The chip's registers cannot be read cheaply, so the driver keeps a shadow of all 39 and
// builds every change as shadow-plus-bits. A register's shadow follows the chip: it changes
// only when the chip took the write; a write the chip refused is reported (error line and a
// non-fatal report) and makes the operation answer failure. RemoveRoute and RemoveAllRoutes
// are the exception by design: they only clear path bits in the shadow, and the next route
// write or Start carries the change to the chip.
//
// Routes join sources (the DSP's audio port, the second DAC interface, the melody input, the
// PCM input, the camcorder microphone) to sinks (loudspeaker, ear speaker, PCM output); the
// codec's master clock comes from the chip's clock output on GIO 17.

#pragma once

#include "base/types.h"
#include "drivers/audio/audio_driver.h"

enum AK2443_REG : UINT8 {
  AK2443_Reserved = 0,
  AK2443_RESET = 1,
  AK2443_REVNUM = 2,
  AK2443_PDCNT1 = 3,
  AK2443_PDCNT2 = 4,
  AK2443_PDCNT3 = 5,
  AK2443_POPMUTE = 6,
  AK2443_RXPTHCNT1 = 7,
  AK2443_RXPTHCNT2 = 8,
  AK2443_RXPTHCNT5 = 9,
  AK2443_STADDCNT = 10,
  AK2443_TXPTHCNT = 11,
  AK2443_RXATTSET = 12,
  AK2443_TXVRSET = 13,
  AK2443_VR1SET = 14,
  AK2443_VR2SET = 15,
  AK2443_VR3SET = 16,
  AK2443_VR4SET = 17,
  AK2443_VR5SET = 18,
  AK2443_TXATTSET = 19,
  AK2443_VRSTSET = 20,
  AK2443_DACTRL = 21,
  AK2443_LEFTVOL = 22,
  AK2443_RIGHTVOL = 23,
  AK2443_CLKCNT = 24,
  AK2443_DACIFCNT = 25,
  AK2443_DACGAIN = 26,
  AK2443_CLKCNT2 = 27,
  AK2443_RXATT2SET = 28,
  AK2443_PCMIFCNT = 29,
  AK2443_CODECSET = 30,
  AK2443_VR6SET = 31,
  AK2443_RXPTHCNT3 = 32,
  AK2443_RXPTHCNT4 = 33,
  AK2443_MCLKSET = 34,
  AK2443_ALCTIM = 35,
  AK2443_ALCTRL1 = 36,
  AK2443_ALCTRL2 = 37,
  AK2443_IPGACTRL = 38,
  AK2443_NUM_OF_REG = 39,
};

// Volume tables, by index.
extern const UINT8 LoudMasterVol[15];
extern const UINT8 EarMasterVol[15];
extern const UINT8 PcmRxVol[8];
extern const UINT8 BaseBoost[4];
inline constexpr int BtMasterVol = 10;  // the volume index of the Bluetooth headset path

// Gains; the serial shell's audio node changes them at run time.
extern UINT8 LoudGainNormal;
extern UINT8 LoudGainMovie;
extern UINT8 EpGainNormal;
extern UINT8 EpGainBT;
extern UINT8 PcmRxGainNormal;
extern UINT8 PcmRxGainEarjack;
extern UINT8 PcmTxGainMic;

class CAudioDriver_AK2443 : public CAudioDriverInterface {
 public:
  CAudioDriver_AK2443();

  void Reset() override;
  void Configure(void* configuration) override;
  bool SetRoute(SOUND_SOURCE source, SOUND_SINK sink) override;
  bool IsRouteSet(SOUND_SOURCE source, SOUND_SINK sink) override;
  bool RemoveRoute(SOUND_SOURCE source, SOUND_SINK sink) override;
  bool RemoveAllRoutes() override;
  void Start() override;
  void Stop() override;
  void SetPower(bool on, int modules) override;
  int SetVolume(int index) override;
  void SetMute(bool mute) override;
  int SetSourceGain(SOUND_SOURCE source, int gain) override;
  int SetSinkGain(SOUND_SINK sink, int gain) override;
  int SetBassBoost(int index) override;
  int SetTreble(int index) override;
  void SetSampleFreq(int hz) override;
  bool InvokeCodecAdvanceFunction(int code, void* p1, void* p2) override;

  bool WriteI2C(UINT8 address, UINT8 value);
  bool ReadI2C(UINT8 address, UINT8& value);
  bool SetPcmRxReg(int value);
  bool SetPcmRxVolume(int index);
  bool SetPcmRxExtraGain(int gain);
  void DumpCodecReg();
  bool SetCodecReg(UINT8 address, UINT8 value);
  bool GetCodecReg(UINT8 address, UINT8& value);

  UINT8 m_cRegVal[AK2443_NUM_OF_REG];
  UINT8 m_cPcmRxVolLevel;  // 0..7
  UINT8 m_cPcmRxGain;      // 0..19
  UINT8 m_cPcmRxExtraGain; // the equaliser's gain on the PCM input, as its low byte
  UINT32 m_eSoundSource;
  UINT32 m_eSoundSink;

 private:
  // shadow | bits, written; false when the chip refused it.
  bool SetBits(UINT8 address, UINT8 bits);
  void MasterClockOn();
  void MasterClockOff();
  bool RouteSetUp(SOUND_SOURCE source);
  int RouteToSinks(SOUND_SOURCE source, SOUND_SINK sink, bool* writes_ok);
  int RemoveFromSinks(SOUND_SOURCE source, SOUND_SINK sink);
};
