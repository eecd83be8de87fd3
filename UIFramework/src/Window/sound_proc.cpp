// Key sounds and the phone's sound policy.

#include "UIFramework/inc/sound_proc.h"

#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/PcmPlayer/pcm_player.h"
#include "VOZarod/src/movie_engine.h"
#include "base/DBGUTL/debug.h"
#include "base/app_notices.h"
#include "base/key_events.h"
#include "base/superpage.h"
#include "drivers/audio/audio_manager.h"

namespace {

using Hook = void (MSoundProc::*)();

struct KeyHook {
  INT16 key;
  Hook hook;
};

// Clicks, by key code. Keys 4, 5, 6, 8 and 9 of the modem side never arrive as clicks of
// their own: their hooks are reached only by direct calls.
constexpr KeyHook kClickHooks[] = {
    {EKEYLEFTUP, &MSoundProc::SoundOnKeyUpLeft},
    {EKEYLEFT, &MSoundProc::SoundOnKeyLeft},
    {EKEYLEFTDOWN, &MSoundProc::SoundOnKeyDownLeft},
    {EKEYUP, &MSoundProc::SoundOnKeyUp},
    {EKEYCENTER, &MSoundProc::SoundOnKeyCenter},
    {EKEYDOWN, &MSoundProc::SoundOnKeyDown},
    {EKEYRIGHTUP, &MSoundProc::SoundOnKeyUpRight},
    {EKEYRIGHT, &MSoundProc::SoundOnKeyRight},
    {EKEYRIGHTDOWN, &MSoundProc::SoundOnKeyDownRight},
    {EKEYCAMERA, &MSoundProc::SoundOnKeyCamera},
    {EKEYCP1, &MSoundProc::SoundOnKey1},
    {EKEYCP2, &MSoundProc::SoundOnKey2},
    {EKEYCP3, &MSoundProc::SoundOnKey3},
    {EKEYCP7, &MSoundProc::SoundOnKey7},
    {EKEYCP0, &MSoundProc::SoundOnKey0},
    {EKEYCPSTAR, &MSoundProc::SoundOnKeyStar},
    {EKEYCPPOUND, &MSoundProc::SoundOnKeyPound},
    {EKEYCPSIDEUP, &MSoundProc::SoundOnKeySideUp},
    {EKEYCPSIDEDOWN, &MSoundProc::SoundOnKeySideDown},
    {EKEYCPSIDEUPLONG, &MSoundProc::SoundOnKeySideUpLong},
    {EKEYCPSIDEDOWNLONG, &MSoundProc::SoundOnKeySideDownLong},
    {EKEYCP0LONG, &MSoundProc::SoundOnKey0Long},
    {EKEYCPPOUNDLONG, &MSoundProc::SoundOnKeyPoundLong},
    {EKEYCPRelease, &MSoundProc::SoundOnKeyRelease},
    {EKEYCPHALLSENSINGOFF, &MSoundProc::SoundOnHallsensingOff},
    {EKEYCPHALLSENSINGON, &MSoundProc::SoundOnHallsensingOn},
};

// Long presses: only the four arrows and the camera key sound.
constexpr KeyHook kLongPressHooks[] = {
    {EKEYLEFT, &MSoundProc::SoundOnKeyLeft},
    {EKEYUP, &MSoundProc::SoundOnKeyUp},
    {EKEYDOWN, &MSoundProc::SoundOnKeyDown},
    {EKEYRIGHT, &MSoundProc::SoundOnKeyRight},
    {EKEYCAMERA, &MSoundProc::SoundOnKeyCameraLong},
};

// Sweeps by direction: one finger, then two.
struct SweepHook {
  INT16 direction;
  Hook one;
  Hook two;
};
constexpr SweepHook kSweepHooks[] = {
    {ESWEEPLEFT2RIGHT, &MSoundProc::SoundOnSweepLeftToRight,
     &MSoundProc::SoundOn2PointSweepLeftToRight},
    {ESWEEPRIGHT2LEFT, &MSoundProc::SoundOnSweepRightToLeft,
     &MSoundProc::SoundOn2PointSweepRightToLeft},
    {ESWEEPUP2DOWN, &MSoundProc::SoundOnSweepUpToDown, &MSoundProc::SoundOn2PointSweepUpToDown},
    {ESWEEPDOWN2UP, &MSoundProc::SoundOnSweepDownToUp, &MSoundProc::SoundOn2PointSweepDownToUp},
};

template <size_t N>
Hook Find(const KeyHook (&table)[N], INT16 key) {
  for (const KeyHook& k : table) {
    if (k.key == key) return k.hook;
  }
  return nullptr;
}

constexpr int kSilentProfile = 1;
constexpr int kCameraSpeakerVolume = 8;

// The sounds a camera still makes with the melody volume at 0: a shot or a recording the
// user cannot hear would be taken unnoticed.
constexpr IMAGE_INDEX kCameraSoundsBelowMute[] = {
    BIN_SOUND_CAMERA_CAMCORDER_START_0MUSICAL01, BIN_SOUND_CAMERA_CAMCORDER_END_0MUSICAL01,
    BIN_SOUND_CAMERA_SELF_DING,                  BIN_SOUND_CAMERA_SHUTTER_01,
    BIN_SOUND_CAMERA_SHUTTER_02,                 BIN_SOUND_CAMERA_SHUTTER_03,
};

// The movie engine's states in which a key sound does not disturb what is shown.
constexpr e_MOVStatusFlag kQuietMovieStates[] = {
    MOV_STATUS_IDLE, MOV_STATUS_DEC_STOPC, MOV_STATUS_DEC_PAUSEC, MOV_STATUS_DEC_EXITC,
    MOV_STATUS_GET_FIRST_FRAMEC};
// The music engine's: idle, pause, stop.
constexpr UINT32 kQuietMusicStates = 1 | 8 | 64;

// The profile, key-lock, call and alarm test shared by window and media-player sounds.
bool PhoneAllowsSound() {
  if (gProfileSet == kSilentProfile || gLockStatus == 0 || gCallStatus == 1 ||
      gAlarmstatus == 1) {
    DBG_LINE(KAUDIO,
             "[MSoundProc][AUDIO] Silent mode or Phone mode or Alarm! (P:%d, L:%d, C:%d, A:%d)",
             gProfileSet, gLockStatus, gCallStatus, gAlarmstatus);
    return false;
  }
  return true;
}

bool MidiAudible() {
  if (TheAudioManager.GetMidiVolume() == 0) {
    DBG_LINE(KAUDIO, "[MSoundProc][AUDIO] Midi mute!");
    return false;
  }
  return true;
}

// Steps 1 to 3 of the policy: the phone's state, the Bluetooth headset, the melody volume.
bool DeviceAllowsSound() {
  if (!PhoneAllowsSound()) return false;
  if (TheSuperPage.BtAVAudioPath) {
    DBG_LINE(KAUDIO, "[MSoundProc][AUDIO] AV headset mode!");
    return false;
  }
  return MidiAudible();
}

void ApplyPath(AUDIO_PATH path) {
  TheSuperPage.AudioPath = path;
  TheAudioManager.SetOutput(path);
}

}  // namespace

void MSoundProc::SoundProc(rsEvent* pEvent, INT32) {
  switch (pEvent->eventType) {
    case tkeyClick:
      ClickSound(pEvent->eventButtons);
      break;
    case tkeySweep:
      SweepSound(pEvent->eventUser[0], pEvent->eventUser[1]);
      break;
    case tkeyLongPressNHold:
      LongPressSound(pEvent->eventButtons);
      break;
    default:
      break;
  }
}

void MSoundProc::ClickSound(INT16 aKey) {
  if (Hook hook = Find(kClickHooks, aKey)) (this->*hook)();
}

void MSoundProc::LongPressSound(INT16 aKey) {
  if (Hook hook = Find(kLongPressHooks, aKey)) (this->*hook)();
}

void MSoundProc::SweepSound(INT16 aSpeed, INT16 aDirection) {
  if (aSpeed < ESWEEPSLOW || aSpeed > ESWEEPIGNORE) return;
  for (const SweepHook& s : kSweepHooks) {
    if (s.direction == aDirection) {
      (this->*(aSpeed == ESWEEPIGNORE ? s.two : s.one))();
      return;
    }
  }
  SoundOnErrorKey();
}

// ---- The default hooks ----

void MSoundProc::SoundOnPlayButton() { PlayWindowSound(BIN_SOUND_COMMON_10_PLAY_PAUSE); }
void MSoundProc::SoundOnRewButton() { PlayMediaPlayerSound(BIN_SOUND_COMMON_11_REW); }
void MSoundProc::SoundOnFFButton() { PlayMediaPlayerSound(BIN_SOUND_COMMON_12_FF); }
void MSoundProc::SoundOnMoveMainMenu() { PlayWindowSound(BIN_SOUND_COMMON_1_MAINMENU_MOVE); }
void MSoundProc::SoundOnMoveFocus() { PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP); }
void MSoundProc::SoundOnSlideOptionWnd() { PlayWindowSound(BIN_SOUND_COMMON_6_OPTION); }
void MSoundProc::SoundOnSlideLibraryWnd() {
  PlayWindowSound(BIN_SOUND_COMMON_3_POPUP_MENU_LRSWEEP_FX);
}
void MSoundProc::SoundOnSlideSettingWnd() {
  PlayWindowSound(BIN_SOUND_COMMON_4_POPUP_LIST_RLSWEEP_FX);
}
void MSoundProc::SoundOnPopupDialogWnd() { PlayWindowSound(BIN_SOUND_COMMON_5_POPUP_SMS_1); }
void MSoundProc::SoundOnSweepLeftToRight() { PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP); }
void MSoundProc::SoundOnSweepRightToLeft() { PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP); }
void MSoundProc::SoundOnSweepUpToDown() {
  if (m_bVerticalSweepSound) PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP);
}
void MSoundProc::SoundOnSweepDownToUp() {
  if (m_bVerticalSweepSound) PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP);
}
void MSoundProc::SoundOnKeyUp() { PlayWindowSound(BIN_SOUND_COMMON_6_OPTION); }
void MSoundProc::SoundOnKeyDown() { PlayWindowSound(BIN_SOUND_COMMON_7_BACK); }
void MSoundProc::SoundOnKeyLeft() { PlayWindowSound(BIN_SOUND_COMMON_9_MENU_REW_FF); }
void MSoundProc::SoundOnKeyRight() { PlayWindowSound(BIN_SOUND_COMMON_9_MENU_REW_FF); }
void MSoundProc::SoundOnKeyCenter() { PlayWindowSound(BIN_SOUND_COMMON_8_OK); }
void MSoundProc::SoundOnKeyCameraLong() { PlayWindowSound(BIN_SOUND_CP_INACTIVE); }
void MSoundProc::SoundOnKeyUpLeft() { PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP); }
void MSoundProc::SoundOnKeyUpRight() { PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP); }
void MSoundProc::SoundOnKeyDownLeft() { PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP); }
void MSoundProc::SoundOnKeyDownRight() { PlayWindowSound(BIN_SOUND_COMMON_2_MENU_SWEEP); }
void MSoundProc::SoundOnErrorKey() { PlayWindowSound(BIN_SOUND_COMMON_INACTIVE); }

// ---- The policy and the players ----

BOOL MSoundProc::CheckSoundPolicy() {
  if (!DeviceAllowsSound()) return FALSE;
  e_MOVStatusFlag movie = MOV_STATUS_NULL;
  MovPlayerStatus(MOV_STATUS_NULL, &movie);
  bool movieQuiet = false;
  for (e_MOVStatusFlag s : kQuietMovieStates) movieQuiet = movieQuiet || movie == s;
  if (!movieQuiet) {
    DBG_LINE(KAUDIO, "[MSoundProc][AUDIO] Video Play mode!");
    return FALSE;
  }
  if ((MEI_GetEngineState() & kQuietMusicStates) == 0) {
    DBG_LINE(KAUDIO, "[MSoundProc][AUDIO] MP3 Play mode!");
    return FALSE;
  }
  return TRUE;
}

void MSoundProc::PlayWindowSound(IMAGE_INDEX aSound) {
  if (CheckSoundPolicy()) PcmPlayer_Play(aSound);
}

void MSoundProc::PlayMediaPlayerSound(IMAGE_INDEX aSound) {
  if (DeviceAllowsSound()) PcmPlayer_Play(aSound);
}

void MSoundProc::PlayCameraSound(IMAGE_INDEX aSound, bool bSpkSound) {
  const bool self = TheSuperPage.Camera.isSelfcameramodeInCPstate;
  if (gProfileSet == kSilentProfile || (!self && gLockStatus == 0) || gCallStatus == 1 ||
      gAlarmstatus == 1) {
    DBG_LINE(KAUDIO,
             "[MSoundProc][AUDIO] Silent mode or Phone mode or Alarm! (S:%s, P:%d, L:%d, C:%d, "
             "A:%d)",
             self ? "TRUE" : "FALSE", gProfileSet, gLockStatus, gCallStatus, gAlarmstatus);
    return;
  }
  if (TheAudioManager.GetMidiVolume() == 0) {
    bool allowed = false;
    for (IMAGE_INDEX s : kCameraSoundsBelowMute) allowed = allowed || s == aSound;
    if (!allowed) {
      DBG_LINE(KAUDIO, "[MSoundProc][AUDIO] Midi mute!");
      return;
    }
  }
  if (bSpkSound) {
    TheAudioManager.SetMidiVolume(kCameraSpeakerVolume);
    if ((TheSuperPage.BtAVAudioPath || TheSuperPage.EarJack) &&
        TheSuperPage.AudioPath != TO_SPEAKER) {
      ApplyPath(TO_SPEAKER);
    }
  }
  PcmPlayer_Play(aSound);
}

void MSoundProc::PlaySystemSound(IMAGE_INDEX aSound, bool bSpkSound, bool bDisableTVout,
                                 bool bBothAVheadset) {
  if (gLockStatus == 0 || gCallStatus == 1 || gAlarmstatus == 1) {
    DBG_LINE(KAUDIO, "[MSoundProc][AUDIO] Phone mode or Alarm! (L:%d, C:%d, A:%d)", gLockStatus,
             gCallStatus, gAlarmstatus);
    return;
  }
  if (!MidiAudible()) return;
  DBG_LINE(KAUDIO, "[MSoundProc][AUDIO] PlaySystemSound(SPK:%d, ~TV:%d, &AV:%d)", bSpkSound,
           bDisableTVout, bBothAVheadset);
  const bool bt = TheSuperPage.BtAVAudioPath;
  if (bSpkSound) {
    ApplyPath(bt && bBothAVheadset ? TO_SPK_AND_EAR : TO_SPEAKER);
  } else if (bt) {
    if (bBothAVheadset) ApplyPath(TO_SPK_AND_EAR);
  } else if (TheSuperPage.TVoutPath && bDisableTVout) {
    ApplyPath(TO_SPEAKER);
  }
  PcmPlayer_Play(aSound);
}
