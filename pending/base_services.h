// STAND-IN, replaced by the base-services work (panic service, message history, locks and the
// object collector, key store, system labels, UI state). When that work merges, delete this
// header and base_services.cpp and include its own headers instead; the names used by the
// start-up and the platform tables are the real ones, so the call sites stay as they are.
//
// Only what the boot path needs is here, and only as much behaviour as it relies on:
// - the panic service is built disarmed and armed by Create; an assertion while armed prints
//   the firmware's assertion line and halts the asserting task with interrupts masked;
// - the message history keeps every text it is given, in order, for the tests to read;
// - the locks are plain kernel semaphores; SmartPtr owns its object alone.

#pragma once

#include <string>
#include <vector>

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// ---- Panic service (ThePanic) ----

class CPanic {
 public:
  CPanic();
  void Create();  // arms the service and opens the message history
  BOOL m_PanicMode;  // TRUE: disarmed or a panic under way
};
extern CPanic ThePanic;

// Set while a panic prints, so the UART driver skips its output lock.
extern BOOL gForcePrint;

// The processor-exception entries of the panic service, reached from the board port's vectors.
extern "C" void UndefinedException();
extern "C" void PrefetchException();
extern "C" void DataAbortException();

// ---- Message history (ThePanic's) ----

// Appends one text (a line or a fragment, as the print functions hand it over).
void SaveHistoryString(const char* text);
// What the history holds, oldest first, and a way to start a test from an empty history.
std::vector<std::string> PendingHistory_Texts();
void PendingHistory_Clear();

// ReportCStub's reports, which the real service hands to the self-test robot.
struct PendingReport {
  std::string file;
  int line;
  int code;
};
std::vector<PendingReport> PendingReports();
void PendingReports_Clear();

// ---- Locks and the object collector ----

class CCriticalSection {
 public:
  CCriticalSection(const char* name, UNSIGNED timeout);
  ~CCriticalSection();
  void Lock();
  void Unlock();

  NU_SEMAPHORE m_FlowCtrl;
  UNSIGNED m_Timeout;
};

// Holds one heap object; the real one counts references through TheGCEngine.
template <typename T>
class SmartPtr {
 public:
  SmartPtr() = default;
  explicit SmartPtr(T* p) : m_Ptr(p) {}
  ~SmartPtr() { Release(); }
  SmartPtr(const SmartPtr&) = delete;
  SmartPtr& operator=(const SmartPtr&) = delete;

  SmartPtr& operator=(T* p) {
    Release();
    m_Ptr = p;
    return *this;
  }
  void Release() {
    delete m_Ptr;
    m_Ptr = nullptr;
  }
  T* operator->() const { return m_Ptr; }
  T& operator*() const { return *m_Ptr; }
  T* GetPtr() const { return m_Ptr; }

 private:
  T* m_Ptr = nullptr;
};

template <typename T>
class SmartLock {
 public:
  explicit SmartLock(T* lock) : m_pObj(lock) { m_pObj->Lock(); }
  ~SmartLock() { Unlock(); }
  void Unlock() {
    if (m_pObj != nullptr) m_pObj->Unlock();
    m_pObj = nullptr;
  }

 private:
  T* m_pObj;
};

class CGCEngine {
 public:
  void Create();
  bool m_bCreated = false;
};
extern CGCEngine TheGCEngine;

// ---- Key store, UI state, system labels ----

class CKey {
 public:
  void Create();
};
extern CKey TheKey;

// The UI states the drivers built so far report.
enum UI_STATE : UINT8 {
  SYSTEM_SLEEP_START = 34,
  SYSTEM_SLEEP_END = 35,
};

class CState {
 public:
  void Init();
  // Reporting a state; the stand-in keeps them in order for the tests.
  CState& operator=(UI_STATE state);
};
extern CState TheState;
std::vector<UI_STATE>& PendingReportedStates();

class CSystemLabel {
 public:
  void Init();
};
extern CSystemLabel TheSystemLabel;

// An assertion when the task still has labels pushed; the stand-in keeps no labels.
void __CheckTask(NU_TASK* task);
