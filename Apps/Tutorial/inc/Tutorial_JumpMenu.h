// Scene 3, the jump menu: the left or the right key of the touch pad opens it. Those are the
// keys that serve as "Continue" and "Exit" elsewhere, so while the step waits they are the
// answer: there is no skip and no exit then, the input-key and animation pages carry no soft
// keys, and only the up, centre and down keys send the user to the try-again page.

#pragma once

#include "Apps/Tutorial/inc/Tutorial_Common.h"

class CTutorial_JumpMenu : public CTutorialStep {
 public:
  explicit CTutorial_JumpMenu(CControlGrafixWnd* aParentWnd);
  void CreateTutorial_JumpMenu() { CreateTutorial(); }
  INT32 Handle_tutorial_JumpMenu(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
    return Handle_tutorial(aWnd, pEvent, aCommand);
  }

 protected:
  Answer Classify(INT16 aKey) const override;
};
