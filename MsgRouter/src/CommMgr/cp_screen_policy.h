// The hand-over of the display and the keys to the modem side for its stream screen, and back.
//
// The modem side drives the cycle: application screen -> pre-start -> modem-side screen on ->
// (stream sleep start -> stream sleep end)* -> modem-side screen off -> application screen.
// A state that repeats or comes out of this order is logged and refused: the policy keeps the
// screen where it is and does nothing of what the state would have done.

#pragma once

#include "Policy/policy_base.h"

class CCPScreenPolicy : public CPolicyBase {
 public:
  bool CheckException(UI_STATE state, bool check) override;
  void Execute(UI_STATE state, void* argument) override;

  UI_STATE m_State = SYSTEM_AP_SCREEN;
  bool m_bStart = false;  // the modem-side screen runs
  bool m_bSleep = false;  // its stream sleeps
  bool m_bAPLCD = true;   // no hand-over has happened yet
};
