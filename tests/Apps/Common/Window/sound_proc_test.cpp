// Key sounds: which hook each key and gesture selects, what the default hooks play, and when
// the phone's sound policy keeps them quiet.

#include "UIFramework/inc/sound_proc.h"

#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "base/key_events.h"
#include "base/superpage.h"
#include "drivers/audio/audio_manager.h"
#include "tests/support/standin_window.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "tests/support/pcm_requests.h"
#include "tests/Apps/Common/Window/window_board.h"

namespace {

using window_test::KeyEvent;
using window_test::WindowBoard;

#define RECORD(hook) \
  void hook() override { hits.push_back(#hook); }

// Every hook noted by name, nothing played.
class Recorder : public MSoundProc {
 public:
  RECORD(SoundOnPlayButton)
  RECORD(SoundOnRewButton)
  RECORD(SoundOnFFButton)
  RECORD(SoundOnMoveMainMenu)
  RECORD(SoundOnMoveFocus)
  RECORD(SoundOnSlideOptionWnd)
  RECORD(SoundOnSlideLibraryWnd)
  RECORD(SoundOnSlideSettingWnd)
  RECORD(SoundOnPopupDialogWnd)
  RECORD(SoundOnSweepLeftToRight)
  RECORD(SoundOnSweepRightToLeft)
  RECORD(SoundOnSweepUpToDown)
  RECORD(SoundOnSweepDownToUp)
  RECORD(SoundOn2PointSweepLeftToRight)
  RECORD(SoundOn2PointSweepRightToLeft)
  RECORD(SoundOn2PointSweepUpToDown)
  RECORD(SoundOn2PointSweepDownToUp)
  RECORD(SoundOnKeyUp)
  RECORD(SoundOnKeyDown)
  RECORD(SoundOnKeyLeft)
  RECORD(SoundOnKeyRight)
  RECORD(SoundOnKeyCenter)
  RECORD(SoundOnKeyCamera)
  RECORD(SoundOnKeyCameraLong)
  RECORD(SoundOnKeyUpLeft)
  RECORD(SoundOnKeyUpRight)
  RECORD(SoundOnKeyDownLeft)
  RECORD(SoundOnKeyDownRight)
  RECORD(SoundOnKey1)
  RECORD(SoundOnKey2)
  RECORD(SoundOnKey3)
  RECORD(SoundOnKey4)
  RECORD(SoundOnKey5)
  RECORD(SoundOnKey6)
  RECORD(SoundOnKey7)
  RECORD(SoundOnKey8)
  RECORD(SoundOnKey9)
  RECORD(SoundOnKey0)
  RECORD(SoundOnKeyStar)
  RECORD(SoundOnKeyPound)
  RECORD(SoundOnKeySideUp)
  RECORD(SoundOnKeySideDown)
  RECORD(SoundOnKeySideUpLong)
  RECORD(SoundOnKeySideDownLong)
  RECORD(SoundOnKey0Long)
  RECORD(SoundOnKeyPoundLong)
  RECORD(SoundOnErrorKey)
  RECORD(SoundOnKeyRelease)
  RECORD(SoundOnHallsensingOff)
  RECORD(SoundOnHallsensingOn)
  std::vector<std::string> hits;
};
#undef RECORD

class SoundTest : public WindowBoard {
 protected:
  void StartInTask() override {
    WindowBoard::StartInTask();
    gDebugMask |= KAUDIO;
    Audible();
    testsupport::PcmRequests::Start();
  }
  void TearDown() override {
    Audible();
    gLockStatus = 0;
    WindowBoard::TearDown();
  }
  // A phone on which every sound may play: unlocked, no call, alarm or headset, the melody
  // volume up, both engines idle.
  // A case's start: the phone audible and no sound asked for yet.
  static void AudibleAndQuiet() {
    Audible();
    testsupport::PcmRequests::Clear();
  }
  static void Audible() {
    gProfileSet = 0;
    gLockStatus = 1;
    gCallStatus = 0;
    gAlarmstatus = 0;
    TheSuperPage.BtAVAudioPath = false;
    TheSuperPage.Camera.isSelfcameramodeInCPstate = false;
    TheAudioManager.m_nMidiVolume = 5;
    MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
    CMusicPlayerEngine::CurrentMPEngineState = 1;
  }
  static const std::vector<IMAGE_INDEX>& Played() { return testsupport::PcmRequests::Played(); }
};

TEST_F(SoundTest, EachKeyAndGestureSelectsItsOneHook) {
  struct Case {
    rsEvent event;
    const char* hook;  // "" for none
  } const cases[] = {
      {KeyEvent(tkeyClick, EKEYLEFTUP), "SoundOnKeyUpLeft"},
      {KeyEvent(tkeyClick, EKEYLEFT), "SoundOnKeyLeft"},
      {KeyEvent(tkeyClick, EKEYLEFTDOWN), "SoundOnKeyDownLeft"},
      {KeyEvent(tkeyClick, EKEYUP), "SoundOnKeyUp"},
      {KeyEvent(tkeyClick, EKEYCENTER), "SoundOnKeyCenter"},
      {KeyEvent(tkeyClick, EKEYDOWN), "SoundOnKeyDown"},
      {KeyEvent(tkeyClick, EKEYRIGHTUP), "SoundOnKeyUpRight"},
      {KeyEvent(tkeyClick, EKEYRIGHT), "SoundOnKeyRight"},
      {KeyEvent(tkeyClick, EKEYRIGHTDOWN), "SoundOnKeyDownRight"},
      {KeyEvent(tkeyClick, EKEYCAMERA), "SoundOnKeyCamera"},
      {KeyEvent(tkeyClick, EKEYCP1), "SoundOnKey1"},
      {KeyEvent(tkeyClick, EKEYCP2), "SoundOnKey2"},
      {KeyEvent(tkeyClick, EKEYCP3), "SoundOnKey3"},
      {KeyEvent(tkeyClick, EKEYCP7), "SoundOnKey7"},
      {KeyEvent(tkeyClick, EKEYCP0), "SoundOnKey0"},
      {KeyEvent(tkeyClick, EKEYCPSTAR), "SoundOnKeyStar"},
      {KeyEvent(tkeyClick, EKEYCPPOUND), "SoundOnKeyPound"},
      {KeyEvent(tkeyClick, EKEYCPSIDEUP), "SoundOnKeySideUp"},
      {KeyEvent(tkeyClick, EKEYCPSIDEDOWN), "SoundOnKeySideDown"},
      {KeyEvent(tkeyClick, EKEYCPSIDEUPLONG), "SoundOnKeySideUpLong"},
      {KeyEvent(tkeyClick, EKEYCPSIDEDOWNLONG), "SoundOnKeySideDownLong"},
      {KeyEvent(tkeyClick, EKEYCP0LONG), "SoundOnKey0Long"},
      {KeyEvent(tkeyClick, EKEYCPPOUNDLONG), "SoundOnKeyPoundLong"},
      {KeyEvent(tkeyClick, EKEYCPRelease), "SoundOnKeyRelease"},
      {KeyEvent(tkeyClick, EKEYCPHALLSENSINGOFF), "SoundOnHallsensingOff"},
      {KeyEvent(tkeyClick, EKEYCPHALLSENSINGON), "SoundOnHallsensingOn"},
      {KeyEvent(tkeyClick, 24), ""},  // the modem side's 4: only a direct call reaches its hook
      {KeyEvent(tkeyClick, EKEYEAROK), ""},
      {KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPSLOW, ESWEEPLEFT2RIGHT), "SoundOnSweepLeftToRight"},
      {KeyEvent(tkeySweep, ESWEEPONDOWN, ESWEEPNORMAL, ESWEEPRIGHT2LEFT),
       "SoundOnSweepRightToLeft"},
      {KeyEvent(tkeySweep, ESWEEPONLEFT, ESWEEPFAST, ESWEEPUP2DOWN), "SoundOnSweepUpToDown"},
      {KeyEvent(tkeySweep, ESWEEPONRIGHT, ESWEEPSLOW, ESWEEPDOWN2UP), "SoundOnSweepDownToUp"},
      {KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPNORMAL, 0), "SoundOnErrorKey"},
      {KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPIGNORE, ESWEEPLEFT2RIGHT),
       "SoundOn2PointSweepLeftToRight"},
      {KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPIGNORE, ESWEEPRIGHT2LEFT),
       "SoundOn2PointSweepRightToLeft"},
      {KeyEvent(tkeySweep, ESWEEPONLEFT, ESWEEPIGNORE, ESWEEPUP2DOWN),
       "SoundOn2PointSweepUpToDown"},
      {KeyEvent(tkeySweep, ESWEEPONLEFT, ESWEEPIGNORE, ESWEEPDOWN2UP),
       "SoundOn2PointSweepDownToUp"},
      {KeyEvent(tkeySweep, ESWEEPONLEFT, ESWEEPIGNORE, 5), "SoundOnErrorKey"},
      {KeyEvent(tkeySweep, ESWEEPONUP, 4, ESWEEPLEFT2RIGHT), ""},
      {KeyEvent(tkeySweep, ESWEEPONUP, -1, ESWEEPLEFT2RIGHT), ""},
      {KeyEvent(tkeyLongPressNHold, EKEYLEFT), "SoundOnKeyLeft"},
      {KeyEvent(tkeyLongPressNHold, EKEYUP), "SoundOnKeyUp"},
      {KeyEvent(tkeyLongPressNHold, EKEYDOWN), "SoundOnKeyDown"},
      {KeyEvent(tkeyLongPressNHold, EKEYRIGHT), "SoundOnKeyRight"},
      {KeyEvent(tkeyLongPressNHold, EKEYCAMERA), "SoundOnKeyCameraLong"},
      {KeyEvent(tkeyLongPressNHold, EKEYCENTER), ""},
      {KeyEvent(tkeyLongPressNHold, EKEYLEFTUP), ""},
      {KeyEvent(tkeySweepNHold, EKEYUP), ""},
      {KeyEvent(tkeyLongPressRelease, EKEYUP), ""},
      {KeyEvent(keyDown, EKEYUP), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "type " << int(c.event.eventType) << " buttons " << c.event.eventButtons
                 << " speed " << c.event.eventUser[0] << " direction " << c.event.eventUser[1]);
    Recorder r;
    rsEvent e = c.event;
    r.SoundProc(&e, 0);
    if (*c.hook == 0) {
      EXPECT_TRUE(r.hits.empty()) << r.hits[0];
    } else {
      EXPECT_EQ(r.hits, std::vector<std::string>{c.hook});
    }
  }
}

TEST_F(SoundTest, DefaultHooksPlayTheirSoundsAndTheSilentOnesPlayNothing) {
  Run([&] {
    struct Case {
      rsEvent event;
      int sound;  // -1: nothing
    } const cases[] = {
        {KeyEvent(tkeyClick, EKEYCENTER), BIN_SOUND_COMMON_8_OK},
        {KeyEvent(tkeyLongPressNHold, EKEYCENTER), -1},
        {KeyEvent(tkeyClick, EKEYUP), BIN_SOUND_COMMON_6_OPTION},
        {KeyEvent(tkeyClick, EKEYDOWN), BIN_SOUND_COMMON_7_BACK},
        {KeyEvent(tkeyClick, EKEYLEFT), BIN_SOUND_COMMON_9_MENU_REW_FF},
        {KeyEvent(tkeyClick, EKEYRIGHTDOWN), BIN_SOUND_COMMON_2_MENU_SWEEP},
        {KeyEvent(tkeyLongPressNHold, EKEYCAMERA), BIN_SOUND_CP_INACTIVE},
        {KeyEvent(tkeyClick, EKEYCAMERA), -1},
        {KeyEvent(tkeyClick, EKEYCPSTAR), -1},
        {KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPNORMAL, ESWEEPLEFT2RIGHT),
         BIN_SOUND_COMMON_2_MENU_SWEEP},
        {KeyEvent(tkeySweep, ESWEEPONLEFT, ESWEEPNORMAL, 0), BIN_SOUND_COMMON_INACTIVE},
        {KeyEvent(tkeySweep, ESWEEPONLEFT, ESWEEPIGNORE, ESWEEPDOWN2UP), -1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "type " << int(c.event.eventType) << " buttons " << c.event.eventButtons);
      testsupport::PcmRequests::Clear();
      MSoundProc s;
      rsEvent e = c.event;
      s.SoundProc(&e, 0);
      if (c.sound < 0) {
        EXPECT_TRUE(Played().empty());
      } else {
        EXPECT_EQ(Played(), std::vector<IMAGE_INDEX>{static_cast<IMAGE_INDEX>(c.sound)});
      }
    }
    // Vertical sweeps fall silent on request; horizontal ones still sound.
    MSoundProc s;
    s.DisableSoundOnVerticalSweep();
    testsupport::PcmRequests::Clear();
    rsEvent down = KeyEvent(tkeySweep, ESWEEPONLEFT, ESWEEPNORMAL, ESWEEPUP2DOWN);
    rsEvent up = KeyEvent(tkeySweep, ESWEEPONRIGHT, ESWEEPNORMAL, ESWEEPDOWN2UP);
    rsEvent across = KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPNORMAL, ESWEEPRIGHT2LEFT);
    s.SoundProc(&down, 0);
    s.SoundProc(&up, 0);
    EXPECT_TRUE(Played().empty());
    s.SoundProc(&across, 0);
    EXPECT_EQ(Played().size(), 1u);
    s.EnableSoundOnVerticalSweep();
    s.SoundProc(&down, 0);
    EXPECT_EQ(Played().size(), 2u);
  });
}

TEST_F(SoundTest, ThePolicyRefusesInEachQuietStateWithItsLine) {
  const char* kPhone = "[MSoundProc][AUDIO] Silent mode or Phone mode or Alarm!";
  const char* kVideo = "[MSoundProc][AUDIO] Video Play mode!";
  const char* kMusic = "[MSoundProc][AUDIO] MP3 Play mode!";
  struct Case {
    const char* name;
    void (*set)();
    const char* line;  // null: allowed
    bool mediaPlayerSoundPlays;
  } const cases[] = {
      {"all quiet", [] {}, nullptr, true},
      {"silent profile", [] { gProfileSet = 1; }, kPhone, false},
      {"another profile", [] { gProfileSet = 2; }, nullptr, true},
      {"key lock status 0", [] { gLockStatus = 0; }, kPhone, false},
      {"in a call", [] { gCallStatus = 1; }, kPhone, false},
      {"alarm", [] { gAlarmstatus = 1; }, kPhone, false},
      {"Bluetooth audio", [] { TheSuperPage.BtAVAudioPath = true; },
       "[MSoundProc][AUDIO] AV headset mode!", false},
      {"melody volume 0", [] { TheAudioManager.m_nMidiVolume = 0; },
       "[MSoundProc][AUDIO] Midi mute!", false},
      {"movie starting", [] { MovPlayerStatus(MOV_STATUS_DEC_STARTC, nullptr); }, kVideo, true},
      {"movie paused (4)", [] { MovPlayerStatus(MOV_STATUS_DEC_PAUSE, nullptr); }, kVideo, true},
      {"movie stopped", [] { MovPlayerStatus(MOV_STATUS_DEC_STOPC, nullptr); }, nullptr, true},
      {"movie paused (17)", [] { MovPlayerStatus(MOV_STATUS_DEC_PAUSEC, nullptr); }, nullptr, true},
      {"movie exited", [] { MovPlayerStatus(MOV_STATUS_DEC_EXITC, nullptr); }, nullptr, true},
      {"movie's first frame", [] { MovPlayerStatus(MOV_STATUS_GET_FIRST_FRAMEC, nullptr); },
       nullptr, true},
      {"music playing", [] { CMusicPlayerEngine::CurrentMPEngineState = 2; }, kMusic, true},
      {"music fast forward", [] { CMusicPlayerEngine::CurrentMPEngineState = 16; }, kMusic, true},
      {"music paused", [] { CMusicPlayerEngine::CurrentMPEngineState = 8; }, nullptr, true},
      {"music stopped", [] { CMusicPlayerEngine::CurrentMPEngineState = 64; }, nullptr, true},
  };
  Run([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      AudibleAndQuiet();
      c.set();
      Rearm();
      EXPECT_EQ(MSoundProc::CheckSoundPolicy(), c.line == nullptr ? TRUE : FALSE);
      if (c.line != nullptr) {
        EXPECT_TRUE(HistoryHas(c.line));
      }
      MSoundProc::PlayWindowSound(BIN_SOUND_COMMON_8_OK);
      EXPECT_EQ(Played().size(), c.line == nullptr ? 1u : 0u);
      // The players' own buttons ignore the engines.
      testsupport::PcmRequests::Clear();
      MSoundProc::PlayMediaPlayerSound(BIN_SOUND_COMMON_11_REW);
      EXPECT_EQ(Played().size(), c.mediaPlayerSoundPlays ? 1u : 0u);
    }
  });
}

TEST_F(SoundTest, CameraAndSystemSoundsHaveTheirOwnRules) {
  struct Case {
    const char* name;
    void (*set)();
    IMAGE_INDEX camera;
    bool cameraPlays;
    bool systemPlays;
  } const cases[] = {
      {"silent profile: no shutter, a system sound plays", [] { gProfileSet = 1; },
       BIN_SOUND_CAMERA_SHUTTER_01, false, true},
      {"melody volume 0: the shutter still sounds", [] { TheAudioManager.m_nMidiVolume = 0; },
       BIN_SOUND_CAMERA_SHUTTER_01, true, false},
      {"melody volume 0: another camera sound does not", [] { TheAudioManager.m_nMidiVolume = 0; },
       BIN_SOUND_COMMON_8_OK, false, false},
      {"key lock 0 in self-camera mode: the camera sounds",
       [] {
         gLockStatus = 0;
         TheSuperPage.Camera.isSelfcameramodeInCPstate = true;
       },
       BIN_SOUND_CAMERA_SELF_DING, true, false},
      {"key lock 0", [] { gLockStatus = 0; }, BIN_SOUND_CAMERA_SELF_DING, false, false},
      {"alarm", [] { gAlarmstatus = 1; }, BIN_SOUND_CAMERA_SHUTTER_02, false, false},
      {"music playing does not matter", [] { CMusicPlayerEngine::CurrentMPEngineState = 2; },
       BIN_SOUND_CAMERA_SHUTTER_03, true, true},
  };
  Run([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      AudibleAndQuiet();
      c.set();
      MSoundProc::PlayCameraSound(c.camera, false);
      EXPECT_EQ(Played().size(), c.cameraPlays ? 1u : 0u);
      testsupport::PcmRequests::Clear();
      MSoundProc::PlaySystemSound(BIN_SOUND_COMMON_5_POPUP_SMS_1, false, false, false);
      EXPECT_EQ(Played().size(), c.systemPlays ? 1u : 0u);
    }
  });
}

}  // namespace
