// The ARM926's 16 KB internal RAM at address 0.
//
// Linux never maps page 0, so the CPU model keeps the internal RAM as an array and firmware
// reaches it through IRAM_PTR(offset) instead of a literal address.

#pragma once

#include <cstdint>

namespace arm926 {

inline constexpr uint32_t kIramSize = 16 * 1024;
extern uint8_t g_iram[kIramSize];

[[noreturn]] void iram_out_of_range(uint32_t offset);

inline void* iram_ptr(uint32_t offset) {
  if (offset >= kIramSize) iram_out_of_range(offset);
  return &g_iram[offset];
}

}  // namespace arm926

#define IRAM_PTR(offset) (::arm926::iram_ptr(offset))
