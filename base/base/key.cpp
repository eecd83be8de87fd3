// The key/value store. Every operation holds "Key" for its whole length and calls nothing
// outside the store while it does; the caller's key string is copied before the lock is taken
// (it is passed by value).

#include "base/key.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "base/init_order.h"
#include "base/panic.h"

CKey TheKey INIT_ORDER(INIT_PRIO_KEY);

CKey::~CKey() {
  if (m_bCreated) Clear();
  m_FlowCtrl.Release();
}

void CKey::Create() {
  m_FlowCtrl = new CCriticalSection("Key", 0);
  m_bCreated = true;
}

bool CKey::SetValue(std::string key, const void* data, UINT32 size) {
  SmartLock<CCriticalSection> lock(*m_FlowCtrl);
  UINT8*& slot = m_mData[key];
  delete[] slot;  // a key may change size between writes
  slot = new UINT8[size + 4];
  std::memcpy(slot, &size, 4);
  if (size) std::memcpy(slot + 4, data, size);
  return true;
}

bool CKey::SetBinaryValue(std::string key, bool value) {
  const UINT8 byte = value ? 1 : 0;
  return SetValue(std::move(key), &byte, 1);
}

bool CKey::SetDWORDValue(std::string key, UINT32 value) {
  return SetValue(std::move(key), &value, 4);
}

bool CKey::QueryValue(std::string key, void* out, UINT32 capacity) {
  SmartLock<CCriticalSection> lock(*m_FlowCtrl);
  auto it = m_mData.find(key);
  if (it == m_mData.end()) return false;
  UINT32 size;
  std::memcpy(&size, it->second, 4);
  if (size > capacity) {
    lock.Unlock();
    hold();
    return false;  // only before arming: nothing is copied
  }
  std::memcpy(out, it->second + 4, size);
  return true;
}

bool CKey::QueryBinaryValue(std::string key, bool& value) {
  UINT8 byte = value ? 1 : 0;
  if (!QueryValue(std::move(key), &byte, 1)) return false;
  value = byte != 0;
  return true;
}

UINT32 CKey::GetDWORD(std::string key) {
  UINT32 value = 0;
  const bool found = QueryValue(std::move(key), &value, 4);
  ASSERT(found);
  return value;
}

void CKey::Clear() {
  SmartLock<CCriticalSection> lock(*m_FlowCtrl);
  for (auto& [key, buffer] : m_mData) delete[] buffer;
  m_mData.clear();
}

void CKey::PrintKey() {
  SmartLock<CCriticalSection> lock(*m_FlowCtrl);
  if (!DBG_ON(KSERIAL)) return;
  sprint("[Key string list]\r\n");
  for (const auto& [key, buffer] : m_mData) sprint("%s\r\n", key.c_str());
}
