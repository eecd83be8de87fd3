// STAND-IN step for the tutorial's scene 11 (the icons and the completed page), until their own work builds them; delete this file and tutorial_steps.cpp
// then. Each shows its scene's title with the step mark lit and the soft keys "Continue"
// (the next scene; the last scene ends the tutorial) and "Exit".

#pragma once

#include "Apps/Tutorial/inc/Tutorial_Common.h"

namespace pending {

class TutorialStandInStep : public CControlGrafixWnd {
 public:
  TutorialStandInStep(CControlGrafixWnd* aParentWnd, Tutorial_SCEN aScene);
  ~TutorialStandInStep() override;
  void Create();
  INT32 Handle(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  // Keys reaching the step's own window belong to the main window.
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;

 private:
  CControlGrafixWnd* mParentWnd;
  Tutorial_SCEN mScene;
  tutorial_ui::ControlArrays<17, 3> mPage;
  BOOL mHandedOver = FALSE;
};

}  // namespace pending

#define PENDING_TUTORIAL_STEP(Name, Scene)                                              \
  class CTutorial_##Name : public pending::TutorialStandInStep {                        \
   public:                                                                              \
    explicit CTutorial_##Name(CControlGrafixWnd* aParentWnd)                            \
        : TutorialStandInStep(aParentWnd, Scene) {}                                     \
    void CreateTutorial_##Name() { Create(); }                                          \
    INT32 Handle_tutorial_##Name(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {     \
      return Handle(aWnd, pEvent, aCommand);                                            \
    }                                                                                   \
  };

PENDING_TUTORIAL_STEP(IconsAndComplete, ESCEN_IconsAndComplete)

#undef PENDING_TUTORIAL_STEP
