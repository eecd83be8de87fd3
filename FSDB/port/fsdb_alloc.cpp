// The database heap. Blocks are powers of two from 16 bytes; a free block carries its free-list
// links inside itself, so the heap needs no table beside its area, and a freed block merges
// with its buddy as long as the buddy is free and of the same size.

#include "FSDB/port/fsdb_alloc.h"

#include <cstring>

#include "platform/nucleus/nucleus.h"
#include "platform/port/addr.h"

namespace {

constexpr int kClasses = 32;
constexpr uint32_t kTooLarge = 0x40000000;

uint8_t* pFSDB_Heap = nullptr;
int32_t FSDB_FreeBlock[kClasses];
int FSDB_MaxLogBlock = 0;
uint32_t FSDB_HeapBlocks = 0;
uint32_t FSDB_CurrentMemoryUsed = 0;
uint32_t FSDB_MaxMemoryUsed = 0;
uint32_t FSDB_LastRequestedMemSize = 0;
uint32_t FSDB_InternalErrorCount = 0;
bool FSDB_IsInitHeap = false;

NU_SEMAPHORE heapLock;
bool heapLockMade = false;

// Held around every change of the lists; the heap is shared by the database task and the
// tasks that format SQL or bind values.
struct HeapGuard {
  HeapGuard() {
    if (heapLockMade) NU_Obtain_Semaphore(&heapLock, NU_SUSPEND);
  }
  ~HeapGuard() {
    if (heapLockMade) NU_Release_Semaphore(&heapLock);
  }
};

FSDB_HEAP_LINK* Link(int32_t block) {
  return reinterpret_cast<FSDB_HEAP_LINK*>(pFSDB_Heap + fsdbHeapLinkSize * static_cast<uint32_t>(block));
}
uint32_t Units(int logSize) { return 1u << logSize; }

void Unlink(int32_t block) {
  FSDB_HEAP_LINK* l = Link(block);
  if (l->Prev >= 0) {
    Link(l->Prev)->Next = l->Next;
  } else {
    FSDB_FreeBlock[l->LogSize] = l->Next;
  }
  if (l->Next >= 0) Link(l->Next)->Prev = l->Prev;
}

void PushFree(int32_t block, int logSize) {
  FSDB_HEAP_LINK* l = Link(block);
  l->Active = FREE_MAGIC;
  l->LinkCnt = 0;
  l->LogSize = static_cast<uint16_t>(logSize);
  l->Prev = -1;
  l->Next = FSDB_FreeBlock[logSize];
  if (l->Next >= 0) Link(l->Next)->Prev = block;
  FSDB_FreeBlock[logSize] = block;
}

}  // namespace

void FSDBHeapLockCreate() {
  if (heapLockMade) return;
  NU_Create_Semaphore(&heapLock, const_cast<CHAR*>("FSDBHeap"), 1, NU_FIFO);
  heapLockMade = true;
}

void FSDBHeapLockDelete() {
  if (!heapLockMade) return;
  heapLockMade = false;
  NU_Delete_Semaphore(&heapLock);
}

void FSDBDropHeap() {
  heapLockMade = false;
  FSDB_IsInitHeap = false;
  FSDB_CurrentMemoryUsed = FSDB_MaxMemoryUsed = FSDB_LastRequestedMemSize = FSDB_InternalErrorCount = 0;
}

void FSDBInitHeap() {
  pFSDB_Heap = U32_TO_PTR(uint8_t*, FSDB_HeapArea);
  FSDB_CurrentMemoryUsed = FSDB_MaxMemoryUsed = FSDB_LastRequestedMemSize = FSDB_InternalErrorCount = 0;
  for (int32_t& head : FSDB_FreeBlock) head = -1;
  FSDB_MaxLogBlock = 0;
  while ((fsdbHeapLinkSize << FSDB_MaxLogBlock) <= FSDB_HEAP_OVERALL_SIZE) ++FSDB_MaxLogBlock;
  FSDB_HeapBlocks = 0;
  for (int c = FSDB_MaxLogBlock - 1; c >= 0; --c) {
    if ((FSDB_HEAP_OVERALL_SIZE & (fsdbHeapLinkSize << c)) == 0) continue;
    PushFree(static_cast<int32_t>(FSDB_HeapBlocks), c);
    FSDB_HeapBlocks += Units(c);
  }
  FSDB_IsInitHeap = true;
}

void* FSDBMalloc(uint32_t size) {
  FSDB_LastRequestedMemSize = size;
  if (!FSDB_IsInitHeap || size >= kTooLarge) return nullptr;
  int want = 0;
  while (want < FSDB_MaxLogBlock && (fsdbHeapLinkSize << want) < size + fsdbActiveHeadSize) ++want;
  HeapGuard guard;
  int c = want;
  while (c < FSDB_MaxLogBlock && FSDB_FreeBlock[c] < 0) ++c;
  if (c >= FSDB_MaxLogBlock) return nullptr;
  const int32_t block = FSDB_FreeBlock[c];
  if (Link(block)->Active != FREE_MAGIC) ++FSDB_InternalErrorCount;
  Link(block)->LogSize = static_cast<uint16_t>(c);
  Unlink(block);
  while (c > want) {
    --c;
    PushFree(block + static_cast<int32_t>(Units(c)), c);
  }
  FSDB_HEAP_LINK* l = Link(block);
  l->Active = USED_MAGIC;
  l->LinkCnt = 0;
  l->LogSize = static_cast<uint16_t>(want);
  FSDB_CurrentMemoryUsed += fsdbHeapLinkSize << want;
  if (FSDB_CurrentMemoryUsed > FSDB_MaxMemoryUsed) FSDB_MaxMemoryUsed = FSDB_CurrentMemoryUsed;
  return reinterpret_cast<uint8_t*>(l) + fsdbActiveHeadSize;
}

bool FSDBInHeap(const void* p) {
  if (pFSDB_Heap == nullptr || p == nullptr) return false;
  const auto* b = static_cast<const uint8_t*>(p);
  return b >= pFSDB_Heap + fsdbActiveHeadSize && b < pFSDB_Heap + FSDB_HEAP_OVERALL_SIZE;
}

uint32_t FSDBBlockSize(const void* block) {
  if (!FSDBInHeap(block)) return 0;
  const auto* l = reinterpret_cast<const FSDB_HEAP_LINK*>(static_cast<const uint8_t*>(block) - fsdbActiveHeadSize);
  return (fsdbHeapLinkSize << l->LogSize) - fsdbActiveHeadSize;
}

void FSDBFree(void* p) {
  if (!FSDBInHeap(p)) return;
  const uintptr_t offset = static_cast<uintptr_t>(static_cast<uint8_t*>(p) - fsdbActiveHeadSize - pFSDB_Heap);
  if (offset % fsdbHeapLinkSize != 0) return;  // not a block this heap handed out
  HeapGuard guard;
  int32_t block = static_cast<int32_t>(offset / fsdbHeapLinkSize);
  // A second release finds the head no longer marked in use and changes nothing.
  if (Link(block)->Active != USED_MAGIC) return;
  int c = Link(block)->LogSize;
  FSDB_CurrentMemoryUsed -= fsdbHeapLinkSize << c;
  while (c + 1 < FSDB_MaxLogBlock) {
    const int32_t buddy = block ^ static_cast<int32_t>(Units(c));
    if (static_cast<uint32_t>(buddy) + Units(c) > FSDB_HeapBlocks) break;
    FSDB_HEAP_LINK* b = Link(buddy);
    if (b->Active != FREE_MAGIC || b->LogSize != c) break;
    Unlink(buddy);
    b->Active = 0;
    Link(block)->Active = 0;
    block = block < buddy ? block : buddy;
    ++c;
  }
  PushFree(block, c);
}

void FSDBDelete(void* block) { FSDBFree(block); }

int FSDBClean(void** block) {
  FSDBFree(*block);
  *block = nullptr;
  return 0;
}

int FSDBLinkMemory(void* block) {
  if (!FSDBInHeap(block)) return 0;
  ++reinterpret_cast<FSDB_HEAP_LINK*>(static_cast<uint8_t*>(block) - fsdbActiveHeadSize)->LinkCnt;
  return 1;
}

uintptr_t FSDBTestHeap() {
  if (!FSDB_IsInitHeap) return 0;
  for (uint32_t b = 0; b < FSDB_HeapBlocks;) {
    const FSDB_HEAP_LINK* l = Link(static_cast<int32_t>(b));
    if (l->Active != FREE_MAGIC && l->Active != USED_MAGIC) return reinterpret_cast<uintptr_t>(l);
    b += Units(l->LogSize);
  }
  return 0;
}

uint32_t FSDBGetHeapSize() { return FSDB_HEAP_OVERALL_SIZE; }
uint32_t FSDBGetCurrAllocMem() { return FSDB_CurrentMemoryUsed; }
uint32_t FSDBGetMaxMemoryUsed() { return FSDB_MaxMemoryUsed; }
