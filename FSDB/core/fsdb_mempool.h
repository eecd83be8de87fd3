// The engine's memory: general blocks with a size header, from the database heap and, when it
// is exhausted, from the system heap. Installed as the SQL engine's allocator, so everything
// the engine, the result tables and the formatted texts hold comes from here.

#pragma once

#include <cstdint>

// The header in front of every general block. 12 bytes (not 8) so that the caller's memory is
// 8-byte aligned behind the heap's 4-byte head, as the engine requires.
struct fsdbDynamicItemHdr {
  uint32_t size;      // the size asked for
  uint32_t fromHeap;  // 1: the database heap owns the block, 0: the system heap
  uint32_t unused;
};
inline constexpr uint32_t itemHdrSize = sizeof(fsdbDynamicItemHdr);

void* fsdbMallocMemPool(uint32_t size);
void fsdbFreeMemPool(void* block);
void* fsdbReallocMemPool(void* block, uint32_t size);
uint32_t fsdbSizeMemPool(const void* block);

uint32_t fsdbGetMaxAllocatedMem();
uint32_t fsdbGetMemoryUsageMem();
uint32_t fsdbGetMaxRequestMem();
// Bytes of general blocks in use (with their headers).
uint32_t fsdbGetAllocatedMem();

// Installs the pools as the engine's allocator (before the engine starts).
int fsdbInstallAllocator();
