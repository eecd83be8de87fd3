// The panic service's message history as tests read it: every text the print functions handed
// it, oldest first (one entry per print).

#pragma once

#include <string>
#include <vector>

#include "base/panic.h"

namespace testsupport {

inline std::vector<std::string> HistoryTexts() {
  std::vector<std::string> texts;
  const CMessageHistory* h = ThePanic.m_pPanicMessage;
  if (h == nullptr) return texts;
  std::string all;
  if (h->PosOut == 0) {
    all.assign(reinterpret_cast<const char*>(h->Buf), h->PosIn);
  } else {
    all.assign(reinterpret_cast<const char*>(h->Buf) + h->PosIn, h->BufSize - h->PosIn);
    all.append(reinterpret_cast<const char*>(h->Buf), h->PosIn);
  }
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find('\0', start);
    texts.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return texts;
}

// An empty history, opened as the panic service opens it but without its lock, so that it
// needs no running kernel: for tests that only read what was printed.
inline void FreshHistory() {
  delete ThePanic.m_pPanicMessage;
  ThePanic.m_pPanicMessage = new CMessageHistory(
      ThePanic.m_PanicBlock.Message, sizeof(ThePanic.m_PanicBlock.Message),
      CMessageHistory::A_WRITE);
}

}  // namespace testsupport
