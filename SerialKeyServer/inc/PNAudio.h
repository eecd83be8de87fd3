// The shell's audio node: the codec's gains, power and routing, mute, silent mode, the ear
// jack and Bluetooth paths, volume, bass boost and the sample rate set by hand, and a dump of
// the codec's registers. Every command goes straight to the audio manager or its codec
// driver; the node keeps nothing of its own.

#pragma once

#include "SerialKeyServer/inc/SerialParser.h"
#include "drivers/audio/audio_manager.h"

class CPNAudio : public CParserNode {
 public:
  CPNAudio();

  void Parser(wstrvector words) override;
  void PrintCmd() override;

  void OnAK2443Info();
  void OnSetVolume(int index);
  void OnSetMidiVolume(int index);
  void OnSetBassBoost(int index);
  void OnSetEarjack(bool on);
  void OnSetBluetooth(bool on);
  void OnSetMute(bool on);
  void OnSetSilentModeMute(bool on);
  void OnSetAkPower(bool on);
  void OnSetAmpPower(bool on);
  void OnSetVR(int db);
  void OnSetEarVR(int db);
  void OnSetBtVR(int db);
  void OnSetRxATT(int db);
  void OnSetEarRxATT(int db);
  void OnSetTxVR(int db);
  void OnSetSampleFreqIndex(int index);
  void OnSetAvSync(int offset);

  CAudioManager* m_pAudioManager;  // the singleton; not owned
};
