// Named locks over kernel semaphores. Every kernel refusal is an assertion; a time-out is a
// deadlock and ends the same way after its report. A caller that may not wait (an interrupt
// routine) gets a non-fatal report and no lock.

#include "base/critical_section.h"

#include "DBGUTL/debug.h"
#include "base/panic.h"

namespace {

UNSIGNED Suspension(UINT32 timeout) { return timeout == 0 ? NU_SUSPEND : timeout; }

void CreateSemaphore(NU_SEMAPHORE* s, const char* name) {
  const STATUS status = NU_Create_Semaphore(s, const_cast<CHAR*>(name), 1, NU_FIFO);
  ASSERT(status == NU_SUCCESS);
}

void DeleteSemaphore(NU_SEMAPHORE* s) {
  const STATUS status = NU_Delete_Semaphore(s);
  ASSERT(status == NU_SUCCESS);
}

}  // namespace

// ---- CCriticalSection ----

CCriticalSection::CCriticalSection(const char* name, UINT32 timeout) : m_Timeout(timeout) {
  CreateSemaphore(&m_FlowCtrl, name);
}

CCriticalSection::~CCriticalSection() { DeleteSemaphore(&m_FlowCtrl); }

void CCriticalSection::Lock() {
  const STATUS status = NU_Obtain_Semaphore(&m_FlowCtrl, Suspension(m_Timeout));
  if (status == NU_SUCCESS) return;
  if (status == NU_INVALID_SUSPEND) {
    ReportPanic(status);
    return;
  }
  if (status == NU_TIMEOUT && DBG_ON(KERROR)) sprintln("[CCriticalSection] Error :: Deadlock");
  ASSERT(false);
}

void CCriticalSection::Unlock() {
  const STATUS status = NU_Release_Semaphore(&m_FlowCtrl);
  ASSERT(status == NU_SUCCESS);
}

// ---- CCriticalSectionEx ----

CCriticalSectionEx::CCriticalSectionEx(const char* name, UINT32 timeout) : m_Timeout(timeout) {
  CreateSemaphore(&m_FlowCtrl, name);
}

CCriticalSectionEx::~CCriticalSectionEx() { DeleteSemaphore(&m_FlowCtrl); }

void CCriticalSectionEx::Lock() {
  NU_TASK* me = TCC_Current_Task_Pointer();
  if (m_pCurTask && m_pCurTask == me) {
    ++m_level;
    return;
  }
  const STATUS status = NU_Obtain_Semaphore(&m_FlowCtrl, Suspension(m_Timeout));
  if (status == NU_SUCCESS) {
    m_pCurTask = me;
    ++m_level;
    return;
  }
  if (status == NU_INVALID_SUSPEND) {
    ReportPanic(status);
    return;
  }
  if (status == NU_TIMEOUT && DBG_ON(KERROR)) {
    sprintln("[CCriticalSectionEx] Error :: Deadlock");
    sprintln("[CCriticalSectionEx] Level: %d pTask:0x%X", static_cast<int>(m_level),
             m_pCurTask ? PTR_TO_U32(m_pCurTask) : 0u);
    if (m_pCurTask) sprintln("[CCriticalSectionEx] Task name: %s", m_pCurTask->tc_name);
  }
  ASSERT(false);
}

void CCriticalSectionEx::Unlock() {
  // The owner and the level must change together with the release: no other task may see the
  // semaphore free while the owner still reads as set.
  const OPTION old = NU_Change_Preemption(NU_NO_PREEMPT);
  if (m_level == 0 || m_pCurTask != TCC_Current_Task_Pointer()) {
    ASSERT(false);
  } else if (m_level > 1) {
    --m_level;
  } else {
    const STATUS status = NU_Release_Semaphore(&m_FlowCtrl);
    ASSERT(status == NU_SUCCESS);
    m_pCurTask = nullptr;
    m_level = 0;
  }
  NU_Change_Preemption(old);
}
