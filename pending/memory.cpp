// STAND-IN, replaced by the memory work (protection map, paged memory window, page pool and
// virtual allocation, media buffer layout). Delete memory.h and memory.cpp when it merges.

#include "pending/memory.h"

#include <cstdlib>

#include "pending/pending.h"

namespace {
constexpr UINT32 kPageSize = 4096;
}

void SetProtection() { PendingLog("SetProtection"); }
void SetVirtualMemory() { PendingLog("SetVirtualMemory"); }

int Allocate_memory_pool() {
  PendingLog("Allocate_memory_pool");
  return 0;
}

void CreateVirtualMemoryPool(UINT32, UINT32) { PendingLog("CreateVirtualMemoryPool"); }
void LoadVirtualImage() { PendingLog("LoadVirtualImage"); }

// Whole pages, as the page pool would hand them out, but from the low C heap.
void* VirtualAlloc(UINT32 size) {
  const UINT32 pages = (size + kPageSize - 1) / kPageSize;
  return std::aligned_alloc(kPageSize, (pages == 0 ? 1 : pages) * kPageSize);
}

void VirtualFree(void* address) { std::free(address); }

// Heap pages are never paged out and the kernel writes its control blocks itself, so locking
// and protecting have nothing to do here.
void VirtualProtect(void*, AccessType) {}
void VirtualLock(void*) {}
void VirtualUnlock(void*) {}
