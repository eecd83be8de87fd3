// The sweep scenes' twin steps: opening the contents (scene 5, a sweep from left to right
// along a horizontal strip) and opening the settings (scene 6, right to left). The base page
// shows the keypad with a glow running along its strip, ten frames of 150 ticks each (frame 0
// twice); "Continue" shows the screen the sweep is tried on, in two pictures 1000 ticks apart,
// and the step then waits for the sweep. The right sweep plays a two-picture animation and the
// next scene follows 2000 ticks after it; a wrong sweep or key shows the try-again page.

#pragma once

#include "Apps/Tutorial/inc/Tutorial_Gesture.h"

struct TutorialSweepValues : TutorialGestureValues {
  const IMAGE_INDEX* frames;   // frames 1 to 9 of the glow (111 x 105)
  IMAGE_INDEX ani01;           // the second picture of the first animation
  TutorialBox ani01Box;
  IMAGE_INDEX ani02[2];        // the second animation
  TutorialBox ani02Box[2];
  INT16 rightDirection;        // on the upper or lower strip
  bool verticalAnyDirection;   // every sweep on the side strips is wrong, whatever its way
};

class CTutorialSweepStep : public CTutorialGestureStep {
 public:
  CTutorialSweepStep(CControlGrafixWnd* aParentWnd, const TutorialSweepValues& aValues);
  ~CTutorialSweepStep() override;

  // The base page's picture of a frame, or with aIsSize its size as (width << 16) | height.
  UINT32 GetSweepKeyImageNum_Size(UINT8 aSweepImageNum, BOOL aIsSize) const override;

  tutorial_ui::ControlSet BaseSet() { return mBase.Set(); }
  tutorial_ui::ControlSet AnimationSet() { return mAnimation.Set(); }
  tutorial_ui::ControlSet TryAgainSet() { return mTryAgain.Set(); }

 private:
  void DrawTutorialBaseBGPage() override;
  void DrawTutorialTryAgainPage() override;
  void DrawTutorialPlayAni() override;
  void DrawTutorialPlayAni02();
  void SoftKeyRow();
  void Judge(const rsEvent& aEvent) override;
  void PagesTimer() override;

  const TutorialSweepValues& mValues;
  tutorial_ui::ControlArrays<19, 2> mBase;
  tutorial_ui::ControlArrays<8, 0> mAnimation;
  tutorial_ui::ControlArrays<18, 2> mUnused;  // a set the step never fills
  tutorial_ui::ControlArrays<18, 2> mTryAgain;
};

class CTutorial_SweepContent : public CTutorialSweepStep {
 public:
  explicit CTutorial_SweepContent(CControlGrafixWnd* aParentWnd);
  void CreateTutorial_SweepContent() { CreateTutorial(); }
  INT32 Handle_tutorial_SweepContent(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
    return Handle_tutorial(aWnd, pEvent, aCommand);
  }
};

class CTutorial_SweepSetting : public CTutorialSweepStep {
 public:
  explicit CTutorial_SweepSetting(CControlGrafixWnd* aParentWnd);
  void CreateTutorial_SweepSetting() { CreateTutorial(); }
  INT32 Handle_tutorial_SweepSetting(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
    return Handle_tutorial(aWnd, pEvent, aCommand);
  }
};
