// STAND-IN, replaced by the memory work (protection map, paged memory window, page pool and
// virtual allocation, media buffer layout). When it merges, delete memory.h and memory.cpp.
//
// Until the page pool over the paged window exists, "virtual" allocations are whole pages of
// the low C heap: task stacks and control blocks then live in ordinary memory that is never
// paged, which is what locking them would have guaranteed anyway.

#pragma once

#include "base/types.h"

// The page access shared by the protection map, the paged window and the page pool.
enum AccessType : UINT32 {
  A_NO_ACCESS = 0,
  A_READ = 1,
  A_READ_WRITE = 2,
};

// Start-up steps of Application_Initialize and StartSystem.
void SetProtection();
void SetVirtualMemory();
int Allocate_memory_pool();
void CreateVirtualMemoryPool(UINT32 start, UINT32 size);
void LoadVirtualImage();

// The page pool's interface.
void* VirtualAlloc(UINT32 size);
void VirtualFree(void* address);
void VirtualProtect(void* address, AccessType access);
void VirtualLock(void* address);
void VirtualUnlock(void* address);
