// Page pools and the system's virtual allocation.
//
// The pool never touches the memory it hands out: pages come into RAM when they are touched
// (virtual_memory.cpp), and the rights a block records are what that page-in maps them with.
// So a block's record changes before its mapped pages do: a page-in in between reads the
// record and maps the page with the new rights.

#include "base/memory_pool.h"

#include "DBGUTL/debug.h"
#include "base/init_order.h"
#include "base/panic.h"
#include "base/virtual_memory.h"

namespace {

constexpr UINT32 kPage = 4096;

// "MemP", when the pool has one: a pool that was never created has nothing to guard.
class PoolLock {
 public:
  explicit PoolLock(CCriticalSection* cs) : cs_(cs) {
    if (cs_) cs_->Lock();
  }
  ~PoolLock() { Unlock(); }
  PoolLock(const PoolLock&) = delete;
  PoolLock& operator=(const PoolLock&) = delete;
  void Unlock() {
    if (cs_) cs_->Unlock();
    cs_ = nullptr;
  }

 private:
  CCriticalSection* cs_;
};

// The free functions run in supervisor mode: the pool writes the page tables.
class SupervisorCall {
 public:
  SupervisorCall() { NU_SUPERVISOR_MODE(); }
  ~SupervisorCall() { NU_USER_MODE(); }
  SupervisorCall(const SupervisorCall&) = delete;
  SupervisorCall& operator=(const SupervisorCall&) = delete;
};

void OnWholeBlock(void* address, void (CVirtualMemory::*change)(UINT32, UINT32)) {
  SupervisorCall supervisor;
  const INT32 size = VirtualMemoryPool.GetBlockSize(address);
  ASSERT(size != -1);
  CVirtualMemory* window = TheVirtualMemoryManager.First();
  if (size == -1 || window == nullptr) return;
  (window->*change)(PTR_TO_U32(address), static_cast<UINT32>(size));
}

const char* AccessLine(AccessType access) {
  switch (access) {
    case A_READ: return "      Access type: READ\r\n";
    case A_READ_WRITE: return "      Access type: READ_WRITE\r\n";
    case A_NO_ACCESS: return "      Access type: NO_ACCESS\r\n";
  }
  return nullptr;
}

}  // namespace

CMemoryPool VirtualMemoryPool INIT_ORDER(INIT_PRIO_MEMORY_POOL);

// ---- Life cycle ----

CMemoryPool::~CMemoryPool() {
  if (m_PageSize != 0) Destroy();
  m_pCS.Release();
  m_lMp.clear();
}

void CMemoryPool::Create(UINT32 startAddr, UINT32 size, UINT32 pageSize) {
  m_StartAddr = startAddr;
  m_PageSize = pageSize;
  m_CntPage = (size + pageSize - 1) / pageSize;
  m_lMp.clear();
  m_lMp.push_back({0, m_CntPage, false, A_NO_ACCESS});
  m_pCS = new CCriticalSection("MemP", 0);
}

void CMemoryPool::Destroy() {
  m_lMp.clear();
  m_StartAddr = 0;
  m_PageSize = 0;
  m_CntPage = 0;
}

// ---- Blocks ----

std::list<MemStruct>::iterator CMemoryPool::GetFreePage(UINT32 count, bool* failed) {
  for (auto it = m_lMp.begin(); it != m_lMp.end(); ++it) {
    if (!it->Used && it->CntPage >= count) {
      *failed = false;
      return it;
    }
  }
  *failed = true;
  return m_lMp.end();
}

std::list<MemStruct>::iterator CMemoryPool::BlockAt(UINT32 address) {
  for (auto it = m_lMp.begin(); it != m_lMp.end(); ++it) {
    if (AddressOf(*it) == address) return it;
  }
  return m_lMp.end();
}

// A request of no bytes takes one page all the same, so that what it gets is a block of its
// own that can be freed like any other.
void* CMemoryPool::Alloc(UINT32 size) {
  if (m_PageSize == 0) return nullptr;
  PoolLock lock(m_pCS.GetPtr());
  UINT32 pages = size / m_PageSize + (size % m_PageSize != 0 ? 1 : 0);
  if (pages == 0) pages = 1;
  bool failed = true;
  const auto free_block = GetFreePage(pages, &failed);
  if (failed) return nullptr;
  const MemStruct block{free_block->StartPage, pages, true, A_READ_WRITE};
  m_lMp.insert(free_block, block);
  free_block->StartPage += pages;
  free_block->CntPage -= pages;
  if (free_block->CntPage == 0) m_lMp.erase(free_block);
  const UINT32 address = AddressOf(block);
  TheSmartMemory.ChangeProtection(address, pages * m_PageSize, A_READ_WRITE);
  return U32_TO_PTR(void*, address);
}

void CMemoryPool::Free(void* address) {
  PoolLock lock(m_pCS.GetPtr());
  const auto it = BlockAt(PTR_TO_U32(address));
  if (it == m_lMp.end() || !it->Used) {
    lock.Unlock();
    ASSERT(FALSE);
    return;
  }
  it->Access = A_NO_ACCESS;
  TheSmartMemory.ChangeProtection(AddressOf(*it), it->CntPage * m_PageSize, A_NO_ACCESS);
  it->Used = false;
  // Never two unused blocks side by side: the freed one takes in its successor, then its
  // predecessor takes it in.
  if (const auto next = std::next(it); next != m_lMp.end() && !next->Used) {
    it->CntPage += next->CntPage;
    m_lMp.erase(next);
  }
  if (it != m_lMp.begin()) {
    if (const auto prev = std::prev(it); !prev->Used) {
      prev->CntPage += it->CntPage;
      m_lMp.erase(it);
    }
  }
}

void CMemoryPool::Protect(void* address, AccessType access) {
  ASSERT(m_PageSize == kPage);
  if (m_PageSize != kPage) return;
  PoolLock lock(m_pCS.GetPtr());
  const auto it = BlockAt(PTR_TO_U32(address));
  if (it == m_lMp.end()) return;
  it->Access = access;
  TheSmartMemory.ChangeProtection(AddressOf(*it), it->CntPage * m_PageSize, access);
}

INT32 CMemoryPool::GetBlockSize(void* address) {
  PoolLock lock(m_pCS.GetPtr());
  const auto it = BlockAt(PTR_TO_U32(address));
  if (it == m_lMp.end() || !it->Used) return -1;
  return static_cast<INT32>(it->CntPage * m_PageSize);
}

AccessType CMemoryPool::GetAccessType(UINT32 address) {
  if (m_PageSize == 0 || address < m_StartAddr) return A_NO_ACCESS;
  const UINT32 page = (address - m_StartAddr) / m_PageSize;
  PoolLock lock(m_pCS.GetPtr());
  for (const MemStruct& block : m_lMp) {
    if (page >= block.StartPage && page - block.StartPage < block.CntPage) return block.Access;
  }
  return A_NO_ACCESS;
}

void CMemoryPool::PrintBlock(bool toUart) {
  if (!DBG_ON(KSERIAL)) return;
  auto print = [toUart](const char* fmt, auto... args) {
    if (toUart) sprint(fmt, args...);
    else dprint(fmt, args...);
  };
  PoolLock lock(m_pCS.GetPtr());
  print("PageSize:%d  CntPage:%d StartAddr:0x%X  \r\n", m_PageSize, m_CntPage, m_StartAddr);
  UINT32 free_pages = 0;
  int n = 0;
  for (const MemStruct& block : m_lMp) {
    print("%d] StartPage Num: %d\r\n", n++, block.StartPage);
    print("      CntPage Num: %d\r\n", block.CntPage);
    print("%s", block.Used ? "      Used: true\r\n" : "      Used: false\r\n");
    if (const char* line = AccessLine(block.Access)) print("%s", line);
    if (!block.Used) free_pages += block.CntPage;
  }
  print("Free Memory:  %d byte\r\n", free_pages * m_PageSize);
}

// ---- The system's pool ----

void CreateVirtualMemoryPool(UINT32 start, UINT32 size) {
  SupervisorCall supervisor;
  VirtualMemoryPool.Create(start, size, kPage);
}

void* VirtualAlloc(UINT32 size) {
  SupervisorCall supervisor;
  void* block = VirtualMemoryPool.Alloc(size);
  ASSERT(block != nullptr);
  return block;
}

void VirtualFree(void* address) {
  SupervisorCall supervisor;
  VirtualMemoryPool.Free(address);
}

void VirtualProtect(void* address, AccessType access) {
  SupervisorCall supervisor;
  VirtualMemoryPool.Protect(address, access);
}

// Locking and unlocking take the whole used block that starts at the address.
void VirtualLock(void* address) { OnWholeBlock(address, &CVirtualMemory::Lock); }
void VirtualUnlock(void* address) { OnWholeBlock(address, &CVirtualMemory::Unlock); }

UINT32 VAToPA(UINT32 virtualAddress) {
  CVirtualMemory* window = TheVirtualMemoryManager.First();
  if (window == nullptr) return 0;
  return window->VAToPA(virtualAddress) + (virtualAddress & (kPage - 1));
}

void PrintVirtualMemory() { VirtualMemoryPool.PrintBlock(true); }
void PrintVirtualMemoryForPanicMode() { VirtualMemoryPool.PrintBlock(false); }
