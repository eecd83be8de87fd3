// STAND-IN for the tutorial application's start entry, replaced by the tutorial's own work
// (delete tutorial.h and tutorial.cpp then).

#pragma once

#include "base/types.h"

class CTutorialMainWnd {
 public:
  // TRUE starts the tutorial (its stand-in application), FALSE closes it.
  static void AppInit_Tutorial(BOOL bActivate);
};
