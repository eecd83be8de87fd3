#include "platform/arm926/iram.h"

#include <cstdio>
#include <cstdlib>

namespace arm926 {

alignas(64) uint8_t g_iram[kIramSize];

void iram_out_of_range(uint32_t offset) {
  std::fprintf(stderr, "IRAM_PTR: offset 0x%X is outside the 16 KB internal RAM\n", offset);
  std::abort();
}

}  // namespace arm926
