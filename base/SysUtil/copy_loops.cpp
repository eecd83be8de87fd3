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

// Eight pixels at a time, without a branch: each lane takes the source pixel unless it is the
// key. (GCC's vector types: SIMD where the processor has it, plain words elsewhere.)
namespace {

typedef UINT16 Pixels8 __attribute__((vector_size(16)));
typedef INT16 Lanes8 __attribute__((vector_size(16)));

void CopyPixels(UINT8* dst, const UINT8* src, UINT32 bytes) {
  for (UINT32 i = 0; i < bytes; i += 2) {
    UINT16 pixel;
    std::memcpy(&pixel, src + i, 2);
    if (pixel != COLOR_KEY_RGB565) std::memcpy(dst + i, &pixel, 2);
  }
}

}  // namespace

void ColorKeyMemcpy(void* destination, const void* source, UINT32 bytes) {
  UINT8* dst = static_cast<UINT8*>(destination);
  const UINT8* src = static_cast<const UINT8*>(source);
  const UINT32 whole = bytes / kKeyBlockBytes * kKeyBlockBytes;
  UINT32 done = 0;
  for (; done + sizeof(Pixels8) <= whole; done += sizeof(Pixels8)) {
    Pixels8 from, under;
    std::memcpy(&from, src + done, sizeof from);
    std::memcpy(&under, dst + done, sizeof under);
    const Pixels8 key = reinterpret_cast<Pixels8>(Lanes8(from == COLOR_KEY_RGB565));
    const Pixels8 out = (from & ~key) | (under & key);
    std::memcpy(dst + done, &out, sizeof out);
  }
  CopyPixels(dst + done, src + done, whole - done);
}
