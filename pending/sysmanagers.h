// STAND-IN, replaced by the platform-base work on the system managers (modem-side key parser,
// software watchdog, self tests). Delete sysmanagers.h and sysmanagers.cpp when it merges.

#pragma once

class CParsingEventQueueTask {
 public:
  static void TaskCreate();  // the task "CPEventParsingTask"
};
