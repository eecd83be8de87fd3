// STAND-IN, replaced by the window-system work (graphics start-up and the UI lock). Delete
// grafix.h and grafix.cpp when it merges.

#pragma once

#include "platform/nucleus/nucleus.h"

class CGrafixInitT {
 public:
  static void InitializeEventGrp();  // the window system's event group "EV_GRAFIX"
  static void Initialize();          // the graphics toolkit and the window system's services
};

// The event group "EV_GRAFIX": bit 0x1 once the toolkit has started, one running bit per
// application.
extern NU_EVENT_GROUP evGrafixDefaultEvent;

// The UI lock "UILOCK".
void InitUILock();
