// A pointer to a shared heap object whose references the collector counts; the last holder to
// let go deletes the object. Services hold their locks this way:
//
//   m_pCS = new CCriticalSection("Key", 0);

#pragma once

#include "base/gc_engine.h"
#include "base/panic.h"

template <typename T>
class SmartPtr {
 public:
  SmartPtr() = default;
  SmartPtr(T* object) : m_Ptr(object) {  // NOLINT: taking a new object is the common use
    if (m_Ptr) TheGCEngine.AddPtr(m_Ptr);
  }
  // A copy is one more holder, so its release stays balanced.
  SmartPtr(const SmartPtr& other) : SmartPtr(other.m_Ptr) {}
  ~SmartPtr() { Release(); }

  SmartPtr& operator=(T* object) {
    Release();
    if (object) {
      m_Ptr = object;
      TheGCEngine.AddPtr(m_Ptr);
    }
    return *this;
  }
  SmartPtr& operator=(const SmartPtr& other) {
    if (this != &other) *this = other.m_Ptr;
    return *this;
  }

  void Release() {
    if (m_Ptr && TheGCEngine.RemovePtr(m_Ptr)) delete m_Ptr;
    m_Ptr = nullptr;
  }

  T* operator->() const {
    ASSERT(m_Ptr != nullptr);
    return m_Ptr;
  }
  T& operator*() const {
    ASSERT(m_Ptr != nullptr);
    return *m_Ptr;
  }
  T* GetPtr() const { return m_Ptr; }

 private:
  T* m_Ptr = nullptr;
};
