// A machine for the window system's core: the page pool (task stacks and control blocks), the
// system pool (queue storage), labels, a fresh window system with its event group and UI lock,
// and the window-system debug lines in the message history. The test body runs in a task of
// priority 10, above every task it starts.

#pragma once

#include <gtest/gtest.h>

#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/command_proc.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "UIFramework/inc/task.h"
#include "base/DBGUTL/debug.h"
#include "Startup/startup.h"
#include "base/system_label.h"
#include "support/firmware_fixture.h"
#include "support/paged_memory.h"
#include "tests/support/window_system.h"

namespace window_test {

// A key event as the touch keys and the key parser store it: type and key code, and for a
// sweep its speed and direction.
inline rsEvent KeyEvent(UINT8 type, INT16 buttons, INT16 speed = 0, INT16 direction = 0) {
  rsEvent e{};
  e.eventType = type;
  e.eventButtons = buttons;
  e.eventUser[0] = speed;
  e.eventUser[1] = direction;
  return e;
}

// The board's start inside the machine, for fixtures of other machines too.
inline void StartWindowCore() {
  testsupport::PagedMemoryUp();
  SystemMemory_Init();
  TheSystemLabel.m_mSLC.clear();
  TheSystemLabel.Init();
  testsupport::ForgetWindowSystem();
  gDebugMask = DEFAULT_DEBUG_MASK | KGRAFIX;
  InitUILock();
  CGrafixInitT::InitializeEventGrp();
}

class WindowBoard : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override { StartWindowCore(); }

  // The UI lock's holder, or null.
  static NU_TASK* UILockHolder() { return TheUILock->m_pCurTask; }
};

}  // namespace window_test
