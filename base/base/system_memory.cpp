// The system memory pool "SYS_MEM", at a fixed place of the memory map.

#include "base/system_memory.h"

#include <cstring>

namespace {

constexpr UINT32 kSysMemStart = 0x00C80000;
constexpr UINT32 kSysMemSize = 0x00200000;
constexpr UINT32 kSysMemMinAllocation = 50;

}  // namespace

NU_MEMORY_POOL gSYS_MemoryPool;

// The pool's status is not checked: a pool that failed shows up at its first allocation.
void SystemMemory_Init() {
  std::memset(&gSYS_MemoryPool, 0, sizeof gSYS_MemoryPool);
  NU_Create_Memory_Pool(&gSYS_MemoryPool, const_cast<CHAR*>("SYS_MEM"),
                        U32_TO_PTR(VOID*, kSysMemStart), kSysMemSize, kSysMemMinAllocation,
                        NU_FIFO);
}
