// A stand-in application window; see standin_window.h.

#include "tests/support/standin_window.h"

#include <cstdio>

#include "base/key_events.h"
#include "base/DBGUTL/dbg_port.h"
#include "base/DBGUTL/debug.h"
#include "base/key.h"
#include "Startup/startup.h"
#include "tests/support/standin_apps.h"

namespace {
bool OnDesk(TK_WINDOW window) {
  for (WIND_LIST* i = DeskTop.wStart; i != nullptr; i = i->next) {
    if (i->data == window) return true;
  }
  return false;
}
}  // namespace

// A board that was thrown away took the window with it.
standin::StandInWindow::~StandInWindow() {
  if (!OnDesk(mWindow)) mWindow = nullptr;
}

INT32 standin::StandInWindow::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  NU_TASK* self = NU_Current_Task_Pointer();
  const CCriticalSectionEx* ui = TheUILock.GetPtr();
  const bool locked = ui != nullptr && self != nullptr && ui->m_pCurTask == self;
  received.push_back({*pEvent, aCommand, NU_Retrieve_Clock(), locked});
  if (bUartInitialized && self != nullptr) {
    sprintln("TK_Send_Message %s: type 0x%02X buttons %d", name_, pEvent->eventType, pEvent->eventButtons);
  }
  // The application asks the manager to end it, as a closing application does: the manager
  // runs the exit and the main menu comes back.
  if (app_ != EAppNone && IsBackKey(*pEvent) && theAppMsgTask != nullptr &&
      theAppMsgTask->GetAppQueue() != nullptr) {
    const UINT8 app = static_cast<UINT8>(app_);
    theAppMsgTask->SetCommand(CMD_APP_EVENT, SUB_CMD_APP_END, &app, 1, CMODE_NO_SUSPEND);
  }
  if (app_ != EAppNone && pEvent->eventType == tkeyClick) {
    if (pEvent->eventButtons == EKEYCENTER) StandInOpenSettings(app_, app_);
    if (pEvent->eventButtons == EKEYCAMERA && app_ == EAppCamera) StandInOpenSettings(app_, EAppCamcorder);
  }
  return 0;
}

bool standin::IsBackKey(const rsEvent& event) {
  return event.eventType == tkeyClick &&
         (event.eventButtons == EKEYRIGHT || event.eventButtons == EKEYCPSTAR);
}

void standin::SetCurrentWindow(StandInWindow* window) {
  if (window == nullptr) {
    TK_Set_Focus(nullptr);
    return;
  }
  if (window->mWindow == nullptr || !OnDesk(window->mWindow)) {
    window->mWindow = nullptr;
    window->CreateWindow(nullptr, APPLICATION, nullptr, 0, 0, kScreenWidth, kScreenHeight, 0, 0);
  }
  WIND_Order_Windows(window->mWindow);
  TK_Set_Focus(window->mWindow);
}


bool& standin::launches_complete() {
  static bool complete = true;
  return complete;
}

void standin::CreateRecordingQueue(NU_QUEUE* queue, const char* name, UNSIGNED words, UNSIGNED message_words) {
  VOID* storage = nullptr;
  STATUS s = NU_Allocate_Memory(&gSYS_MemoryPool, &storage, words * sizeof(UNSIGNED), NU_NO_SUSPEND);
  if (s == NU_SUCCESS) {
    s = NU_Create_Queue(queue, const_cast<CHAR*>(name), storage, words, NU_VARIABLE_SIZE, message_words,
                        NU_FIFO);
    if (s != NU_SUCCESS) NU_Deallocate_Memory(storage);
  }
  if (s != NU_SUCCESS) std::printf("%s: not created\n", name);
}

void standin::CreateAppComQueue() { CreateRecordingQueue(&AppComQueue, "AppComQ", 64, 2); }
