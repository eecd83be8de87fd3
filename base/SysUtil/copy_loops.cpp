#include "SysUtil/copy_loops.h"

#include <cstring>

#include "platform/dm340/bus.h"
#include "platform/dm340/bus_run.h"

namespace {
constexpr UINT32 kKeyBlockWords = 7;
constexpr UINT32 kKeyBlockBytes = kKeyBlockWords * 4;
}  // namespace

// The whole words go to the port as one run of accesses (the bus serves it in one transaction
// where the port's model takes it, else a word at a time, with the same result and time).
const UINT32* FifoWrite(const UINT32* source, INT32* remaining, UINT32 fifo) {
  const INT32 left = *remaining;
  if (left < 4) return source;
  const UINT32 words = static_cast<UINT32>(left) / 4;
  dm340::bus_write32_run(fifo, source, words);
  *remaining = left % 4;
  return source + words;
}

UINT32* FifoRead(UINT32* destination, INT32* remaining, UINT32 fifo) {
  const INT32 left = *remaining;
  if (left < 4) return destination;
  const UINT32 words = static_cast<UINT32>(left) / 4;
  dm340::bus_read32_run(fifo, destination, words);
  *remaining = left % 4;
  return destination + words;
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
