// The key/value store: system flags that several tasks share without a common owner (who has
// the display and the keys, whether touch keys go to the modem side, whether a modem-side
// stream runs, the movie screen mode). Values are raw bytes under text keys; nothing is kept
// across a reset, and a key exists only once somebody has set it.

#pragma once

#include <map>
#include <string>

#include "base/critical_section.h"
#include "base/smart_ptr.h"
#include "base/types.h"

class CKey {
 public:
  CKey() = default;
  ~CKey();
  CKey(const CKey&) = delete;
  CKey& operator=(const CKey&) = delete;

  void Create();  // the lock "Key"; no operation may run before it

  bool SetValue(std::string key, const void* data, UINT32 size);
  bool SetBinaryValue(std::string key, bool value);
  bool SetDWORDValue(std::string key, UINT32 value);

  // False when the key is absent (output untouched). A stored value longer than capacity is an
  // assertion; a shorter one fills only its own bytes of the output.
  bool QueryValue(std::string key, void* out, UINT32 capacity);
  bool QueryBinaryValue(std::string key, bool& value);
  UINT32 GetDWORD(std::string key);  // the key must exist

  void Clear();
  void PrintKey();

  // Each buffer: the 32-bit length N, then N value bytes.
  std::map<std::string, UINT8*> m_mData;
  bool m_bCreated = false;
  SmartPtr<CCriticalSection> m_FlowCtrl;
};

extern CKey TheKey;
