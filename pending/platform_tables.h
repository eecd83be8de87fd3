// Stand-in for the platform's task table (base/base, being built with the start-up work): just
// the slots whose event groups the platform base sets before that table is in the tree. The
// start-up work's CPlat replaces this header and platform_tables.cpp.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

enum Tasks { T_TOUCHKEY = 10, T_SLEEP = 17, NUM_OF_TASK = 38 };

typedef struct _SystemInfo {
  NU_TASK* pTask;
  char name[10];
  NU_EVENT_GROUP evGrp;
} SYSINFO;

class CPlat {
 public:
  SYSINFO* GetSysInfoPtr(Tasks id) { return &m_SystemInfo[id]; }
  SYSINFO m_SystemInfo[NUM_OF_TASK]{};
};

extern CPlat ThePlatform;
