// The locks of the system services: named kernel semaphores with a deadlock time-out, a
// recursive variant for the UI lock, and a scope guard.
//
// A lock that cannot be had within its time-out is taken for a deadlock: the phone cannot make
// progress, so it reports the fact and panics rather than hang with the screen frozen.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

class CCriticalSection {
 public:
  // timeout in ticks; 0 waits forever.
  CCriticalSection(const char* name, UINT32 timeout);
  ~CCriticalSection();
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Lock();
  void Unlock();

  NU_SEMAPHORE m_FlowCtrl{};
  UINT32 m_Timeout;
};

// Recursive for the task that holds it; other tasks wait in arrival order.
class CCriticalSectionEx {
 public:
  CCriticalSectionEx(const char* name, UINT32 timeout);
  ~CCriticalSectionEx();
  CCriticalSectionEx(const CCriticalSectionEx&) = delete;
  CCriticalSectionEx& operator=(const CCriticalSectionEx&) = delete;

  void Lock();
  void Unlock();

  NU_SEMAPHORE m_FlowCtrl{};
  UINT32 m_Timeout;
  NU_TASK* m_pCurTask = nullptr;
  UINT32 m_level = 0;
};

// Holds a lock for the rest of the scope, or until Unlock.
template <typename T>
class SmartLock {
 public:
  explicit SmartLock(T* lock) : m_pObj(lock) { m_pObj->Lock(); }
  explicit SmartLock(T& lock) : SmartLock(&lock) {}
  ~SmartLock() { Unlock(); }
  SmartLock(const SmartLock&) = delete;
  SmartLock& operator=(const SmartLock&) = delete;

  void Unlock() {
    if (m_pObj) m_pObj->Unlock();
    m_pObj = nullptr;
  }

 private:
  T* m_pObj;
};
