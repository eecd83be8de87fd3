// STAND-IN, replaced by the window-system work. Delete this file when it merges.
//
// What other tasks wait on or feed is real: the event group, the UI lock, the event ring the
// touch keys and the key parser fill and the GUI task drains, command queues, subscriptions
// and timers. Windows are not: the focused stand-in window only keeps what it is sent.

#include "pending/grafix.h"

#include <cstdio>
#include <cstring>

#include "base/DBGUTL/debug.h"
#include "base/GUIEventDispatcher/gui_event_dispatcher.h"
#include "base/init_order.h"
#include "base/memory_pool.h"
#include "base/panic.h"
#include "base/startup.h"
#include "drivers/UTIL/semaphore.h"
#include "pending/appmgr.h"
#include "pending/msgrouter.h"
#include "pending/pending.h"

NU_EVENT_GROUP evGrafixDefaultEvent;

namespace {
std::vector<rsEvent> history;
void Remember(const rsEvent* event) { history.push_back(*event); }
}  // namespace

void CGrafixInitT::InitializeEventGrp() {
  PendingLog("CGrafixInitT::InitializeEventGrp");
  std::memset(&evGrafixDefaultEvent, 0, sizeof evGrafixDefaultEvent);
  NU_Create_Event_Group(&evGrafixDefaultEvent, const_cast<CHAR*>("EV_GRAFIX"));
}

// The toolkit's start as the window system will run it: settings, timers, the screen on the
// window system's frame, every event type stored, the desk.
void CGrafixInitT::Initialize() {
  PendingLog("CGrafixInitT::Initialize");
  TK_Config();
  TK_Set_Delay_Timer(15);
  TK_Set_Click_Timer(10);
  const INT32 screen = SCREENI_InitGraphics(260);
  EVENTH_EventMask = 255;
  TK_NonNMI_Desktop_App_Defaults();
  EVENTH_Queue.evStored = Remember;
  TK_Desktop_App_Defaults();
  if (screen != 0) ERC_System_Error(screen);
  pending::CreateAppComQueue();
  pending::SetAppMessageTaskReady(true);
  NU_Set_Events(&evGrafixDefaultEvent, EV_GRAFIX_STARTED, NU_OR);
}

// ---- The UI lock ----

SmartPtr<CCriticalSectionEx> TheUILock INIT_ORDER(INIT_PRIO_GRAFIX);

void InitUILock() {
  PendingLog("InitUILock");
  TheUILock = new CCriticalSectionEx("UILOCK", 60000);
}

void MGrafixProc::ObtainUILock() { TheUILock->Lock(); }
void MGrafixProc::ReleaseUILock() { TheUILock->Unlock(); }

// ---- History and stand-in windows ----

namespace {


constexpr INT32 kEventRingSlots = 64;

// A stand-in window keeps what it is sent, with when and whether the UI lock was held.
INT32 StandInProc(TK_WINDOW window, rsEvent* event, INT32 command) {
  auto* stand_in = static_cast<pending::StandInWindow*>(window->wExt);
  if (stand_in == nullptr) return 0;
  NU_TASK* self = NU_Current_Task_Pointer();
  const CCriticalSectionEx* ui = TheUILock.GetPtr();
  const bool locked = ui != nullptr && self != nullptr && ui->m_pCurTask == self;
  stand_in->received.push_back({*event, command, NU_Retrieve_Clock(), locked});
  char line[96];
  std::snprintf(line, sizeof line, "TK_Send_Message %s: type 0x%02X buttons %d", stand_in->name,
                event->eventType, event->eventButtons);
  PendingLog(line);
  return 0;
}

bool Alive(TK_WINDOW window) {
  for (WIND_LIST* i = DeskTop.wStart; i != nullptr; i = i->next) {
    if (i->data == window) return true;
  }
  return false;
}

}  // namespace

std::vector<rsEvent>& pending::stored_events() { return history; }

void pending::SetCurrentWindow(StandInWindow* window) {
  if (window == nullptr) {
    TK_Set_Focus(nullptr);
    return;
  }
  if (window->window == nullptr || !Alive(window->window)) {
    window->window = TK_Create_Window(APPLICATION, nullptr, 0, 0, kScreenWidth, kScreenHeight,
                                      StandInProc, 0);
    window->window->wExt = window;
  }
  WIND_Order_Windows(window->window);
  TK_Set_Focus(window->window);
}

// ---- CTask ----

namespace {

constexpr UINT32 kPage = 4096;
constexpr UINT32 kTaskControlBlockSize = 176;
constexpr int kFinishWaits = 1000;

VOID TaskShell(UNSIGNED, VOID* argv) {
  CTask* task = static_cast<CTask*>(argv);
  task->TaskEntry(task->m_argc, task->m_argv != nullptr ? task->m_argv : task);
}

}  // namespace

CTask::~CTask() { DeleteTask(); }

STATUS CTask::CreateTask(const char* name, UNSIGNED argc, VOID* argv, UNSIGNED stackSize,
                         OPTION priority, UNSIGNED timeSlice, OPTION preempt, OPTION autoStart) {
  ASSERT(stackSize > kPage && stackSize % kPage == 0);
  m_argc = argc;
  m_argv = argv;
  m_pStack = VirtualAlloc(stackSize);
  m_pTask = static_cast<NU_TASK*>(VirtualAlloc(kTaskControlBlockSize));
  std::memset(m_pTask, 0, kTaskControlBlockSize);
  VirtualLock(m_pStack);
  VirtualLock(m_pTask);
  const STATUS status = NU_Create_Task(m_pTask, const_cast<CHAR*>(name), TaskShell, 0, this,
                                       m_pStack, stackSize, priority, timeSlice, preempt,
                                       autoStart);
  if (status != NU_SUCCESS) {
    if (DBG_ON(KGRAFIX)) sprintln("[TASK] Task object creation fail[%d]", status);
    FreeTaskMemory();
    return status;
  }
  if (DBG_ON(KGRAFIX)) sprintln("[TASK] Task object creation [%s, %#x]", name, PTR_TO_U32(m_pTask));
  return status;
}

void CTask::DeleteTask() {
  if (m_pTask == nullptr) return;
  for (int waits = 0;; ++waits) {
    const DATA_ELEMENT status = m_pTask->tc_status;
    if (status == NU_FINISHED || status == NU_TERMINATED) break;
    if (waits == kFinishWaits) {
      ASSERT(FALSE);
      break;
    }
    NU_Sleep(10);
  }
  NU_Terminate_Task(m_pTask);
  NU_Delete_Task(m_pTask);
  FreeTaskMemory();
}

void CTask::FreeTaskMemory() {
  VirtualUnlock(m_pStack);
  VirtualFree(m_pStack);
  VirtualUnlock(m_pTask);
  VirtualFree(m_pTask);
  m_pStack = nullptr;
  m_pTask = nullptr;
}

void CTask::TaskEntry(UNSIGNED, VOID*) {}

// ---- MCommandProcA ----

namespace {
constexpr UNSIGNED kCommandQueueWords = 200;
constexpr UNSIGNED kCommandWords = 5;  // one PublishMessage
}  // namespace

STATUS MCommandProcA::CreateCommandProc(NU_QUEUE* queue, const char* name) {
  ASSERT(m_pCmdQueue == nullptr);
  VOID* storage = nullptr;
  STATUS status = NU_Allocate_Memory(&gSYS_MemoryPool, &storage,
                                     kCommandQueueWords * sizeof(UNSIGNED), NU_NO_SUSPEND);
  if (status == NU_SUCCESS) {
    std::memset(queue, 0, sizeof *queue);
    status = NU_Create_Queue(queue, const_cast<CHAR*>(name), storage, kCommandQueueWords,
                             NU_VARIABLE_SIZE, kCommandWords, NU_FIFO);
    if (status != NU_SUCCESS) NU_Deallocate_Memory(storage);
  }
  if (status != NU_SUCCESS) {
    if (DBG_ON(KGRAFIX)) sprintln("[Command Procedure] Cmd proc queue creation fail[%d]", status);
    ERC_System_Error(status);
    return status;
  }
  m_pCmdQueue = queue;
  return status;
}

// The payload the router allocated for this copy is given back once the procedure has read it.
BOOL MCommandProcA::ReceiveCommandProc() {
  PublishMessage message;
  UNSIGNED words = 0;
  if (m_pCmdQueue == nullptr ||
      NU_Receive_From_Queue(m_pCmdQueue, &message, kCommandWords, &words, NU_SUSPEND) !=
          NU_SUCCESS) {
    return FALSE;
  }
  CommandProc(message.getMainEvent(), message.subEvent, message.getData(), message.size);
  message.deleteData();
  return TRUE;
}

void MCommandProcA::CommandProc(UINT32, UINT32, VOID*, UINT32) {}

// ---- MSEAgent ----

namespace {
constexpr UINT32 kSystemMain = 0x80000000;
constexpr UINT32 kBroadcastMain = 32;
constexpr UINT8 kBroadcastSub = 18;
}  // namespace

MSEAgent::~MSEAgent() { delete m_pAgent; }

void MSEAgent::ActivateSea(INT appId, MCommandProcA* proc) {
  if (proc == nullptr || proc->m_pCmdQueue == nullptr) {
    sprintln("[Grafix Mainframe] CommandProcA object was not activated yet.");
    return;
  }
  if (m_pAgent == nullptr) m_pAgent = new SEAgent();
  m_pAgent->registerApp(proc->m_pCmdQueue);
  m_pAgent->subscribe(kSystemMain, 0);
  m_pAgent->subscribe(kBroadcastMain, kBroadcastSub);
  if ((appId >= 0 && appId <= 5) || appId == 9) m_AppId = appId;
}

void MSEAgent::Subscribe(UINT32 main, UINT8 sub) {
  if (m_pAgent == nullptr) return;
  if (DBG_ON(KGRAFIX)) sprintln("[MSEAgent] Subscribe (%u, %u)", main, sub);
  m_pAgent->subscribe(main, sub);
}

// ---- Asynchronous timers ----

CTimerContainer* TheMainTContainer = nullptr;

namespace {

constexpr UINT32 kContainerStack = 8192;
// Above the system tasks that own timers, so an expiry never stops half-way for their next
// message.
constexpr OPTION kContainerPriority = 110;
constexpr UNSIGNED kAfterExpiryTicks = 5;

// Runs in the kernel's timer routine: only wakes the container.
VOID Expired(UNSIGNED id) {
  CAsyncTimer* timer = U32_TO_PTR(CAsyncTimer*, id);
  NU_Set_Events(&timer->m_pContainer->m_Expired, timer->m_Bit, NU_OR);
}

}  // namespace

CAsyncTimer::CAsyncTimer(CTimerContainer* container)
    : m_pContainer(container != nullptr ? container : TheMainTContainer) {}

CAsyncTimer::~CAsyncTimer() { DeleteTimer(); }

STATUS CAsyncTimer::CreateTimer(const char* name, UNSIGNED initial, UNSIGNED reschedule,
                                OPTION enable) {
  if (m_pContainer == nullptr || m_bCreated) return NU_INVALID_TIMER;
  m_Bit = m_pContainer->Attach(this);
  if (m_Bit == 0) return NU_INVALID_TIMER;
  std::memset(&m_Timer, 0, sizeof m_Timer);
  const STATUS status = NU_Create_Timer(&m_Timer, const_cast<CHAR*>(name), Expired,
                                        PTR_TO_U32(this), initial, reschedule, enable);
  if (status != NU_SUCCESS) {
    m_pContainer->Detach(m_Bit);
    m_Bit = 0;
    return status;
  }
  m_bCreated = true;
  m_bActive = enable == NU_ENABLE_TIMER;
  return status;
}

STATUS CAsyncTimer::StartTimer() {
  if (!m_bCreated) return NU_INVALID_TIMER;
  m_bActive = true;
  return NU_Control_Timer(&m_Timer, NU_ENABLE_TIMER);
}

STATUS CAsyncTimer::ResetTimer(UNSIGNED initial, UNSIGNED reschedule, OPTION enable) {
  if (!m_bCreated) return NU_INVALID_TIMER;
  NU_Control_Timer(&m_Timer, NU_DISABLE_TIMER);
  m_bActive = enable == NU_ENABLE_TIMER;
  return NU_Reset_Timer(&m_Timer, Expired, initial, reschedule, enable);
}

STATUS CAsyncTimer::DeleteTimer() {
  if (!m_bCreated) return NU_INVALID_TIMER;
  m_bActive = false;
  NU_Control_Timer(&m_Timer, NU_DISABLE_TIMER);
  const STATUS status = NU_Delete_Timer(&m_Timer);
  m_pContainer->Detach(m_Bit);
  m_Bit = 0;
  m_bCreated = false;
  return status;
}

void CAsyncTimer::TimerExpirationRoutineA(UINT32) {}

STATUS CTimerContainer::Create(const char* name) {
  std::memset(&m_Expired, 0, sizeof m_Expired);
  const STATUS status = NU_Create_Event_Group(&m_Expired, const_cast<CHAR*>(name));
  if (status != NU_SUCCESS) return status;
  return CreateTask(name, 0, nullptr, kContainerStack, kContainerPriority, 10, NU_PREEMPT,
                    NU_START);
}

UINT32 CTimerContainer::Attach(CAsyncTimer* timer) {
  for (UINT32 i = 0; i < 32; ++i) {
    if (m_Timers[i] == nullptr) {
      m_Timers[i] = timer;
      return 1u << i;
    }
  }
  return 0;
}

void CTimerContainer::Detach(UINT32 bit) {
  for (UINT32 i = 0; i < 32; ++i) {
    if (bit == 1u << i) m_Timers[i] = nullptr;
  }
}

void CTimerContainer::TaskEntry(UNSIGNED, VOID*) {
  for (;;) {
    UNSIGNED expired = 0;
    if (NU_Retrieve_Events(&m_Expired, 0xFFFFFFFF, NU_OR_CONSUME, &expired, NU_SUSPEND) !=
        NU_SUCCESS) {
      return;
    }
    for (UINT32 i = 0; i < 32; ++i) {
      const UINT32 bit = 1u << i;
      if ((expired & bit) == 0) continue;
      MGrafixProc::ObtainUILock();
      CAsyncTimer* timer = m_Timers[i];
      if (timer != nullptr && timer->m_bActive) timer->TimerExpirationRoutineA(bit);
      MGrafixProc::ReleaseUILock();
      NU_Sleep(kAfterExpiryTicks);
    }
  }
}

void pending::CreateMainTimerContainer() {
  auto* container = new CTimerContainer();
  if (container->Create("MainTContainer") != NU_SUCCESS) {
    PendingLog("MainTContainer: not created");
    delete container;
    return;
  }
  TheMainTContainer = container;
}

// Until the toolkit starts, every event type is stored, so the producers can be tested alone.
void pending::ForgetGrafix() {
  GRAFIX_Reset();
  EVENTH_EventQueue(kEventRingSlots);
  EVENTH_EventMask = -1;
  EVENTH_Queue.evStored = Remember;
  history.clear();
  TheMainTContainer = nullptr;  // its task went with the old board
}
