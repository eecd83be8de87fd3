// The loading window: a full-screen top window that plays a looping frame animation while an
// application loads or ends (the players, the camera and the camcorder). Five styles choose
// the frames. It can remove itself when its owner is done with it.

#pragma once

#include "Apps/Common/inc/picture_box.h"
#include "base/types.h"

enum LoadingWndStyle : UINT8 {
  ELoadingWndNormalStyle = 0,
  ELoadingWndPMPPlayerStyle = 1,
  ELoadingWndEndingStyle = 2,
  ELoadingWndEndingPMPPlayerStyle = 3,
  ELoadingWndEndingCamcorderStyle = 4,
};

// FALSE when the window deleted itself at the end of its animation, TRUE when it had to leave
// that to its owner; owners test it before they use their pointer again.
extern BOOL gLoadingIsDeleted;

// Frames change every 100 ticks; the end waits in steps of 10 ticks, at most 16 of them in
// AnimationEndedV2.
inline constexpr UNSIGNED kLoadingFrameTicks = 100;
inline constexpr UNSIGNED kLoadingWaitStepTicks = 10;
inline constexpr INT32 kLoadingWaitSteps = 16;

class CLoadingWnd : public CControlGrafixWnd, public MAniObserver {
 public:
  CLoadingWnd();
  ~CLoadingWnd() override;

  void SetWindow(INT32 aX, INT32 aY, INT32 aW, INT32 aH, LoadingWndStyle aStyle);
  void LoadingStart(INT32 aMaxLoopCount);
  void LoadingStop();
  BOOL IsActiveWnd() const { return bActive; }
  // The owner is done: hides, waits for the animation to stop and deletes this window.
  void AnimationEnded() override;
  // As AnimationEnded, but gives up after about 160 ticks and leaves the deletion to the
  // owner (gLoadingIsDeleted TRUE).
  void AnimationEndedV2();

  CPictureBoxAnimation* mLoadingAnimation = nullptr;
  CAnimationStruct mAnimationStruct{};
  LoadingWndStyle mLoadingWndStyle = ELoadingWndNormalStyle;
  BOOL bActive = FALSE;

 private:
  bool AnimationRuns() const;
};
