// Key sounds: every application window maps the keys and gestures it handles to one of 50
// hooks, and each hook plays its sound from the resource image under the phone's sound policy
// (silent profile, key lock, calls, alarms, the Bluetooth headset, a muted melody volume, a
// playing movie or song). Windows, list and grid drawers override the hooks they need.
//
// Playing only hands the sound to the short-sound player's task, so no hook waits for it.

#pragma once

#include "base/types.h"
#include "image_index.h"
#include "platform/grafix/grafix.h"

class MSoundProc {
 public:
  MSoundProc() = default;
  virtual ~MSoundProc() = default;

  // Calls the one hook the event selects; other events call nothing.
  void SoundProc(rsEvent* pEvent, INT32 aCommand);

  virtual void SoundOnPlayButton();
  virtual void SoundOnRewButton();
  virtual void SoundOnFFButton();
  virtual void SoundOnMoveMainMenu();
  virtual void SoundOnMoveFocus();
  virtual void SoundOnSlideOptionWnd();
  virtual void SoundOnSlideLibraryWnd();
  virtual void SoundOnSlideSettingWnd();
  virtual void SoundOnPopupDialogWnd();
  virtual void SoundOnSweepLeftToRight();
  virtual void SoundOnSweepRightToLeft();
  virtual void SoundOnSweepUpToDown();
  virtual void SoundOnSweepDownToUp();
  virtual void SoundOn2PointSweepLeftToRight() {}
  virtual void SoundOn2PointSweepRightToLeft() {}
  virtual void SoundOn2PointSweepUpToDown() {}
  virtual void SoundOn2PointSweepDownToUp() {}
  virtual void SoundOnKeyUp();
  virtual void SoundOnKeyDown();
  virtual void SoundOnKeyLeft();
  virtual void SoundOnKeyRight();
  virtual void SoundOnKeyCenter();
  virtual void SoundOnKeyCamera() {}
  virtual void SoundOnKeyCameraLong();
  virtual void SoundOnKeyUpLeft();
  virtual void SoundOnKeyUpRight();
  virtual void SoundOnKeyDownLeft();
  virtual void SoundOnKeyDownRight();
  virtual void SoundOnKey1() {}
  virtual void SoundOnKey2() {}
  virtual void SoundOnKey3() {}
  virtual void SoundOnKey4() {}
  virtual void SoundOnKey5() {}
  virtual void SoundOnKey6() {}
  virtual void SoundOnKey7() {}
  virtual void SoundOnKey8() {}
  virtual void SoundOnKey9() {}
  virtual void SoundOnKey0() {}
  virtual void SoundOnKeyStar() {}
  virtual void SoundOnKeyPound() {}
  virtual void SoundOnKeySideUp() {}
  virtual void SoundOnKeySideDown() {}
  virtual void SoundOnKeySideUpLong() {}
  virtual void SoundOnKeySideDownLong() {}
  virtual void SoundOnKey0Long() {}
  virtual void SoundOnKeyPoundLong() {}
  virtual void SoundOnErrorKey();
  virtual void SoundOnKeyRelease() {}
  virtual void SoundOnHallsensingOff() {}
  virtual void SoundOnHallsensingOn() {}

  // The default vertical sweep hooks sound only while this is on (the default).
  void EnableSoundOnVerticalSweep() { m_bVerticalSweepSound = TRUE; }
  void DisableSoundOnVerticalSweep() { m_bVerticalSweepSound = FALSE; }

  // TRUE when a window sound may play now.
  static BOOL CheckSoundPolicy();
  static void PlayWindowSound(IMAGE_INDEX aSound);
  // The players' own buttons: the profile, lock, call, alarm, headset and volume only; a
  // playing song or movie does not silence them.
  static void PlayMediaPlayerSound(IMAGE_INDEX aSound);
  // The shutter and recording sounds still play with the melody volume at 0; with aSpkSound
  // they are forced to the speaker at volume 8.
  static void PlayCameraSound(IMAGE_INDEX aSound, bool bSpkSound);
  // The silent profile does not stop a system sound; the flags choose its audio path.
  static void PlaySystemSound(IMAGE_INDEX aSound, bool bSpkSound, bool bDisableTVout,
                              bool bBothAVheadset);

  BOOL m_bVerticalSweepSound = TRUE;

 private:
  void ClickSound(INT16 aKey);
  void SweepSound(INT16 aSpeed, INT16 aDirection);
  void LongPressSound(INT16 aKey);
};
