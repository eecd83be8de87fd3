// STAND-IN, replaced by the application window base work (controls, key sounds, the indicator
// bar). Delete this file when it merges.

#pragma once

#include "Apps/Common/inc/command_proc.h"
#include "Apps/Common/inc/grafix_wnd.h"

// A window with a command queue. The stand-in has no controls, no key sounds and no bar.
class CControlGrafixWnd : public CGrafixWnd, public MCommandProcA {
 public:
  explicit CControlGrafixWnd(BOOL aSysIndicatorAutoAttach)
      : mSysIndicatorAutoAttach(aSysIndicatorAutoAttach) {}

  BOOL mSysIndicatorAutoAttach;
};
