// Timers, the timer registry and the timer containers.

#include "UIFramework/inc/async_timer.h"

#include <cstring>

#include "UIFramework/inc/grafix_wnd.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"

INT32 CTimer::TIMER_ID_SEED = 32;
CNodeManager gTimerManager;

CAsyncTimerContainer* theTContainer = nullptr;
CAsyncTimerContainer* theTContSub = nullptr;
CAsyncTimerContainer* mMainTContainer = nullptr;
volatile BOOL CAsyncTimerContainer::mEnableTimerEvent = TRUE;

namespace {

constexpr UNSIGNED kContainerStack = 0x4000;
constexpr OPTION kContainerPriority = 150;
constexpr UNSIGNED kContainerTimeSlice = 10;
constexpr UNSIGNED kAfterSlotTicks = 5;

CTimer* RegisteredTimer(INT32 id) { return GuardedInstance<CTimer>(gTimerManager, id); }

// Deleting a container timer waits for an expiry of it that the container is running.
class UILockIfUp {
 public:
  UILockIfUp() : mHeld(TheUILock.GetPtr() != nullptr && NU_Current_Task_Pointer() != nullptr) {
    if (mHeld) MGrafixProc::ObtainUILock();
  }
  ~UILockIfUp() {
    if (mHeld) MGrafixProc::ReleaseUILock();
  }
  UILockIfUp(const UILockIfUp&) = delete;
  UILockIfUp& operator=(const UILockIfUp&) = delete;

 private:
  bool mHeld;
};

}  // namespace

// ---- CTimer ----

CTimer::~CTimer() {
  if (mTimer.tm_expiration_id != 0) DeleteTimer();
}

INT32 CTimer::GetTimerID(BOOL bNew) {
  if (bNew) ++TIMER_ID_SEED;
  mTID = TIMER_ID_SEED;
  return mTID;
}

// The timer is in the registry before the kernel can fire it, so its first expiry is found.
STATUS CTimer::CreateTimer(const char* aName, UNSIGNED aInitialTime, UNSIGNED aRescheduleTime,
                           OPTION aEnable) {
  if (mTID > 0) {
    DBG_LINE(KGRAFIX, "[TIMER] Timer object already created.");
    return NU_SUCCESS;
  }
  const INT32 id = GetTimerID(TRUE);
  if (id <= 0) return NU_INVALID_TIMER;
  {
    CRegistryGuard guard;
    gTimerManager.AddNode(new CNode(id, this));
  }
  std::memset(&mTimer, 0, sizeof mTimer);
  const STATUS status =
      NU_Create_Timer(&mTimer, const_cast<CHAR*>(aName), MTimerProc::TimerExpirationRoutine,
                      static_cast<UNSIGNED>(id), aInitialTime, aRescheduleTime, aEnable);
  if (status != NU_SUCCESS) {
    DBG_LINE(KGRAFIX, "[TIMER] Timer object creation failed(%d).", status);
    CRegistryGuard guard;
    gTimerManager.DeleteNode(id);
    std::memset(&mTimer, 0, sizeof mTimer);
  }
  return status;
}

STATUS CTimer::ResetTimer(UNSIGNED aInitialTime, UNSIGNED aRescheduleTime, OPTION aEnable) {
  StopTimer();
  const STATUS status = NU_Reset_Timer(&mTimer, MTimerProc::TimerExpirationRoutine, aInitialTime,
                                       aRescheduleTime, aEnable);
  if (status != NU_SUCCESS && DBG_ON(KGRAFIX)) {
    sprintln("[TIMER] Timer object reset failed(%d, %d).", status, mTID);
  }
  return status;
}

STATUS CTimer::StartTimer() {
  const STATUS status = NU_Control_Timer(&mTimer, NU_ENABLE_TIMER);
  if (status != NU_SUCCESS && DBG_ON(KGRAFIX)) {
    sprintln("[TIMER] Timer object start failed(%d, %d).", status, mTID);
  }
  return status;
}

STATUS CTimer::StopTimer() {
  const STATUS status = NU_Control_Timer(&mTimer, NU_DISABLE_TIMER);
  if (status != NU_SUCCESS && DBG_ON(KGRAFIX)) {
    sprintln("[TIMER] Timer object stop failed(%d, %d).", status, mTID);
  }
  return status;
}

STATUS CTimer::ControlTimer(OPTION aEnable) { return NU_Control_Timer(&mTimer, aEnable); }

INT32 CTimer::DeleteTimer() {
  if (mTimer.tm_expiration_id == 0) return 0;
  StopTimer();
  ASSERT(mTimer.tm_expiration_id == static_cast<UNSIGNED>(mTID));
  const STATUS status = NU_Delete_Timer(&mTimer);
  if (status != NU_SUCCESS) {
    DBG_LINE(KGRAFIX, "[TIMER] Timer object deletion failed(%d).", status);
    ASSERT(FALSE);
  }
  INT32 result;
  {
    CRegistryGuard guard;
    result = gTimerManager.DeleteNode(mTID);
  }
  if (result == 0) std::memset(&mTimer, 0, sizeof mTimer);
  return result;
}

// A timer deleted or stopped after the kernel fired it is simply not found, or inactive.
VOID MTimerProc::TimerExpirationRoutine(UNSIGNED aId) {
  CTimer* timer = RegisteredTimer(static_cast<INT32>(aId));
  if (timer != nullptr) timer->TimerExpirationRoutine(aId);
}

// ---- CAsyncTimer ----

CAsyncTimer::CAsyncTimer(CAsyncTimerContainer* aTContainer)
    : mTContainer(aTContainer != nullptr ? aTContainer : mMainTContainer) {}

CAsyncTimer::CAsyncTimer(MCommandProcA* aAsyncCmd) : mAsyncCmd(aAsyncCmd) {}

CAsyncTimer::~CAsyncTimer() { DeleteTimer(); }

INT32 CAsyncTimer::GetTimerID(BOOL bNew) {
  if (mAsyncCmd != nullptr) return CTimer::GetTimerID(bNew);
  ASSERT(mTContainer != nullptr);
  if (mTContainer == nullptr) return 0;
  if (bNew) {
    mAsyncTID = mTContainer->AddTimer(this);
    if (mAsyncTID < 0) {
      mTID = 0;
      return 0;
    }
    ++TIMER_ID_SEED;
    mTID = mAsyncTID + kTimerContainerSlots * TIMER_ID_SEED;
  }
  return mTID;
}

STATUS CAsyncTimer::CreateTimer(const char* aName, UNSIGNED aInitialTime, UNSIGNED aRescheduleTime,
                                OPTION aEnable) {
  if (mTID > 0) return CTimer::CreateTimer(aName, aInitialTime, aRescheduleTime, aEnable);
  mActive = aEnable == NU_ENABLE_TIMER;
  const STATUS status = CTimer::CreateTimer(aName, aInitialTime, aRescheduleTime, aEnable);
  if (status != NU_SUCCESS) {
    // A refused timer gives its slot back.
    mActive = FALSE;
    if (mTContainer != nullptr && mAsyncTID >= 0) mTContainer->DeleteTimer(mAsyncTID);
    mAsyncTID = -1;
    mTID = 0;
    return status;
  }
  DBG_LINE(KGRAFIX, "[Async Timer] Async Timer object added with tID(%s, %d)", mTimer.tm_name, mTID);
  return status;
}

STATUS CAsyncTimer::StartTimer() {
  mActive = TRUE;
  return CTimer::StartTimer();
}

// An expiry the container has not yet delivered is withdrawn with the slot's bit.
STATUS CAsyncTimer::StopTimer() {
  mActive = FALSE;
  const STATUS status = CTimer::StopTimer();
  if (mTContainer != nullptr && mAsyncTID >= 0) {
    NU_Set_Events(mTContainer->GetEventGroup(), ~(1u << mAsyncTID), NU_AND);
  }
  return status;
}

STATUS CAsyncTimer::ResetTimer(UNSIGNED aInitialTime, UNSIGNED aRescheduleTime, OPTION aEnable) {
  const STATUS status = CTimer::ResetTimer(aInitialTime, aRescheduleTime, aEnable);
  mActive = aEnable == NU_ENABLE_TIMER;
  return status;
}

BOOL CAsyncTimer::SetTContainer(CAsyncTimerContainer* aTContainer) {
  if (mTContainer != nullptr) return FALSE;
  mTContainer = aTContainer;
  return TRUE;
}

INT32 CAsyncTimer::DeleteTimer() {
  mActive = FALSE;
  if (mTContainer == nullptr || mAsyncTID < 0) return 0;
  // The container delivers under the UI lock: once it is ours, no expiry of this timer runs.
  UILockIfUp ui;
  DBG_LINE(KGRAFIX, "[Async Timer] Async Timer object deleted with tID delete before(%s, %d)",
           mTimer.tm_name, mTID);
  const INT32 result = CTimer::DeleteTimer();
  mTContainer->DeleteTimer(mAsyncTID);
  mAsyncTID = -1;
  mTID = 0;
  DBG_LINE(KGRAFIX, "[Async Timer] Async Timer object deleted with tID delete after (%s, %d)",
           mTimer.tm_name, mTID);
  return result;
}

void CAsyncTimer::TimerExpirationRoutine(UNSIGNED aID) {
  if (!mActive) return;
  if (mAsyncCmd != nullptr) {
    TimerExpirationRoutineA(aID);
    return;
  }
  NU_Set_Events(mTContainer->GetEventGroup(), 1u << (aID % kTimerContainerSlots), NU_OR);
}

void CAsyncTimer::TimerEventHandler(UNSIGNED) {}

CAsyncTimer* CAsyncTimer::GetTimerInstance(INT32 tID) {
  auto* timer = dynamic_cast<CAsyncTimer*>(RegisteredTimer(tID));
  if (timer == nullptr && DBG_ON(KGRAFIX)) {
    sprintln("[Async Timer] The requested time instance was not found(%d)", tID);
  }
  return timer;
}

// ---- CAsyncTimerContainer ----

CAsyncTimerContainer::~CAsyncTimerContainer() { DeleteContainer(); }

CAsyncTimerContainer* CAsyncTimerContainer::CreateContainer(const char* aApp) {
  auto* container = new CAsyncTimerContainer();
  container->CreateContainer2nd(aApp);
  return container;
}

void CAsyncTimerContainer::CreateContainer2nd(const char* aApp) {
  std::memset(&mTEvent, 0, sizeof mTEvent);
  STATUS status = NU_Create_Event_Group(&mTEvent, const_cast<CHAR*>(aApp));
  ASSERT(status == NU_SUCCESS);
  status = CreateTask(aApp, 0, nullptr, kContainerStack, kContainerPriority, kContainerTimeSlice,
                      NU_PREEMPT, NU_START);
  ASSERT(status == NU_SUCCESS);
}

void CAsyncTimerContainer::DeleteContainer() {
  EndLoopTask();
  if (mTEvent.ev_id != 0) {
    const STATUS status = NU_Delete_Event_Group(&mTEvent);
    ASSERT(status == NU_SUCCESS);
  }
  std::memset(&mTEvent, 0, sizeof mTEvent);
}

INT32 CAsyncTimerContainer::AddTimer(CAsyncTimer* aTimer) {
  INT32 slot = mTIndex++;
  if (slot >= kTimerContainerSlots) {
    slot = -1;
    for (INT32 i = 0; i < kTimerContainerSlots && slot < 0; ++i) {
      if (GetTimerInstance(i) == nullptr) slot = i;
    }
  }
  if (slot < 0) {
    DBG_LINE(KERROR, "ATimer ID was overflowed by MAX(%d) Index. Garbage collection might be needed.",
             kTimerContainerSlots);
    ASSERT(FALSE);
    return -1;
  }
  CRegistryGuard guard;
  mTManager.AddNode(new CNode(slot, aTimer));
  return slot;
}

void CAsyncTimerContainer::DeleteTimer(INT32 aSlot) {
  CRegistryGuard guard;
  mTManager.DeleteNode(aSlot);
}

CAsyncTimer* CAsyncTimerContainer::GetTimerInstance(INT32 aSlot) {
  return GuardedInstance<CAsyncTimer>(mTManager, aSlot);
}

void CAsyncTimerContainer::TaskEntry(UNSIGNED, VOID*) {
  for (;;) {
    UNSIGNED bits = 0;
    if (NU_Retrieve_Events(&mTEvent, 0xFFFFFFFF, NU_OR_CONSUME, &bits, NU_SUSPEND) != NU_SUCCESS) {
      continue;
    }
    if (!mEnableTimerEvent) {
      DBG_LINE(KGRAFIX, "[TIMER] Async Timer event was disabled by app.");
      continue;
    }
    Deliver(bits);
  }
}

// One expiry at a time, each inside its own take of the UI lock, so handlers may draw.
void CAsyncTimerContainer::Deliver(UNSIGNED bits) {
  for (INT32 slot = 0; slot < kTimerContainerSlots && (bits >> slot) != 0; ++slot) {
    const UNSIGNED bit = 1u << slot;
    if ((bits & bit) != 0) {
      MGrafixProc::ObtainUILock();
      CAsyncTimer* timer = GetTimerInstance(slot);
      if (timer == nullptr || !timer->IsActive()) {
        DBG_LINE(KGRAFIX, "[TIMER] Async Timer Expiration, Timer Instance was not found with ID(%d)", bit);
        MGrafixProc::ReleaseUILock();
        NU_Sleep(kAfterSlotTicks);
        return;
      }
      timer->TimerExpirationRoutineA(bit);
      MGrafixProc::ReleaseUILock();
    }
    NU_Sleep(kAfterSlotTicks);
  }
}
