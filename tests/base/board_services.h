// The services a driver test's task stands on, made afresh on each machine as start-up makes
// them: before the scheduler the boot history and the system memory; in the task the graphics
// engine, paged memory, the system labels, the platform object and the board's GPIO lines.

#pragma once

#include "base/base/platform.h"
#include "base/base/system_memory.h"
#include "base/gc_engine.h"
#include "base/system_label.h"
#include "drivers/GIO/gio.h"
#include "support/paged_memory.h"
#include "tests/base/board_fixture.h"

namespace boot_test {

// The first step of RunBoardTask.
inline void BoardMemoryUp() {
  OpenHistory();
  SystemMemory_Init();
}

// The first thing the test's task does.
inline void BoardServicesUp() {
  TheGCEngine.Create();
  testsupport::PagedMemoryUp();  // the task's stack and control block
  TheSystemLabel.m_mSLC.clear();
  TheSystemLabel.Init();
  ThePlatform.Create();
  DM320_GIO_Init();
}

}  // namespace boot_test
