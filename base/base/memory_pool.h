// Page pools: whole pages of a fixed address range handed out first fit, each block with its
// access rights, which the pool also writes into the page tables. The system's pool,
// VirtualMemoryPool, covers the paged window: a block's pages get their flash backing from
// their place in the window, and the rights recorded for a block are the ones a page-in maps
// its pages with. The resource image is its first block; task stacks and control blocks follow.
//
// The free functions below are how the rest of the system uses it.

#pragma once

#include <list>

#include "base/critical_section.h"
#include "base/smart_memory.h"
#include "base/smart_ptr.h"
#include "base/types.h"

struct MemStruct {
  UINT32 StartPage;  // first page, counted from the pool's start
  UINT32 CntPage;
  bool Used;
  AccessType Access;
};

class CMemoryPool {
 public:
  CMemoryPool() = default;
  ~CMemoryPool();
  CMemoryPool(const CMemoryPool&) = delete;
  CMemoryPool& operator=(const CMemoryPool&) = delete;

  void Create(UINT32 startAddr, UINT32 size, UINT32 pageSize);
  void Destroy();

  void* Alloc(UINT32 size);
  void Free(void* address);
  void Protect(void* address, AccessType access);
  INT32 GetBlockSize(void* address);
  std::list<MemStruct>::iterator GetFreePage(UINT32 count, bool* failed);
  AccessType GetAccessType(UINT32 address);
  void PrintBlock(bool toUart);

  std::list<MemStruct> m_lMp;  // in address order, covering the whole range
  UINT32 m_StartAddr = 0;
  UINT32 m_CntPage = 0;
  UINT32 m_PageSize = 0;
  SmartPtr<CCriticalSection> m_pCS;

 private:
  UINT32 AddressOf(const MemStruct& block) const {
    return m_StartAddr + block.StartPage * m_PageSize;
  }
  std::list<MemStruct>::iterator BlockAt(UINT32 address);
};

extern CMemoryPool VirtualMemoryPool;

// The pool over the paged window, 4096-byte pages.
void CreateVirtualMemoryPool(UINT32 start, UINT32 size);

// Each runs in supervisor mode, whatever mode the caller is in.
void* VirtualAlloc(UINT32 size);  // whole pages; an exhausted pool is an assertion
void VirtualFree(void* address);
void VirtualProtect(void* address, AccessType access);
void VirtualLock(void* address);    // the whole block that starts at the address
void VirtualUnlock(void* address);
UINT32 VAToPA(UINT32 virtualAddress);  // meaningful only while the page is mapped

// The block list, on the debug port, or into the message history only (a panic's dump).
void PrintVirtualMemory();
void PrintVirtualMemoryForPanicMode();
