// Wide text between the two forms the applications hold it in: the toolkit's terminated UNICHAR
// strings, kept in fixed buffers, and std::u16string.

#pragma once

#include <cstddef>
#include <string>

#include "base/types.h"

// A null string reads as empty.
inline std::u16string WideText(const UNICHAR* aText) {
  return aText == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(aText));
}

// Into a buffer of aUnits characters: what does not fit is cut, and the copy is always
// terminated.
inline void CopyWideText(UNICHAR* aOut, size_t aUnits, const std::u16string& aText) {
  size_t n = 0;
  for (; n + 1 < aUnits && n < aText.size(); ++n) aOut[n] = aText[n];
  aOut[n] = 0;
}
