// The audio manager. The amplifier state (m_cAmpStatus) is kept apart from what plays:
// m_bAmpPowerOn records the content owner's wish across mute, silent and volume-0 periods, so
// that unmute, silent-off and a volume above 0 can power the amplifiers again. A forced output
// path from the modem side lasts until the next Stop, Record, or melody stop without content.

#include "drivers/audio/audio_manager.h"

#include "base/DBGUTL/debug.h"
#include "base/init_order.h"
#include "base/panic.h"
#include "base/platform.h"
#include "base/superpage.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "base/semaphore.h"
#include "drivers/audio/audio_driver_ak2443.h"
#include "base/ipc_categories.h"
#include "base/modem_port.h"
#include "platform/nucleus/nucleus.h"
#include "SysUtil/byte_stream.h"

CAudioManager* CAudioManager::pSelf = nullptr;
CAudioManager TheAudioManager INIT_ORDER(INIT_PRIO_AUDIO_MANAGER);

namespace {

constexpr int kDefaultVolume = 7;
constexpr int kMaxVolume = 14;
constexpr int kDefaultMidiVolume = 3;
constexpr int kMaxMidiVolume = 7;
constexpr int kMidiMaxIndex = 8;      // the melody channel's special maximum
constexpr int kMaxEqGain = 9;
constexpr UNSIGNED kFirstEarAmpWait = 100;  // ticks; the ear amplifier's first power-up pops
constexpr UNSIGNED kHeadsetMidiWait = 150;  // ticks for the headset to open its audio link
constexpr UNSIGNED kFadeInStep = 140;       // ticks between fade-in volume steps
constexpr UNSIGNED kFadeInEvent = 0x1000;   // in the music engine task's event group
constexpr int kMelodyPowerModules = CODEC_POWER_CODEC | CODEC_POWER_PLL2;

AudioManagerHooks gHooks{};

bool HeadsetRemote() { return gHooks.headset_remote && gHooks.headset_remote(); }

// The headset message to the modem side.

void FadeInTimerExpired(UNSIGNED) {
  NU_Set_Events(&GetSysInfoPtr(T_MUSICENGINE)->evGrp, kFadeInEvent, NU_OR);
}

bool ForcedPath() { return TheSuperPage.AudioPath != NORMAL_PATH; }
bool ForcedOtherThanMute() {
  return TheSuperPage.AudioPath != NORMAL_PATH && TheSuperPage.AudioPath != MUTE_MODE;
}
// The PCM input's gain follows the ear side unless the headset, the TV or a forced ear path
// already decided it.
bool PcmGainFollowsJack(bool other_ear_side) {
  return !TheSuperPage.BtAVAudioPath && !other_ear_side &&
         TheSuperPage.AudioPath != TO_EARJACK && TheSuperPage.AudioPath != TO_SPK_AND_EAR;
}

SOUND_SOURCE ContentSource(AUDIO_CONTENT content) {
  return content == AUDIO_CONTENT_DMB ? SOURCE_DACIF1 : SOURCE_DM340_DSP;
}

// Silent mode keeps the sound going to a wireless or wired headset; otherwise it silences it.
SILENT_PLAY_MODE SilentPlayMode() {
  if (TheSuperPage.BtAVAudioPath) return PLAY_WITH_AV_HEADSET;
  if (TheSuperPage.EarJack) return PLAY_WITH_EARJACK;
  return SILENT_MODE;
}

}  // namespace

void AudioManager_InstallHooks(const AudioManagerHooks& hooks) { gHooks = hooks; }

// ---- Life cycle ----

CAudioManager::CAudioManager()
    : m_pAudioDriver(new CAudioDriver_AK2443),
      m_eContent(AUDIO_CONTENT_NONE),
      m_bMidiPlaying(false),
      m_bRecording(false),
      m_bAmpPowerOn(false),
      m_nMMVolume(kDefaultVolume),
      m_nDMBVolume(kDefaultVolume),
      m_nMidiVolume(kDefaultMidiVolume),
      m_bIsMidiMaxVol(false),
      m_bVolumeMute(false),
      m_bMute(false),
      m_bSilentModeMute(false),
      m_nSilentPlayMode(NORMAL_MODE),
      m_nExtraGainForEQ(0),
      m_bFadeIn(false),
      m_nFadeInLevel(0),
      m_cAmpStatus(0),
      m_bInitialPlay(true),
      m_bIsNeedModuleOff(false),
      m_nPowerModule(0),
      m_FadeInTimer{},
      m_bFadeInTimerCreated(false) {
  pSelf = this;
}

CAudioManager::~CAudioManager() {
  delete m_pAudioDriver;
  if (pSelf == this) pSelf = nullptr;
}

CAudioManager* CAudioManager::CREATE() {
  if (!pSelf) new CAudioManager;
  return pSelf;
}

void CAudioManager::Init() {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::Init()");
  m_pAudioDriver->Configure(nullptr);
  int volume = m_nMidiVolume;
  m_pAudioDriver->InvokeCodecAdvanceFunction(CODEC_SET_PCMRX_VOL, &volume, nullptr);
}

void CAudioManager::CodecLock() {
  const int status = Semaphore_P(SM_AUDIO);
  if (status != 0 && DBG_ON(KAUDIO))
    sprintln("[AUDIO][ERROR] Semaphore problem... (error = %d)", status);
}

void CAudioManager::CodecUnlock() { Semaphore_V(SM_AUDIO); }

// ---- Where the sound goes ----

bool CAudioManager::EarSideOutput() const {
  const SuperPage& s = TheSuperPage;
  return s.EarJack || s.TVoutPath || s.BtAVAudioPath || s.AudioPath == TO_EARJACK ||
         s.AudioPath == TO_SPK_AND_EAR;
}

// The sink for content or melody by the forced path. Both loudspeaker and ear means two
// routes: the loudspeaker's is made here, the ear's is the caller's.
SOUND_SINK CAudioManager::ChooseSink(SOUND_SOURCE source) {
  const SuperPage& s = TheSuperPage;
  switch (s.AudioPath) {
    case NORMAL_PATH:
    case MUTE_MODE:
      return (s.EarJack || s.TVoutPath || s.BtAVAudioPath) ? SINK_EP_SPK : SINK_LOUD_SPK;
    case TO_SPEAKER:
      return SINK_LOUD_SPK;
    case TO_EARJACK:
      return SINK_EP_SPK;
    case TO_SPK_AND_EAR:
      m_pAudioDriver->SetRoute(source, SINK_LOUD_SPK);
      return SINK_EP_SPK;
    default:
      return SINK_NONE;
  }
}

void CAudioManager::MoveOutput(SOUND_SINK from, SOUND_SINK to) {
  SetAmpPower(false);
  m_pAudioDriver->RemoveRoute(SOURCE_NONE, from);
  m_pAudioDriver->SetRoute(SOURCE_NONE, to);
  m_pAudioDriver->SetVolume(GetVolume(AUDIO_CONTENT_NONE));
  m_pAudioDriver->Start();
  SetAmpPower(true);
}

void CAudioManager::ResetForcedPath() {
  if (TheSuperPage.AudioPath == NORMAL_PATH) return;
  if (TheSuperPage.AudioPath == MUTE_MODE && !m_bMute) m_pAudioDriver->SetMute(false);
  TheSuperPage.AudioPath = NORMAL_PATH;
}

// ---- Amplifiers ----

void CAudioManager::SendHeadsetAudio(bool on, int channels, int sample_rate) {
  UINT8 msg[11] = {};
  UINT32 size = 0;
  bytes::PutLe32(msg, IPC_SEND_CMD_BLUETOOTH);
  size += 4;
  msg[size++] = IPC_SEND_SUB_CMD_AV_AUDIO_PLAY;
  msg[size++] = on ? 1 : 0;
  if (on) {
    msg[size++] = static_cast<UINT8>(channels);
    bytes::PutLe32(msg + size, static_cast<UINT32>(sample_rate));
    size += 4;
  }
  ModemPort_Send(msg, size);
}

void CAudioManager::SetPhysicalAmp(bool on) {
  SuperPage& s = TheSuperPage;
  if (on) {
    if (s.AudioPath > MUTE_MODE) {
      DBG_LINE(KAUDIO, "[ERROR] Audio output is not valid(%d).", s.AudioPath);
      ASSERT(s.AudioPath <= MUTE_MODE);
      return;
    }
    switch (s.AudioPath) {
      case NORMAL_PATH:
        if (s.BtAVAudioPath) {
          if (m_cAmpStatus & AMP_STATUS_AV_HEADSET) {
            DBG_LINE(KAUDIO, "[AUDIO] AV headset audio path is already played.");
            return;
          }
          int channels = 2, rate = 44100;
          if (m_eContent == AUDIO_CONTENT_MOVIE) {
            if (gHooks.movie_format) gHooks.movie_format(&channels, &rate);
          } else if (m_eContent == AUDIO_CONTENT_MUSIC) {
            if (gHooks.music_format) gHooks.music_format(&channels, &rate);
          } else if (m_eContent == AUDIO_CONTENT_DVBH || m_eContent == AUDIO_CONTENT_DMB) {
            rate = 48000;
          }
          DBG_LINE(KAUDIO, "[AUDIO] AV headset audio path ON (ch:%d, sample:%d)", channels, rate);
          m_pAudioDriver->SetPower(true, CODEC_POWER_EP_AMP);
          SendHeadsetAudio(true, channels, rate);
          m_cAmpStatus |= AMP_STATUS_AV_HEADSET;
        } else if (s.EarJack || s.TVoutPath) {
          DBG_LINE(KAUDIO, "[AUDIO] Earamp Power ON");
          m_pAudioDriver->SetPower(true, CODEC_POWER_EP_AMP);
          if (m_bInitialPlay) {
            NU_Sleep(kFirstEarAmpWait);
            m_bInitialPlay = false;
          }
          DM320_GIO_BitSet(DM340_GIO_DM_EAR_EN);
          m_cAmpStatus |= AMP_STATUS_EAR;
        } else {
          DBG_LINE(KAUDIO, "[AUDIO] SAPA Power ON");
          DM320_GIO_BitSet(DM340_GIO_DM_AMP_EN);
          m_cAmpStatus |= AMP_STATUS_SPEAKER;
        }
        break;
      case TO_SPEAKER:
        DBG_LINE(KAUDIO, "[AUDIO] SAPA Power ON (by force)");
        DM320_GIO_BitSet(DM340_GIO_DM_AMP_EN);
        m_cAmpStatus |= AMP_STATUS_SPEAKER;
        break;
      case TO_EARJACK:
        DBG_LINE(KAUDIO, "[AUDIO] Earamp Power ON (by force)");
        m_pAudioDriver->SetPower(true, CODEC_POWER_EP_AMP);
        DM320_GIO_BitSet(DM340_GIO_DM_EAR_EN);
        m_cAmpStatus |= AMP_STATUS_EAR;
        break;
      case TO_SPK_AND_EAR:
        DBG_LINE(KAUDIO, "[AUDIO] SAPA & Earamp Power ON");
        m_pAudioDriver->SetPower(true, CODEC_POWER_EP_AMP);
        DM320_GIO_BitSet(DM340_GIO_DM_EAR_EN);
        DM320_GIO_BitSet(DM340_GIO_DM_AMP_EN);
        m_cAmpStatus |= AMP_STATUS_SPEAKER | AMP_STATUS_EAR;
        break;
      case MUTE_MODE:
        DBG_LINE(KAUDIO, "[AUDIO] Audio output is mute mode.");
        break;
    }
    return;
  }

  int modules = 0;
  if (m_cAmpStatus & AMP_STATUS_SPEAKER) {
    DBG_LINE(KAUDIO, "[AUDIO] SAPA Power OFF");
    DM320_GIO_BitClear(DM340_GIO_DM_AMP_EN);
    m_cAmpStatus &= static_cast<UINT8>(~AMP_STATUS_SPEAKER);
  }
  if (m_cAmpStatus & AMP_STATUS_EAR) {
    DBG_LINE(KAUDIO, "[AUDIO] Earamp Power OFF");
    DM320_GIO_BitClear(DM340_GIO_DM_EAR_EN);
    m_cAmpStatus &= static_cast<UINT8>(~AMP_STATUS_EAR);
    modules |= CODEC_POWER_EP_AMP;
  }
  if (m_cAmpStatus & AMP_STATUS_AV_HEADSET) {
    DBG_LINE(KAUDIO, "[AUDIO] AV headset audio path OFF");
    SendHeadsetAudio(false, 0, 0);
    modules |= CODEC_POWER_EP_AMP;
    m_cAmpStatus &= static_cast<UINT8>(~AMP_STATUS_AV_HEADSET);
  }
  if (m_bIsNeedModuleOff && !m_bMidiPlaying) {
    DBG_LINE(KAUDIO, "[AUDIO] Additional PowerModule OFF");
    modules |= m_nPowerModule;
    m_bIsNeedModuleOff = false;
    m_nPowerModule = 0;
  }
  if (modules != 0) {
    DBG_LINE(KAUDIO, "[AUDIO] nPowerOffModule = 0x%x", modules);
    m_pAudioDriver->SetPower(false, modules);
  }
}

void CAudioManager::SetAmpPower(bool on) {
  if (on) {
    if (!m_bAmpPowerOn) {
      DBG_LINE(KAUDIO, "[AUDIO] AMP cannot Power ON : not setted Power-On");
      if (m_bMidiPlaying) SetMidiAmpPower(true);
      return;
    }
    if (m_bMute) {
      if (EarSideOutput()) m_pAudioDriver->SetPower(false, CODEC_POWER_EP_AMP);
      DBG_LINE(KAUDIO, "[AUDIO] AMP cannot Power ON : Mute");
      return;
    }
    if (m_bVolumeMute && !m_bMidiPlaying && !TheSuperPage.BtAVAudioPath) {
      DBG_LINE(KAUDIO, "[AUDIO] AMP cannot Power ON : Volume 0");
      return;
    }
    if (ForcedPath() || m_nSilentPlayMode != SILENT_MODE) SetPhysicalAmp(true);
    else
      DBG_LINE(KAUDIO, "[AUDIO] AMP cannot Power ON : Silent Mode");
    return;
  }
  if (m_cAmpStatus == 0) return;
  if (!TheSuperPage.EarJack || m_bMute) {
    SetPhysicalAmp(false);
  } else {
    // Muting the DAC first keeps the click of the amplifier going off out of the earphones.
    m_pAudioDriver->SetMute(true);
    NU_Sleep(1);
    SetPhysicalAmp(false);
    m_pAudioDriver->SetMute(false);
  }
}

void CAudioManager::SetMidiAmpPower(bool on) {
  if (!on) {
    if (m_cAmpStatus != 0) SetPhysicalAmp(false);
    return;
  }
  if (m_eContent != AUDIO_CONTENT_NONE && !m_bAmpPowerOn) {
    DBG_LINE(KAUDIO, "[AUDIO] AMP cannot Power ON : not setted Power-On");
  } else if (m_nMidiVolume == 0 && !m_bIsMidiMaxVol && !TheSuperPage.BtAVAudioPath) {
    DBG_LINE(KAUDIO, "[AUDIO] AMP cannot Power ON : Midi Volume 0");
  } else if (ForcedPath() || !m_bSilentModeMute) {
    SetPhysicalAmp(true);
  } else {
    DBG_LINE(KAUDIO, "[AUDIO] AMP cannot Power ON : Silent Mode");
  }
}

void CAudioManager::AmpPowerOn() {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::AmpPowerOn()");
  m_bAmpPowerOn = true;
  SetAmpPower(true);
}

void CAudioManager::AmpPowerOff() {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::AmpPowerOff()");
  m_bAmpPowerOn = false;
  SetAmpPower(false);
}

void CAudioManager::ReservePowerModuleOff(int modules) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::ReservePowerModuleOff(0x%08x)", modules);
  m_bIsNeedModuleOff = true;
  m_nPowerModule = modules;
}

// ---- Content, melody, recording ----

int CAudioManager::IsAvailable() {
  int code;
  if (m_eContent > AUDIO_CONTENT_DMB) {
    DBG_LINE(KERROR, "[ERROR] Audio content is invalid!");
    code = AUDIO_ERR_NotSurpported;
  } else if (m_eContent == AUDIO_CONTENT_MOVIE) {
    code = AUDIO_ERR_MoviePlaying;
  } else if (m_eContent == AUDIO_CONTENT_MUSIC) {
    code = AUDIO_ERR_MusicPlaying;
  } else if (m_eContent != AUDIO_CONTENT_NONE) {
    code = AUDIO_ERR_DVBHPlaying;
  } else if (m_bRecording) {
    code = AUDIO_ERR_Recording;
  } else if (m_bMidiPlaying) {
    code = AUDIO_ERR_MidiPlaying;
  } else {
    code = AUDIO_Available;
  }
  DBG_LINE(KAUDIO, "[AUDIO] Available code : %d", code);
  return code;
}

int CAudioManager::Play(AUDIO_CONTENT content) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::Play(%d)", content);
  CodecLock();
  const int available = IsAvailable();
  if (available != AUDIO_Available) {
    if (m_bRecording) {
      DBG_LINE(KAUDIO, "[AUDIO][Warning] Audio is already recording... make to stop.");
      m_pAudioDriver->Stop();
      m_bRecording = false;
      m_eContent = AUDIO_CONTENT_NONE;
    } else if (m_eContent == content) {
      DBG_LINE(KAUDIO, "[AUDIO] Audio is already playing, so resume...");
      CodecUnlock();
      return available;
    } else if (m_bMidiPlaying) {
      DBG_LINE(KAUDIO, "[AUDIO] Midi is playing... amp power off...");
      SetMidiAmpPower(false);
    }
  }

  SOUND_SOURCE source;
  int volume;
  switch (content) {
    case AUDIO_CONTENT_MOVIE:
    case AUDIO_CONTENT_MUSIC:
      source = SOURCE_DM340_DSP;
      volume = m_nMMVolume;
      break;
    case AUDIO_CONTENT_DVBH:
      source = SOURCE_DM340_DSP;
      volume = m_nDMBVolume;
      break;
    case AUDIO_CONTENT_DMB:
      source = SOURCE_DACIF1;
      volume = m_nDMBVolume;
      break;
    default:
      DBG_LINE(KERROR, "[ERROR] Audio content is not surpported!");
      CodecUnlock();
      return AUDIO_ERR_NotSurpported;
  }

  int result = AUDIO_ERR_None;
  const SOUND_SINK sink = ChooseSink(source);
  if (!m_pAudioDriver->SetRoute(source, sink)) {
    result = AUDIO_ERR_DriverProblem;
  } else {
    if (content == AUDIO_CONTENT_MOVIE) m_pAudioDriver->SetSinkGain(SINK_LOUD_SPK, LoudGainMovie);
    m_pAudioDriver->Start();
    if (TheSuperPage.BtAVAudioPath) {
      m_bVolumeMute = false;
      m_pAudioDriver->SetVolume(BtMasterVol);
    } else {
      m_bVolumeMute = volume < 1;
      m_pAudioDriver->SetVolume(volume);
    }
    m_eContent = content;
  }
  CodecUnlock();
  return result;
}

int CAudioManager::Stop() {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::Stop()");
  CodecLock();
  if (m_bRecording) {
    m_pAudioDriver->Stop();
    m_bRecording = false;
  } else {
    if (m_bMidiPlaying) {
      // The melody goes on: only the content's own route goes.
      m_bAmpPowerOn = false;
      m_pAudioDriver->RemoveRoute(ContentSource(m_eContent), SINK_NONE);
    } else {
      AmpPowerOff();
      m_pAudioDriver->Stop();
      m_bIsNeedModuleOff = false;
      m_nPowerModule = 0;
    }
    if (m_eContent == AUDIO_CONTENT_MOVIE) m_pAudioDriver->SetSinkGain(SINK_LOUD_SPK, LoudGainNormal);
    m_eContent = AUDIO_CONTENT_NONE;
    m_bVolumeMute = false;
    ResetForcedPath();
  }
  CodecUnlock();
  return 0;
}

int CAudioManager::Record() {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::Record()");
  CodecLock();
  if (m_eContent != AUDIO_CONTENT_NONE || m_bMidiPlaying) {
    DBG_LINE(KAUDIO, "[AUDIO] Already audio is playing... make to stop.");
    SetAmpPower(false);
    m_pAudioDriver->Stop();
    m_bMidiPlaying = false;
    m_eContent = AUDIO_CONTENT_NONE;
    ResetForcedPath();
  }
  if (m_pAudioDriver->SetRoute(SOURCE_CAM_MIC, SINK_PCM_OUT)) {
    m_pAudioDriver->Start();
    m_bRecording = true;
    CodecUnlock();
    return 0;
  }
  CodecUnlock();
  return AUDIO_ERR_DriverProblem;
}

int CAudioManager::MidiPlay() {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::MidiPlay()");
  CodecLock();
  int result = 0;
  if (m_bRecording) {
    DBG_LINE(KAUDIO, "[AUDIO] It can't play the midi sound because of recording.");
    result = AUDIO_ERR_Recording;
  } else if (m_bMidiPlaying) {
    DBG_LINE(KAUDIO, "[AUDIO] Midi is already playing...");
  } else {
    const SOUND_SINK sink = ChooseSink(SOURCE_PCM_IN);
    if (m_eContent != AUDIO_CONTENT_NONE && !TheSuperPage.BtAVAudioPath) SetAmpPower(false);
    if (!m_pAudioDriver->SetRoute(SOURCE_PCM_IN, sink)) {
      CodecUnlock();
      return AUDIO_ERR_DriverProblem;
    }
    m_pAudioDriver->Start();
    SetMidiAmpPower(true);
    if (TheSuperPage.BtAVAudioPath) NU_Sleep(kHeadsetMidiWait);
    m_bMidiPlaying = true;
  }
  CodecUnlock();
  return result;
}

int CAudioManager::MidiStop() {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::MidiStop()");
  CodecLock();
  int result = 0;
  if (m_bRecording) {
    DBG_LINE(KAUDIO, "[AUDIO] now recording...");
    m_bMidiPlaying = false;
    result = AUDIO_ERR_Recording;
  } else if (!m_bMidiPlaying) {
    DBG_LINE(KAUDIO, "[AUDIO] Midi is not playing...");
  } else {
    m_bMidiPlaying = false;
    if (m_eContent != AUDIO_CONTENT_NONE) {
      const bool content_silent =
          m_bMute || m_nSilentPlayMode == SILENT_MODE || m_bVolumeMute;
      if (!ForcedPath() && content_silent && !HeadsetRemote()) SetAmpPower(false);
      if (m_cAmpStatus != 0) {
        // The content still sounds: the melody's blocks go down with the next amplifier off.
        ReservePowerModuleOff(kMelodyPowerModules);
        m_pAudioDriver->RemoveRoute(SOURCE_PCM_IN, SINK_NONE);
      } else {
        m_pAudioDriver->SetPower(false, kMelodyPowerModules);
        m_pAudioDriver->RemoveRoute(SOURCE_PCM_IN, SINK_NONE);
        m_pAudioDriver->Start();
        if (EarSideOutput()) m_pAudioDriver->SetPower(false, CODEC_POWER_EP_AMP);
      }
    } else {
      SetMidiAmpPower(false);
      m_pAudioDriver->Stop();
      ResetForcedPath();
      m_bIsNeedModuleOff = false;
      m_nPowerModule = 0;
    }
    if (m_bIsMidiMaxVol) {
      int volume = m_nMidiVolume;
      m_pAudioDriver->InvokeCodecAdvanceFunction(CODEC_SET_PCMRX_VOL, &volume, nullptr);
      m_bIsMidiMaxVol = false;
    }
  }
  CodecUnlock();
  return result;
}

// ---- Volume and tone ----

int CAudioManager::SetVolume(int index, AUDIO_CONTENT content) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetVolume(%d, %d)", index, content);
  if (content == AUDIO_CONTENT_NONE) content = m_eContent;
  int* stored;
  const char* reset_line;
  switch (content) {
    case AUDIO_CONTENT_MOVIE:
    case AUDIO_CONTENT_MUSIC:
      stored = &m_nMMVolume;
      reset_line = "[AUDIO] Multimedia Volume is invalid. : Reset!";
      break;
    case AUDIO_CONTENT_DVBH:
    case AUDIO_CONTENT_DMB:
      stored = &m_nDMBVolume;
      reset_line = "[AUDIO] DVBH/DMB Volume is invalid. : Reset!";
      break;
    default:
      DBG_LINE(KAUDIO, "[AUDIO] Audio content is none");
      return -1;
  }

  const bool headset = TheSuperPage.BtAVAudioPath;
  if (headset) {
    // The headset has its own volume; the phone's is only remembered for later.
    if (index >= 0 && index <= kMaxVolume) *stored = index;
    DBG_LINE(KAUDIO, "[AUDIO] cannot set volume because of bluetooth.");
    return *stored;
  }
  *stored = m_pAudioDriver->SetVolume(index);
  if (*stored == -1) {
    DBG_LINE(KAUDIO, "%s", reset_line);
    *stored = kDefaultVolume;
    m_pAudioDriver->SetVolume(kDefaultVolume);
  }
  const int result = *stored;
  if (m_bVolumeMute && result > 0) {
    m_bVolumeMute = false;
    if (m_eContent != AUDIO_CONTENT_NONE) SetAmpPower(true);
  } else if (result == 0) {
    m_bVolumeMute = true;
    if (m_eContent != AUDIO_CONTENT_NONE && !m_bMidiPlaying) SetAmpPower(false);
  }
  return result;
}

int CAudioManager::GetVolume(AUDIO_CONTENT content) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::GetVolume(%d)", content);
  if (content == AUDIO_CONTENT_NONE) content = m_eContent;
  switch (content) {
    case AUDIO_CONTENT_MOVIE:
    case AUDIO_CONTENT_MUSIC:
      return m_nMMVolume;
    case AUDIO_CONTENT_DVBH:
    case AUDIO_CONTENT_DMB:
      return m_nDMBVolume;
    default:
      DBG_LINE(KAUDIO, "[AUDIO] Audio content is none");
      return m_nMMVolume;
  }
}

int CAudioManager::SetMidiVolume(int index) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetMidiVolume(%d)", index);
  const bool headset = TheSuperPage.BtAVAudioPath;
  if (m_bMidiPlaying && m_nMidiVolume == 0 && index > 0 && !headset) {
    if (ForcedPath() || !m_bSilentModeMute) SetPhysicalAmp(true);
    else
      DBG_LINE(KAUDIO, "[AUDIO] AMP cannot Power ON : Silent Mode");
  }
  if (m_bMidiPlaying && m_nMidiVolume > 0 && index == 0 && m_eContent == AUDIO_CONTENT_NONE &&
      !m_bIsMidiMaxVol) {
    SetPhysicalAmp(false);
  }
  if (index >= 0 && index <= kMaxMidiVolume) {
    m_pAudioDriver->InvokeCodecAdvanceFunction(CODEC_SET_PCMRX_VOL, &index, nullptr);
    m_nMidiVolume = index;
    return m_nMidiVolume;
  }
  if (index == kMidiMaxIndex) {
    m_bIsMidiMaxVol = true;
    m_pAudioDriver->InvokeCodecAdvanceFunction(CODEC_SET_PCMRX_VOL, &index, nullptr);
    return m_nMidiVolume;
  }
  DBG_LINE(KAUDIO, "[ERROR] Midi volume index is invalid");
  return -1;
}

int CAudioManager::GetMidiVolume() {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::GetMidiVolume()");
  return m_nMidiVolume;
}

void CAudioManager::SetBassBoost(int index) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetBassBoost(%d)", index);
  m_pAudioDriver->SetBassBoost(index);
}

void CAudioManager::SetGainForEQ(int gain) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetGainForEQ(%d)", gain);
  if (gain < -kMaxEqGain || gain > kMaxEqGain) {
    DBG_LINE(KAUDIO, "[WARN] Check the gain range. (%d)", gain);
    return;
  }
  m_nExtraGainForEQ = gain;
  m_pAudioDriver->SetSinkGain(SINK_LOUD_SPK, gain + LoudGainNormal);
  m_pAudioDriver->SetSinkGain(SINK_EP_SPK,
                              gain + (TheSuperPage.BtAVAudioPath ? EpGainBT : EpGainNormal));
  m_pAudioDriver->InvokeCodecAdvanceFunction(CODEC_SET_EXTRA_GAIN, &gain, nullptr);
}

void CAudioManager::SetSampleFreq(int hz) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetSampleFreq(%d)", hz);
  m_pAudioDriver->SetSampleFreq(hz);
}

void CAudioManager::SetSampleFreqIndex(int index) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetSampleFreqIndex(%d)", index);
  int hz;
  switch (index) {
    case 3: hz = 48000; break;
    case 5: hz = 32000; break;
    case 6: hz = 24000; break;
    case 7: hz = 22050; break;
    case 8: hz = 16000; break;
    case 9: hz = 12000; break;
    case 10: hz = 11025; break;
    case 11: hz = 8000; break;
    default: hz = 44100; break;
  }
  SetSampleFreq(hz);
}

// ---- Events and modes ----

void CAudioManager::SetMute(bool mute) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetMute(%d)", mute ? 1 : 0);
  CodecLock();
  if (mute) {
    DBG_LINE(KAUDIO, "[AUDIO] Mute ON");
    m_bMute = true;
    m_pAudioDriver->SetMute(true);
    if (m_eContent != AUDIO_CONTENT_NONE && !m_bMidiPlaying && !HeadsetRemote())
      SetAmpPower(false);
  } else {
    DBG_LINE(KAUDIO, "[AUDIO] Mute OFF");
    m_bMute = false;
    if (TheSuperPage.AudioPath != MUTE_MODE) {
      if (m_eContent != AUDIO_CONTENT_NONE) {
        if (m_bFadeIn) {
          m_nFadeInLevel = 0;
          FadeInTimerEvent();
        }
        SetAmpPower(true);
      }
      m_pAudioDriver->SetMute(false);
    }
  }
  CodecUnlock();
}

void CAudioManager::SetSilentModeMute(bool on) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetSilentModeMute(%d)", on ? 1 : 0);
  CodecLock();
  if (on) {
    DBG_LINE(KAUDIO, "[AUDIO] SilentMode ON");
    m_nSilentPlayMode = SilentPlayMode();
    if (m_nSilentPlayMode == SILENT_MODE && !ForcedPath() && m_eContent != AUDIO_CONTENT_NONE) {
      SetAmpPower(false);
    }
    m_bSilentModeMute = true;
  } else {
    DBG_LINE(KAUDIO, "[AUDIO] SilentMode OFF");
    m_nSilentPlayMode = NORMAL_MODE;
    m_bSilentModeMute = false;
    if (TheSuperPage.AudioPath != MUTE_MODE && !m_bMute && m_eContent != AUDIO_CONTENT_NONE)
      SetAmpPower(true);
  }
  CodecUnlock();
}

void CAudioManager::SetPlayInSilent(bool play) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetPlayInSilent(%d)", play ? 1 : 0);
  CodecLock();
  if (play) {
    if (m_nSilentPlayMode != NORMAL_MODE) {
      DBG_LINE(KAUDIO, "[AUDIO] Playable in Silent mode");
      m_nSilentPlayMode = PLAY_IN_SILENT_MODE;
      if (m_eContent != AUDIO_CONTENT_NONE) SetAmpPower(true);
    }
  } else if (m_nSilentPlayMode == PLAY_IN_SILENT_MODE) {
    m_nSilentPlayMode = SilentPlayMode();
    if (m_nSilentPlayMode == SILENT_MODE) DBG_LINE(KAUDIO, "[AUDIO] unplayable in Silent mode");
  }
  CodecUnlock();
}

SILENT_PLAY_MODE CAudioManager::GetSilentPlayMode() {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::GetSilentPlayMode()");
  return m_nSilentPlayMode;
}

// The texts are the firmware's, per output.
const CAudioManager::WiredOutput CAudioManager::kEarjack = {
    &SuperPage::EarJack,
    &SuperPage::TVoutPath,
    "[AUDIO] Earjack ON",
    "[AUDIO] Earjack OFF",
    "[AUDIO] It can't change the audio path to earjack because of BT or SPK output by force.",
    true,
};
const CAudioManager::WiredOutput CAudioManager::kTVout = {
    &SuperPage::TVoutPath,
    &SuperPage::EarJack,
    "[AUDIO] TVout ON",
    "[AUDIO] TVout OFF",
    "[AUDIO] It can't change the audio path to TV because of BT or SPK output by force.",
    false,
};

void CAudioManager::SetEarjack(bool inserted) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetEarjack(%d)", inserted ? 1 : 0);
  WiredOutputChanged(kEarjack, inserted);
}

void CAudioManager::SetTVout(bool on) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetTVout(%d)", on ? 1 : 0);
  WiredOutputChanged(kTVout, on);
}

// A wired output came or went: the sound moves between the loudspeaker and the ear amplifier
// unless Bluetooth, the other wired output or a forced path holds it, and the short-sound
// gain follows when the other wired output is out.
void CAudioManager::WiredOutputChanged(const WiredOutput& w, bool on) {
  CodecLock();
  SuperPage& s = TheSuperPage;
  const bool other = s.*w.other;
  const bool blocked = other || s.BtAVAudioPath || ForcedOtherThanMute();
  if (on) {
    DBG_LINE(KAUDIO, "%s", w.on_text);
    s.*w.flag = true;
    if (w.moves_silent_mode && m_nSilentPlayMode == SILENT_MODE) {
      m_nSilentPlayMode = PLAY_WITH_EARJACK;
    }
    if (Playing()) {
      if (blocked) {
        DBG_LINE(KAUDIO, "%s", w.blocked_text);
      } else {
        MoveOutput(SINK_LOUD_SPK, SINK_EP_SPK);
      }
    }
    if (PcmGainFollowsJack(other)) m_pAudioDriver->SetSourceGain(SOURCE_PCM_IN, PcmRxGainEarjack);
  } else {
    DBG_LINE(KAUDIO, "%s", w.off_text);
    s.*w.flag = false;
    if (w.moves_silent_mode && m_nSilentPlayMode == PLAY_WITH_EARJACK) {
      m_nSilentPlayMode = s.BtAVAudioPath ? PLAY_WITH_AV_HEADSET : SILENT_MODE;
    }
    if (PcmGainFollowsJack(other)) m_pAudioDriver->SetSourceGain(SOURCE_PCM_IN, PcmRxGainNormal);
    if (Playing()) {
      if (blocked) {
        DBG_LINE(KAUDIO,
                 "[AUDIO] It can't change the audio path to speaker because of BT or Earjack "
                 "output by force.");
      } else {
        MoveOutput(SINK_EP_SPK, SINK_LOUD_SPK);
      }
    }
  }
  CodecUnlock();
}

void CAudioManager::SetBluetooth(bool connected) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetBluetooth(%d)", connected ? 1 : 0);
  CodecLock();
  SuperPage& s = TheSuperPage;
  const bool follows_output = s.AudioPath == NORMAL_PATH || s.AudioPath == MUTE_MODE;
  const bool wired_ear = s.EarJack || s.TVoutPath;
  if (connected) {
    DBG_LINE(KAUDIO, "[AUDIO] Bluetooth ON");
    s.BtAVAudioPath = true;
    if (m_nSilentPlayMode == SILENT_MODE || m_nSilentPlayMode == PLAY_WITH_EARJACK)
      m_nSilentPlayMode = PLAY_WITH_AV_HEADSET;
    m_pAudioDriver->SetSinkGain(SINK_EP_SPK, m_nExtraGainForEQ + EpGainBT);
    if (!wired_ear && s.AudioPath != TO_EARJACK && s.AudioPath != TO_SPK_AND_EAR)
      m_pAudioDriver->SetSourceGain(SOURCE_PCM_IN, PcmRxGainEarjack);
    if (Playing()) {
      if (follows_output) {
        SetAmpPower(false);
        if (!wired_ear) {
          m_pAudioDriver->RemoveRoute(SOURCE_NONE, SINK_LOUD_SPK);
          m_pAudioDriver->SetRoute(SOURCE_NONE, SINK_EP_SPK);
        }
        m_pAudioDriver->SetVolume(BtMasterVol);
        m_pAudioDriver->Start();
        SetAmpPower(true);
      } else {
        DBG_LINE(KAUDIO,
                 "[AUDIO] It can't change the audio path to BT because of SPK output by force.");
      }
    }
  } else {
    DBG_LINE(KAUDIO, "[AUDIO] Bluetooth OFF");
    s.BtAVAudioPath = false;
    if (m_nSilentPlayMode == PLAY_WITH_AV_HEADSET)
      m_nSilentPlayMode = s.EarJack ? PLAY_WITH_EARJACK : SILENT_MODE;
    if (Playing()) {
      if (follows_output) {
        SetAmpPower(false);
        if (!wired_ear) {
          m_pAudioDriver->RemoveRoute(SOURCE_NONE, SINK_EP_SPK);
          m_pAudioDriver->SetRoute(SOURCE_NONE, SINK_LOUD_SPK);
        }
        m_pAudioDriver->SetVolume(GetVolume(AUDIO_CONTENT_NONE));
        m_pAudioDriver->Start();
        SetAmpPower(true);
      } else {
        DBG_LINE(KAUDIO,
                 "[AUDIO] It can't change the audio path to speaker because of Earjack output "
                 "by force.");
      }
    }
    m_pAudioDriver->SetSinkGain(SINK_EP_SPK, m_nExtraGainForEQ + EpGainNormal);
    if (!wired_ear && s.AudioPath != TO_EARJACK && s.AudioPath != TO_SPK_AND_EAR)
      m_pAudioDriver->SetSourceGain(SOURCE_PCM_IN, PcmRxGainNormal);
  }
  CodecUnlock();
}

void CAudioManager::SetOutput(AUDIO_PATH path) {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetOutput(%d)", path);
  CodecLock();
  if (Playing()) {
    SetAmpPower(false);
    const SuperPage& s = TheSuperPage;
    const int ep_normal = m_nExtraGainForEQ + EpGainNormal;
    SOUND_SINK sink = SINK_NONE;
    switch (path) {
      case NORMAL_PATH:
        m_pAudioDriver->RemoveRoute(SOURCE_NONE, SINK_LOUD_SPK);
        m_pAudioDriver->RemoveRoute(SOURCE_NONE, SINK_EP_SPK);
        if (s.BtAVAudioPath) {
          m_pAudioDriver->SetSinkGain(SINK_EP_SPK, m_nExtraGainForEQ + EpGainBT);
          m_pAudioDriver->SetSourceGain(SOURCE_PCM_IN, PcmRxGainEarjack);
          sink = SINK_EP_SPK;
        } else {
          if (s.EarJack || s.TVoutPath) {
            sink = SINK_EP_SPK;
            m_pAudioDriver->SetSourceGain(SOURCE_PCM_IN, PcmRxGainEarjack);
          } else {
            sink = SINK_LOUD_SPK;
            m_pAudioDriver->SetSourceGain(SOURCE_PCM_IN, PcmRxGainNormal);
          }
          m_pAudioDriver->SetSinkGain(SINK_EP_SPK, ep_normal);
        }
        break;
      case TO_SPEAKER:
        m_pAudioDriver->RemoveRoute(SOURCE_NONE, SINK_EP_SPK);
        m_pAudioDriver->SetSourceGain(SOURCE_PCM_IN, PcmRxGainNormal);
        sink = SINK_LOUD_SPK;
        break;
      case TO_EARJACK:
        m_pAudioDriver->RemoveRoute(SOURCE_NONE, SINK_LOUD_SPK);
        m_pAudioDriver->SetSinkGain(SINK_EP_SPK, ep_normal);
        m_pAudioDriver->SetSourceGain(SOURCE_PCM_IN, PcmRxGainEarjack);
        sink = SINK_EP_SPK;
        break;
      case TO_SPK_AND_EAR:
        m_pAudioDriver->SetRoute(SOURCE_NONE, SINK_LOUD_SPK);
        m_pAudioDriver->SetSinkGain(SINK_EP_SPK, ep_normal);
        m_pAudioDriver->SetSourceGain(SOURCE_PCM_IN, PcmRxGainEarjack);
        sink = SINK_EP_SPK;
        break;
      case MUTE_MODE:
        m_pAudioDriver->SetMute(true);
        break;
    }
    if (path != MUTE_MODE) {
      m_pAudioDriver->SetRoute(SOURCE_NONE, sink);
      m_pAudioDriver->SetVolume(GetVolume(AUDIO_CONTENT_NONE));
      m_pAudioDriver->Start();
      if (!m_bMute && m_eContent != AUDIO_CONTENT_NONE) {
        m_pAudioDriver->SetMute(false);
        SetAmpPower(true);
      } else if (m_bMidiPlaying) {
        SetMidiAmpPower(true);
      }
    }
  }
  CodecUnlock();
}

// ---- Fade-in ----

void CAudioManager::SetFadeIn() {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::SetFadeIn()");
  m_bFadeIn = true;
  if (m_bFadeInTimerCreated) return;
  const STATUS status = NU_Create_Timer(&m_FadeInTimer, const_cast<CHAR*>("FadeIn_Timer"),
                                        &FadeInTimerExpired, 0, kFadeInStep, 0,
                                        NU_DISABLE_TIMER);
  m_bFadeInTimerCreated = status == NU_SUCCESS;
}

void CAudioManager::FadeInTimerEvent() {
  DBG_LINE(KAUDIO, "[AUDIO] CAudioManager::FadeInTimerEvent()");
  if (!m_bFadeIn) return;
  if (m_nFadeInLevel < GetVolume(AUDIO_CONTENT_NONE)) {
    ++m_nFadeInLevel;
    m_pAudioDriver->SetVolume(m_nFadeInLevel);
    if (m_bFadeInTimerCreated) {
      NU_Control_Timer(&m_FadeInTimer, NU_DISABLE_TIMER);
      NU_Reset_Timer(&m_FadeInTimer, &FadeInTimerExpired, kFadeInStep, 0, NU_ENABLE_TIMER);
    }
    return;
  }
  if (m_bFadeInTimerCreated) {
    NU_Control_Timer(&m_FadeInTimer, NU_DISABLE_TIMER);
    NU_Delete_Timer(&m_FadeInTimer);
    m_bFadeInTimerCreated = false;
  }
  m_bFadeIn = false;
}
