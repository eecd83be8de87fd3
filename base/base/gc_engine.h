// The shared-object collector: one central reference count per heap object held through
// SmartPtr. Armed by Create in the first start-up step, before any service creates a SmartPtr.

#pragma once

#include <map>

#include "base/types.h"

class CCriticalSection;

class CGCEngine {
 public:
  CGCEngine() = default;
  ~CGCEngine();
  CGCEngine(const CGCEngine&) = delete;
  CGCEngine& operator=(const CGCEngine&) = delete;

  void Create();                // the collector's own lock "GCE"
  bool AddPtr(void* object);    // one more holder; true once the collector is armed
  bool RemovePtr(void* object); // one holder less; true when that was the last one

  std::map<void*, INT32> m_rcnt;
  bool m_bCreated = false;
  CCriticalSection* m_pCS = nullptr;
};

extern CGCEngine TheGCEngine;
