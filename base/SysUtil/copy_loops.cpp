#include "SysUtil/copy_loops.h"

#include <cstring>

#include "platform/dm340/bus.h"

namespace {
constexpr INT32 kBurstBytes = 40;  // ten words: one multiple load or store
constexpr UINT32 kKeyBlockWords = 7;
constexpr UINT32 kKeyBlockBytes = kKeyBlockWords * 4;
}  // namespace

const UINT32* FifoWrite(const UINT32* source, INT32* remaining, UINT32 fifo) {
  INT32 left = *remaining;
  while (left >= 4) {
    if (left >= kBurstBytes) {
      UINT32 burst[kBurstBytes / 4];
      std::memcpy(burst, source, sizeof burst);
      for (UINT32 word : burst) REG32(fifo) = word;
      source += kBurstBytes / 4;
      left -= kBurstBytes;
    } else {
      REG32(fifo) = *source++;
      left -= 4;
    }
  }
  *remaining = left;
  return source;
}

UINT32* FifoRead(UINT32* destination, INT32* remaining, UINT32 fifo) {
  INT32 left = *remaining;
  while (left >= 4) {
    if (left >= kBurstBytes) {
      UINT32 burst[kBurstBytes / 4];
      for (UINT32& word : burst) word = REG32(fifo);
      std::memcpy(destination, burst, sizeof burst);
      destination += kBurstBytes / 4;
      left -= kBurstBytes;
    } else {
      *destination++ = REG32(fifo);
      left -= 4;
    }
  }
  *remaining = left;
  return destination;
}

// A block without the key goes out as one store; a block with it falls back to pixel stores,
// each word's second pixel (upper half) before its first, skipping the key.
void ColorKeyMemcpy(void* destination, const void* source, UINT32 bytes) {
  UINT8* dst = static_cast<UINT8*>(destination);
  const UINT8* src = static_cast<const UINT8*>(source);
  for (; bytes >= kKeyBlockBytes; bytes -= kKeyBlockBytes) {
    UINT32 words[kKeyBlockWords];
    std::memcpy(words, src, sizeof words);
    unsigned keys = 0;
    for (UINT32 w : words) {
      keys += (w & 0xFFFF) == COLOR_KEY_RGB565;
      keys += (w >> 16) == COLOR_KEY_RGB565;
    }
    if (keys == 0) {
      std::memcpy(dst, words, sizeof words);
    } else {
      for (UINT32 i = 0; i < kKeyBlockWords; ++i) {
        const UINT16 first = static_cast<UINT16>(words[i] & 0xFFFF);
        const UINT16 second = static_cast<UINT16>(words[i] >> 16);
        if (second != COLOR_KEY_RGB565) std::memcpy(dst + 4 * i + 2, &second, 2);
        if (first != COLOR_KEY_RGB565) std::memcpy(dst + 4 * i, &first, 2);
      }
    }
    src += kKeyBlockBytes;
    dst += kKeyBlockBytes;
  }
}
