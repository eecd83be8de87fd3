// STAND-IN, replaced by the platform-base work on the system managers (GUI event dispatcher,
// modem-side key parser). Delete sysmanagers.h and
// sysmanagers.cpp when it merges.

#pragma once

class CGUIEventDispatcherMain {
 public:
  static void StartGUIDispatcher();  // the task "GUIEventTask"
};

class CParsingEventQueueTask {
 public:
  static void TaskCreate();  // the task "CPEventParsingTask"
};
