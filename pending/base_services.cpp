// STAND-IN, replaced by the base-services work (panic service, message history, locks and the
// object collector, key store, system labels, UI state). Delete this file when it merges.

#include "pending/base_services.h"

#include <cstring>
#include <mutex>

#include "base/DBGUTL/debug.h"
#include "base/init_order.h"
#include "base/panic.h"
#include "base/task_entries.h"
#include "pending/pending.h"

// ---- Panic service ----

CPanic ThePanic INIT_ORDER(INIT_PRIO_PANIC);
BOOL gForcePrint = FALSE;

// Built disarmed, so that assertions raised during static construction do nothing.
CPanic::CPanic() : m_PanicMode(TRUE) {}

void CPanic::Create() {
  m_PanicMode = FALSE;
  PendingLog("CPanic::Create");
}

BOOL IsPanicMode() { return ThePanic.m_PanicMode ? FALSE : TRUE; }

namespace {

// What the real panic ends in, without its record: the line, then a halt.
[[noreturn]] void PanicStop(const char* what) {
  ThePanic.m_PanicMode = TRUE;
  PendingLog(what);
  PendingHalt();
}

}  // namespace

void AssertCStub(const char* file, int line) {
  if (!IsPanicMode()) return;
  if (DBG_ON(KERROR)) sprintln("ASSERT Error( File:%s, Line:%d)", file, line);
  PanicStop("panic: assertion");
}

void AssertCStubState(const char* file, int line, PANIC_STATE) { AssertCStub(file, line); }

void CPFaultStub(const char* file, int line) {
  if (!IsPanicMode()) return;
  if (DBG_ON(KERROR)) {
    sprintln("FATAL ERROR :: CP FAULT !!!!!!!!!!!!!!!!!!!");
    sprintln("AP Source :: File:%s, Line:%d", file, line);
  }
  PanicStop("panic: CP fault");
}

void SysCheckStub(const char* file, int line, const void* pointer) {
  const uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
  const bool valid = (p >= 0x00900000 && p <= 0x04900000) || (p >= 0x50000000 && p <= 0x52BFFFFF);
  if (valid) return;
  if (DBG_ON(KERROR)) {
    sprintln("[SysCheck] Error :: Invalid pointer: 0x%lx File:%s, Line:%d",
             static_cast<unsigned long>(p), file, line);
  }
  AssertCStub(file, line);
}

void UndefinedException() { PanicStop("panic: undefined instruction"); }
void PrefetchException() { PanicStop("panic: prefetch abort"); }
void DataAbortException() { PanicStop("panic: data abort"); }

// ---- Message history and reports ----

namespace {

std::mutex& HistoryMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::string>& History() {
  static std::vector<std::string> texts;
  return texts;
}
std::vector<PendingReport>& Reports() {
  static std::vector<PendingReport> reports;
  return reports;
}

}  // namespace

void SaveHistoryString(const char* text) {
  std::lock_guard<std::mutex> lock(HistoryMutex());
  History().emplace_back(text);
}

std::vector<std::string> PendingHistory_Texts() {
  std::lock_guard<std::mutex> lock(HistoryMutex());
  return History();
}

void PendingHistory_Clear() {
  std::lock_guard<std::mutex> lock(HistoryMutex());
  History().clear();
}

void ReportCStub(const char* file, int line, int code) {
  std::lock_guard<std::mutex> lock(HistoryMutex());
  Reports().push_back({file, line, code});
}

std::vector<PendingReport> PendingReports() {
  std::lock_guard<std::mutex> lock(HistoryMutex());
  return Reports();
}

void PendingReports_Clear() {
  std::lock_guard<std::mutex> lock(HistoryMutex());
  Reports().clear();
}

// ---- Locks and the object collector ----

CCriticalSection::CCriticalSection(const char* name, UNSIGNED timeout) : m_Timeout(timeout) {
  std::memset(&m_FlowCtrl, 0, sizeof m_FlowCtrl);
  ASSERT(NU_Create_Semaphore(&m_FlowCtrl, const_cast<CHAR*>(name), 1, NU_FIFO) == NU_SUCCESS);
}

CCriticalSection::~CCriticalSection() { NU_Delete_Semaphore(&m_FlowCtrl); }

void CCriticalSection::Lock() {
  const STATUS status = NU_Obtain_Semaphore(&m_FlowCtrl, m_Timeout == 0 ? NU_SUSPEND : m_Timeout);
  if (status == NU_INVALID_SUSPEND) {
    ReportPanic(status);
    return;
  }
  if (status == NU_TIMEOUT && DBG_ON(KERROR)) sprintln("[CCriticalSection] Error :: Deadlock");
  ASSERT(status == NU_SUCCESS);
}

void CCriticalSection::Unlock() { ASSERT(NU_Release_Semaphore(&m_FlowCtrl) == NU_SUCCESS); }

CGCEngine TheGCEngine INIT_ORDER(INIT_PRIO_GC_ENGINE);

void CGCEngine::Create() {
  m_bCreated = true;
  PendingLog("CGCEngine::Create");
}

// ---- Key store, UI state, system labels ----

CKey TheKey INIT_ORDER(INIT_PRIO_KEY);
CState TheState INIT_ORDER(INIT_PRIO_STATE);
CSystemLabel TheSystemLabel INIT_ORDER(INIT_PRIO_SYSTEM_LABEL);

void CKey::Create() { PendingLog("CKey::Create"); }
void CState::Init() { PendingLog("CState::Init"); }

CState& CState::operator=(UI_STATE state) {
  PendingReportedStates().push_back(state);
  return *this;
}

std::vector<UI_STATE>& PendingReportedStates() {
  static std::vector<UI_STATE> states;
  return states;
}
void CSystemLabel::Init() { PendingLog("CSystemLabel::Init"); }
void __CheckTask(NU_TASK*) {}
