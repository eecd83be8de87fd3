// The camera window's own key sounds and the shutter sound the capture plays at the moment of
// the shot.

#include "Apps/Camera/inc/CameraGlobals.h"
#include "Apps/Camera/inc/CameraWnd.h"

namespace {
// Key 1 and Key * stand for Left and Right in the keypad layout, but stay silent while they
// only stop something: a series being taken or a self-timer counting down.
bool KeypadSideKeysSilent(const CCameraWnd& w) {
  return (w.mMultiShotToggle && w.mCameraModel != nullptr && w.mCameraModel->GetCameraState() == ECAPTURING) ||
         w.mTimerCancel;
}
}  // namespace

void CCameraWnd::SoundOnKey1() {
  if (!KeypadSideKeysSilent(*this)) MSoundProc::SoundOnKeyLeft();
}

void CCameraWnd::SoundOnKeyStar() {
  if (!KeypadSideKeysSilent(*this)) MSoundProc::SoundOnKeyRight();
}

int PcmPlayer_Play_Camera() {
  if (CameraWnd == nullptr) return 0;
  if (!CameraWnd->mSoundOff) MSoundProc::PlayCameraSound(CameraWnd->mBeepSound, true);
  return 1;
}
