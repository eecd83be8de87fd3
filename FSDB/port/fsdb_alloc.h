// The database heap: a buddy allocator over the fixed 2 MB area of the memory plan, blocks of
// 16 bytes to 2 MB, so the SQL engine never fragments the system heap and its use can be
// measured. The engine allocates through the memory pools (fsdb_mempool.h) that sit on it.

#pragma once

#include <cstdint>

inline constexpr uint32_t FSDB_HEAP_OVERALL_SIZE = 0x200000;
inline constexpr uint32_t FSDB_HeapArea = 0x03A00000;  // physical, in SDRAM
inline constexpr uint32_t fsdbHeapLinkSize = 16;        // the unit, and a free block's link
inline constexpr uint32_t fsdbActiveHeadSize = 4;       // kept in front of a block in use
inline constexpr uint8_t FREE_MAGIC = 0x55;
inline constexpr uint8_t USED_MAGIC = 0xAA;

// Lies in the first 16 bytes of every block; a block in use keeps only the first four.
struct FSDB_HEAP_LINK {
  uint8_t Active;   // FREE_MAGIC, USED_MAGIC, or 0 inside a merged block
  uint8_t LinkCnt;  // raised by FSDBLinkMemory
  uint16_t LogSize;  // the block holds 16 << LogSize bytes
  int32_t Next;
  int32_t Prev;
  int32_t Padding_bytes;
};
static_assert(sizeof(FSDB_HEAP_LINK) == fsdbHeapLinkSize);

// Sets the heap up empty; every earlier block is forgotten.
void FSDBInitHeap();
void* FSDBMalloc(uint32_t size);
void FSDBFree(void* block);
void FSDBDelete(void* block);
int FSDBClean(void** block);
int FSDBLinkMemory(void* block);
// 0 while every block head walked from the start is marked free or used, else the first bad one.
uintptr_t FSDBTestHeap();
uint32_t FSDBGetHeapSize();
uint32_t FSDBGetCurrAllocMem();
uint32_t FSDBGetMaxMemoryUsed();
// Whether a pointer lies in the heap area (so FSDBFree is its owner).
bool FSDBInHeap(const void* p);
// The bytes a block in use can hold behind its head.
uint32_t FSDBBlockSize(const void* block);

// Callers in several tasks allocate (formatting, number texts, binding), so the heap has a lock
// of its own: created with the database, deleted with it. Without it the heap is unguarded,
// as in the start-up before the database task exists.
void FSDBHeapLockCreate();
void FSDBHeapLockDelete();
// The heap as before start-up, after its memory and kernel went away (power off): not set up,
// nothing counted, the lock forgotten without a kernel call.
void FSDBDropHeap();
