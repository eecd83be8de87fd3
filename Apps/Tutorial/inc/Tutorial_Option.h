// Scene 2, opening options: the up key of the touch pad opens an application's options.
// "Continue" on the waiting page skips the exercise, "Exit" ends the tutorial, any other key
// shows the try-again page.

#pragma once

#include "Apps/Tutorial/inc/Tutorial_Common.h"

class CTutorial_Option : public CTutorialStep {
 public:
  explicit CTutorial_Option(CControlGrafixWnd* aParentWnd);
  void CreateTutorial_Option() { CreateTutorial(); }
  INT32 Handle_tutorial_Option(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
    return Handle_tutorial(aWnd, pEvent, aCommand);
  }

 protected:
  Answer Classify(INT16 aKey) const override;
};
