// The 32-bit address model of the host board port.
//
// The firmware is 32-bit code: pointers travel in UINT32 fields, queue words and DMA registers.
// On this 64-bit host every pointer the firmware can see is kept below 4 GB (low link base,
// heap on the program break, low thread stacks, SDRAM at its physical addresses), and every
// crossing between a pointer and a 32-bit field goes through these two macros so that it is
// visible and checked.

#pragma once

#include <cstdint>

namespace port {

// Aborts with the caller's file and line when p does not fit in 32 bits.
[[noreturn]] void pointer_above_4g(const volatile void* p, const char* file, int line);

inline uint32_t ptr_to_u32(const volatile void* p, const char* file, int line) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  if (__builtin_expect(v > 0xFFFFFFFFu, 0)) pointer_above_4g(p, file, line);
  return static_cast<uint32_t>(v);
}

// The host stack the caller runs on, [low, high): the running kernel context's own stack when
// the caller is in one, otherwise the host thread's. False when neither is known.
bool running_stack(uintptr_t* low, uintptr_t* high);

}  // namespace port

// PTR_TO_U32(p): the 32-bit address of p; aborts for a pointer at or above 4 GB.
#define PTR_TO_U32(p) (::port::ptr_to_u32((const volatile void*)(p), __FILE__, __LINE__))

// U32_TO_PTR(T, u): the pointer of type T (a pointer type) held in the 32-bit value u.
#define U32_TO_PTR(T, u) (reinterpret_cast<T>(static_cast<uintptr_t>(static_cast<uint32_t>(u))))
