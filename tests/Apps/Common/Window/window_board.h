// A machine for the window system's core: the page pool (task stacks and control blocks), the
// system pool (queue storage), labels, a fresh window system with its event group and UI lock,
// and the window-system debug lines in the message history. The test body runs in a task of
// priority 10, above every task it starts.

#pragma once

#include <gtest/gtest.h>

#include "Apps/Common/inc/async_timer.h"
#include "Apps/Common/inc/command_proc.h"
#include "Apps/Common/inc/grafix_wnd.h"
#include "Apps/Common/inc/task.h"
#include "base/DBGUTL/debug.h"
#include "base/startup.h"
#include "base/system_label.h"
#include "support/firmware_fixture.h"
#include "support/paged_memory.h"
#include "tests/support/window_system.h"

namespace window_test {

class WindowBoard : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override {
    testsupport::PagedMemoryUp();
    SystemMemory_Init();
    TheSystemLabel.m_mSLC.clear();
    TheSystemLabel.Init();
    testsupport::ForgetWindowSystem();
    gDebugMask = DEFAULT_DEBUG_MASK | KGRAFIX;
    InitUILock();
    CGrafixInitT::InitializeEventGrp();
  }

  // The UI lock's holder, or null.
  static NU_TASK* UILockHolder() { return TheUILock->m_pCurTask; }
};

}  // namespace window_test
