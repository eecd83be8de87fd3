// The window system as a new board finds it: the toolkit forgotten, an event ring of 64 slots
// that stores every event type (so producers can be tested without the toolkit's start), and
// no task factory, timer, container or registered application left from an earlier board.
// Every event the ring takes is also kept in a history, oldest first, which the ring itself
// cannot show once the GUI task has read it.

#pragma once

#include <vector>

#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/indicator.h"
#include "UIFramework/inc/app_table_calls.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/grafix_system.h"
#include "UIFramework/inc/task.h"

namespace testsupport {

inline std::vector<rsEvent>& StoredEvents() {
  static std::vector<rsEvent> history;
  return history;
}

inline void ForgetWindowSystem() {
  GRAFIX_Reset();
  EVENTH_EventQueue(64);
  EVENTH_EventMask = -1;
  EVENTH_Queue.evStored = [](const rsEvent* event) { StoredEvents().push_back(*event); };
  StoredEvents().clear();
  // Their kernel objects went with the old board; the objects themselves are let go.
  gTimerManager.mRootNode = gTimerManager.mCurNode = gTimerManager.mNodeIterator = nullptr;
  gTimerManager.mNodeInitialised = false;
  CTimer::TIMER_ID_SEED = 32;
  CAsyncTimerContainer::mEnableTimerEvent = TRUE;
  theTaskFactory = nullptr;
  theTContainer = theTContSub = mMainTContainer = nullptr;
  for (auto& q : CAppInterface::mAppQueue) q = nullptr;
  for (auto& w : CAppInterface::mAppWnd) w = nullptr;
  for (auto& s : CAppInterface::mAppStatus) s = EAppNoInit;
  CAppInterface::mCAppId = static_cast<UINT8>(EAppNone);
  // The table the windows' command queues register in and the indicator bar's calls, as the
  // start-up installs them.
  WindowFramework_InstallAppTable({&CAppInterface::SetAppMsgQueue, &CAppInterface::SetCurrentApp});
  WindowFramework_InstallIndicatorBar(kIndicatorBarCalls);
}

}  // namespace testsupport
