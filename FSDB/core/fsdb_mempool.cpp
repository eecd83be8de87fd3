// General blocks of the engine's memory. The database heap comes first; when it cannot give a
// block the system heap does, so a large library query degrades to slower memory instead of
// failing. Each block's header says which heap gets it back.

#include "FSDB/core/fsdb_mempool.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

#include "FSDB/port/fsdb_alloc.h"

namespace {

constexpr uint32_t kSystemPad = 4;

uint32_t fsdbAllocatedMem = 0;
uint32_t fsdbMaxAllocatedMem = 0;
uint32_t fsdbMaxRequestMem = 0;

fsdbDynamicItemHdr* Header(const void* block) {
  return reinterpret_cast<fsdbDynamicItemHdr*>(static_cast<uint8_t*>(const_cast<void*>(block)) - itemHdrSize);
}

// The engine's allocator methods.
void* EngineMalloc(int n) { return n <= 0 ? nullptr : fsdbMallocMemPool(static_cast<uint32_t>(n)); }
void EngineFree(void* p) { fsdbFreeMemPool(p); }
void* EngineRealloc(void* p, int n) { return n <= 0 ? nullptr : fsdbReallocMemPool(p, static_cast<uint32_t>(n)); }
int EngineSize(void* p) { return p == nullptr ? 0 : static_cast<int>(fsdbSizeMemPool(p)); }
int EngineRoundup(int n) { return (n + 7) & ~7; }
int EngineInit(void*) { return SQLITE_OK; }
void EngineShutdown(void*) {}

const sqlite3_mem_methods kMethods = {EngineMalloc, EngineFree,  EngineRealloc,  EngineSize,
                                      EngineRoundup, EngineInit, EngineShutdown, nullptr};

}  // namespace

void* fsdbMallocMemPool(uint32_t size) {
  if (size > fsdbMaxRequestMem) fsdbMaxRequestMem = size;
  if (size > 0x7FFFFFFFu - itemHdrSize) return nullptr;
  uint32_t fromHeap = 1;
  void* raw = FSDBMalloc(size + itemHdrSize);
  if (raw == nullptr) {
    // The system heap's blocks are 16-byte aligned: the header goes 4 bytes in, as behind the
    // database heap's head, so the caller's memory is aligned alike.
    raw = std::malloc(size + itemHdrSize + kSystemPad);
    if (raw != nullptr) raw = static_cast<uint8_t*>(raw) + kSystemPad;
    fromHeap = 0;
  }
  if (raw == nullptr) return nullptr;
  auto* hdr = static_cast<fsdbDynamicItemHdr*>(raw);
  hdr->size = size;
  hdr->fromHeap = fromHeap;
  hdr->unused = 0;
  fsdbAllocatedMem += size + itemHdrSize;
  if (fsdbAllocatedMem > fsdbMaxAllocatedMem) fsdbMaxAllocatedMem = fsdbAllocatedMem;
  return hdr + 1;
}

void fsdbFreeMemPool(void* block) {
  if (block == nullptr) return;
  fsdbDynamicItemHdr* hdr = Header(block);
  fsdbAllocatedMem -= hdr->size + itemHdrSize;
  if (hdr->fromHeap != 0) {
    FSDBFree(hdr);
  } else {
    std::free(reinterpret_cast<uint8_t*>(hdr) - kSystemPad);
  }
}

void* fsdbReallocMemPool(void* block, uint32_t size) {
  if (block == nullptr) return fsdbMallocMemPool(size);
  void* fresh = fsdbMallocMemPool(size);
  if (fresh == nullptr) return nullptr;  // the old block stays
  const uint32_t old = Header(block)->size;
  std::memcpy(fresh, block, old < size ? old : size);
  fsdbFreeMemPool(block);
  return fresh;
}

uint32_t fsdbSizeMemPool(const void* block) { return block == nullptr ? 0 : Header(block)->size; }

uint32_t fsdbGetMaxAllocatedMem() { return FSDBGetMaxMemoryUsed(); }
uint32_t fsdbGetMemoryUsageMem() { return FSDBGetCurrAllocMem(); }
uint32_t fsdbGetMaxRequestMem() { return fsdbMaxRequestMem; }
uint32_t fsdbGetAllocatedMem() { return fsdbAllocatedMem; }

int fsdbInstallAllocator() {
  // One host thread runs every task of the phone, and the kernel switches tasks only inside its
  // own calls: the engine's own mutexes could only deadlock that thread, so they are off, and
  // the heap's lock guards the allocations that other tasks make.
  int rc = sqlite3_config(SQLITE_CONFIG_SINGLETHREAD);
  if (rc == SQLITE_OK) rc = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  if (rc == SQLITE_OK) rc = sqlite3_config(SQLITE_CONFIG_MALLOC, &kMethods);
  return rc;
}
