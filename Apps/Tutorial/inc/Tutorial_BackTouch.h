// Scene 4, the back key: the down key of the touch pad takes the user back. Built like the
// options step with another key, its own pictures, "OK" on the try-again page and the blink
// phase kept on the way back from it.

#pragma once

#include "Apps/Tutorial/inc/Tutorial_Common.h"

class CTutorial_BackTouch : public CTutorialStep {
 public:
  explicit CTutorial_BackTouch(CControlGrafixWnd* aParentWnd);
  void CreateTutorial_BackTouch() { CreateTutorial(); }
  INT32 Handle_tutorial_BackTouch(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
    return Handle_tutorial(aWnd, pEvent, aCommand);
  }

 protected:
  Answer Classify(INT16 aKey) const override;
};
