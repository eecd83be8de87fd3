// The start of the window system: the event group and the toolkit first, then the shared
// services in their fixed order. The start runs in the platform's initial task, which nothing
// preempts: the tasks made here first run when that task gives up the processor.

#include <cstring>

#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "UIFramework/inc/task.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "base/app_notices.h"
#include "UIFramework/inc/control_grafix_wnd.h"

namespace {
constexpr INT32 kDelayTimer = 15;
constexpr INT32 kClickTimer = 10;
constexpr INT32 kScreenMode = 260;
constexpr INT32 kEveryEventType = 255;
}  // namespace

void CGrafixInitT::InitializeEventGrp() {
  std::memset(&evGrafixDefaultEvent, 0, sizeof evGrafixDefaultEvent);
  const STATUS status =
      NU_Create_Event_Group(&evGrafixDefaultEvent, const_cast<CHAR*>("EV_GRAFIX"));
  if (status != NU_SUCCESS) {
    DBG_LINE(KGRAFIX, "[GrafixInit] Fail for Grafix Initialization: %d", status);
    ERC_System_Error(status);
  }
}

void CGrafixInitT::InitializeGrafix() {
  DBG_LINE(KGRAFIX, "[GrafixInit] Grafix Task Entry");
  TK_Config();
  TK_Set_Delay_Timer(kDelayTimer);
  TK_Set_Click_Timer(kClickTimer);
  const INT32 screen = SCREENI_InitGraphics(kScreenMode);
  EVENTH_EventMask = kEveryEventType;
  TK_NonNMI_Desktop_App_Defaults();
  TK_Desktop_App_Defaults();
  if (screen != 0) ERC_System_Error(screen);
  // The GUI event dispatcher and the key parser wait for this bit.
  NU_Set_Events(&evGrafixDefaultEvent, EV_GRAFIX_STARTED, NU_OR);
}

NU_SEMAPHORE theGrafixSemaphore;

namespace {
// Made at start for completeness; nothing obtains it.
void CreateGrafixSemaphore() {
  std::memset(&theGrafixSemaphore, 0, sizeof theGrafixSemaphore);
  const STATUS status =
      NU_Create_Semaphore(&theGrafixSemaphore, const_cast<CHAR*>("GrafixSemaphore"), 1, NU_FIFO);
  ASSERT(status == NU_SUCCESS);
}
}  // namespace

void CGrafixInitT::Initialize() {
  CGrafixInitT init;
  init.Initialize2nd();
}

void CGrafixInitT::Initialize2nd() {
  InitializeGrafix();
  theTaskFactory = new CTaskFactory();
  CreateGrafixSemaphore();
  theAppInterface = new CAppInterface();
  theTContainer = CAsyncTimerContainer::CreateContainer("AppTContainer");
  theTContSub = CAsyncTimerContainer::CreateContainer("AppTConSub");
  CAppMsgTask::Initialize();
  const INT32 display = TK_Create_Screen_Semaphore();
  if (display != NU_SUCCESS) ERC_System_Error(display);
}
