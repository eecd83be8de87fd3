// The scroll scenes: scrolling the index list (scene 7, a sweep down the left strip), the item
// list (scene 8, down the right strip) and a list by one item (scene 9, a touch on a lower
// corner key), one step with a table of values each. The base page shows the keypad in its
// frames of 150 ticks (frame 0 twice), each frame's picture in its own size; "Continue" shows
// the list screen in two pictures 1000 ticks apart and the step waits for the answer. The
// answer shows the scrolled list and the next scene follows 1000 ticks later; any sweep on the
// four strips or any key but the answer shows the try-again page.

#pragma once

#include "Apps/Tutorial/inc/Tutorial_Gesture.h"

struct TutorialScrollValues : TutorialGestureValues {
  bool smallTitleGreek;          // SS_20b for the title in Greek
  bool smallTitleSpanish;        // and in Spanish
  TutorialBox instructionBox;
  UINT8 frameCount;              // keypad frames after frame 0
  const IMAGE_INDEX* frames;     // keypad frames 1 on
  const UINT16* frameSize;       // their sizes, (width, height) pairs
  IMAGE_INDEX ani[3];
  INT16 aniWidth[3];
  INT16 strip;                   // the side strip the sweep goes down; 0: the answer is a click
};

class CTutorialScrollStep : public CTutorialGestureStep {
 public:
  CTutorialScrollStep(CControlGrafixWnd* aParentWnd, const TutorialScrollValues& aValues);
  ~CTutorialScrollStep() override;

  // The keypad picture of a frame, or with aIsSize its size as (width << 16) | height.
  UINT32 GetSweepKeyImageNum_Size(UINT8 aSweepImageNum, BOOL aIsSize) const override;

  tutorial_ui::ControlSet BaseSet() { return mBase.Set(); }
  tutorial_ui::ControlSet AnimationSet() { return mAnimation.Set(); }

 private:
  fontRcd* TitleFont() const;
  void DrawTutorialBaseBGPage() override;
  void DrawTutorialTryAgainPage() override;
  void DrawTutorialPlayAni() override;
  void DrawTutorialPlayAni02();
  void AnimationPicture(int aSlot);
  void Judge(const rsEvent& aEvent) override;
  void PagesTimer() override;
  // The right answer: the scrolled list at once, the next scene 1000 ticks later.
  void Answer();

  const TutorialScrollValues& mValues;
  tutorial_ui::ControlArrays<19, 2> mBase;
  tutorial_ui::ControlArrays<7, 0> mAnimation;
  tutorial_ui::ControlArrays<18, 2> mTryAgain;
};

class CTutorial_SweepScrollIndex : public CTutorialScrollStep {
 public:
  explicit CTutorial_SweepScrollIndex(CControlGrafixWnd* aParentWnd);
  void CreateTutorial_SweepScrollIndex() { CreateTutorial(); }
  INT32 Handle_tutorial_SweepScrollIndex(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
    return Handle_tutorial(aWnd, pEvent, aCommand);
  }
};

class CTutorial_SweepScrollItem : public CTutorialScrollStep {
 public:
  explicit CTutorial_SweepScrollItem(CControlGrafixWnd* aParentWnd);
  void CreateTutorial_SweepScrollItem() { CreateTutorial(); }
  INT32 Handle_tutorial_SweepScrollItem(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
    return Handle_tutorial(aWnd, pEvent, aCommand);
  }
};

class CTutorial_SweepScrollList : public CTutorialScrollStep {
 public:
  explicit CTutorial_SweepScrollList(CControlGrafixWnd* aParentWnd);
  void CreateTutorial_SweepScrollList() { CreateTutorial(); }
  INT32 Handle_tutorial_SweepScrollList(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
    return Handle_tutorial(aWnd, pEvent, aCommand);
  }
};
