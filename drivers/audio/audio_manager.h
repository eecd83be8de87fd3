// The audio manager: the one place that decides where sound goes and how loud it is.
//
// The movie and music engines start and stop their content here, the short-sound player plays
// key and system sounds through the melody channel (the codec's PCM input), the camcorder
// records through it, and the ear jack, TV-out and Bluetooth headset events, the modem side's
// forced output path, the silent profile and the players' volume and equaliser settings all
// end here. The manager turns them into routes, gains, volumes and power states of the codec,
// switches the two board amplifiers (loudspeaker on GIO 18, ear on GIO 22, high is on) and
// tells the modem side when the Bluetooth headset should carry the sound.
//
// Locking: the operations that change routes or modes hold the board semaphore SM_AUDIO for
// their whole run and never call one another while holding it; volume, tone, sample-rate and
// amplifier entry points take no lock.

#pragma once

#include "base/superpage.h"
#include "base/types.h"
#include "drivers/audio/audio_driver.h"
#include "base/audio_path.h"
#include "platform/nucleus/nucleus.h"

// What is playing.
enum AUDIO_CONTENT : UINT8 {
  AUDIO_CONTENT_NONE = 0,
  AUDIO_CONTENT_MOVIE = 1,
  AUDIO_CONTENT_MUSIC = 2,
  AUDIO_CONTENT_DVBH = 3,
  AUDIO_CONTENT_DMB = 4,
};

enum AudioError : int {
  AUDIO_Available = 1,
  AUDIO_ERR_None = 0,
  AUDIO_ERR_NotSurpported = -1,
  AUDIO_ERR_DriverProblem = -2,
  AUDIO_ERR_MoviePlaying = -3,
  AUDIO_ERR_MusicPlaying = -4,
  AUDIO_ERR_DVBHPlaying = -5,
  AUDIO_ERR_MidiPlaying = -6,
  AUDIO_ERR_Recording = -7,
};

// How media may sound while the phone is in the silent profile.
enum SILENT_PLAY_MODE : int {
  NORMAL_MODE = 0,           // not silent
  SILENT_MODE = 1,           // silent: no loudspeaker
  PLAY_WITH_EARJACK = 2,
  PLAY_WITH_AV_HEADSET = 3,
  PLAY_IN_SILENT_MODE = 4,   // the user allowed playing aloud
};

// Bits of m_cAmpStatus: which outputs are powered.
enum : UINT8 {
  AMP_STATUS_SPEAKER = 0x01,
  AMP_STATUS_EAR = 0x10,
  AMP_STATUS_AV_HEADSET = 0x80,
};

class CAudioManager {
 public:
  CAudioManager();
  ~CAudioManager();
  CAudioManager(const CAudioManager&) = delete;
  CAudioManager& operator=(const CAudioManager&) = delete;

  static CAudioManager* CREATE();
  void Init();

  // Content, melody and recording (locked).
  int Play(AUDIO_CONTENT content);
  int Stop();
  int Record();
  int MidiPlay();
  int MidiStop();
  int IsAvailable();  // not locked

  // Amplifiers: the content's owner allows or withdraws them.
  void AmpPowerOn();
  void AmpPowerOff();

  // Volume and tone (not locked).
  int SetVolume(int index, AUDIO_CONTENT content);
  int GetVolume(AUDIO_CONTENT content);
  int SetMidiVolume(int index);
  int GetMidiVolume();
  void SetBassBoost(int index);
  void SetGainForEQ(int gain);
  void SetSampleFreq(int hz);
  void SetSampleFreqIndex(int index);

  // Events and modes (locked, but for GetSilentPlayMode).
  void SetMute(bool mute);
  void SetSilentModeMute(bool on);
  void SetPlayInSilent(bool play);
  SILENT_PLAY_MODE GetSilentPlayMode();
  void SetEarjack(bool inserted);
  void SetTVout(bool on);
  void SetBluetooth(bool connected);
  void SetOutput(AUDIO_PATH path);  // the caller has stored it in TheSuperPage.AudioPath
  void ReservePowerModuleOff(int modules);

  void SetFadeIn();
  void FadeInTimerEvent();  // the music engine task calls it on event bit 0x1000

  void CodecLock();
  void CodecUnlock();

  CAudioDriverInterface* m_pAudioDriver;
  AUDIO_CONTENT m_eContent;
  bool m_bMidiPlaying;
  bool m_bRecording;
  bool m_bAmpPowerOn;
  int m_nMMVolume;    // movie and music, 0..14
  int m_nDMBVolume;   // DVB-H and DMB, 0..14
  int m_nMidiVolume;  // melody channel, 0..7
  bool m_bIsMidiMaxVol;
  bool m_bVolumeMute;
  bool m_bMute;
  bool m_bSilentModeMute;
  SILENT_PLAY_MODE m_nSilentPlayMode;
  int m_nExtraGainForEQ;  // -9..9
  bool m_bFadeIn;
  int m_nFadeInLevel;
  UINT8 m_cAmpStatus;
  bool m_bInitialPlay;
  bool m_bIsNeedModuleOff;
  int m_nPowerModule;

  static CAudioManager* pSelf;

 private:
  void SetPhysicalAmp(bool on);
  void SetAmpPower(bool on);
  void SetMidiAmpPower(bool on);
  void SendHeadsetAudio(bool on, int channels, int sample_rate);
  SOUND_SINK ChooseSink(SOUND_SOURCE source);
  void MoveOutput(SOUND_SINK from, SOUND_SINK to);
  // A wired output on the ear side (the ear jack or the TV): its flag, the other one's, and its
  // own log lines.
  struct WiredOutput {
    bool SuperPage::*flag;
    bool SuperPage::*other;
    const char* on_text;
    const char* off_text;
    const char* blocked_text;
    bool moves_silent_mode;  // the ear jack lets a silent profile play
  };
  static const WiredOutput kEarjack;
  static const WiredOutput kTVout;
  void WiredOutputChanged(const WiredOutput& w, bool on);
  void ResetForcedPath();
  bool EarSideOutput() const;
  bool Playing() const { return m_eContent != AUDIO_CONTENT_NONE || m_bMidiPlaying; }

  NU_TIMER m_FadeInTimer;  // "FadeIn_Timer", while a fade-in runs
  bool m_bFadeInTimerCreated;
};

extern CAudioManager TheAudioManager;

// What the audio manager asks of the engines and the Bluetooth manager above it, installed by
// the start-up. The formats are the playing stream's channel count and sample rate (the
// Bluetooth headset's stream is set up with them); a member left null answers 2 channels at
// 44,100 Hz, and no remote control.
struct AudioManagerHooks {
  void (*movie_format)(int* channels, int* rate);  // the movie engine's clip
  void (*music_format)(int* channels, int* rate);  // the music engine's file
  bool (*headset_remote)();  // the headset's remote control keeps the amplifier on
};
void AudioManager_InstallHooks(const AudioManagerHooks& hooks);
