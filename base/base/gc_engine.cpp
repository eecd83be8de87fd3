// The shared-object collector. Its map is touched only under "GCE"; the lock itself is owned
// directly, not through a SmartPtr, since the collector is what SmartPtr relies on.

#include "base/gc_engine.h"

#include "base/critical_section.h"
#include "base/init_order.h"
#include "base/panic.h"
#include "base/smart_ptr.h"

namespace {
// Soft-error code of a count that fell below one: a holder released more often than it held.
constexpr int kBadCount = 900;
}  // namespace

CGCEngine TheGCEngine INIT_ORDER(INIT_PRIO_GC_ENGINE);

CGCEngine::~CGCEngine() {
  if (m_bCreated) delete m_pCS;
  m_pCS = nullptr;
  m_bCreated = false;
  m_rcnt.clear();
}

void CGCEngine::Create() {
  m_pCS = new CCriticalSection("GCE", 0);
  m_bCreated = true;
}

// Without the lock (before Create, or after the collector went at the end of a host run) an
// object is not counted, and so never deleted by a holder either.
bool CGCEngine::AddPtr(void* object) {
  ASSERT(m_bCreated);
  if (!m_bCreated) return false;
  SmartLock<CCriticalSection> lock(m_pCS);
  auto [it, inserted] = m_rcnt.try_emplace(object, 1);
  if (!inserted) ++it->second;
  return true;
}

bool CGCEngine::RemovePtr(void* object) {
  if (!m_bCreated) return false;
  SmartLock<CCriticalSection> lock(m_pCS);
  auto it = m_rcnt.find(object);
  if (it == m_rcnt.end()) return false;
  if (it->second >= 2) {
    --it->second;
    return false;
  }
  if (it->second == 1) {
    m_rcnt.erase(it);
    return true;
  }
  ReportPanic(kBadCount);
  return false;
}
