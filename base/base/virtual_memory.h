// The paged memory window: a range of flash that appears as ordinary memory at a fixed virtual
// address. RAM frames are mapped in when a task first touches a page, the oldest page is thrown
// out (and written back when it is writable) when the frames run out, and pages that must
// never be absent, such as task stacks and control blocks, can be locked in.
//
// CVirtualMemory is one window; CVirtualMemoryManager holds the windows and routes memory
// faults to them. The system makes one window at start-up (SetVirtualMemory).

#pragma once

#include <deque>
#include <list>

#include "base/page_store.h"
#include "base/smart_memory.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

class CVirtualMemory {
 public:
  CVirtualMemory() = default;
  virtual ~CVirtualMemory();
  CVirtualMemory(const CVirtualMemory&) = delete;
  CVirtualMemory& operator=(const CVirtualMemory&) = delete;

  // Every value a multiple of 1 MB. The store holds the window's pages while they are out of
  // RAM; the system's window keeps them in the embedded flash.
  void Create(UINT32 virtualAddr, UINT32 ramBase, UINT32 ramSize, UINT32 nandBase, UINT32 size,
              MPageStore* store);
  void Destroy();

  // Maps the page of a faulting address. FALSE when it could not be done: no frame could be
  // freed, or the store failed to give the page or to take back the one it would replace.
  virtual BOOL OnFault(UINT32 address);
  virtual UINT32 GetVirtualBase() { return m_VirtualAddr; }
  virtual UINT32 GetVirtualSize() { return m_VirtualSize; }

  INT32 Load(UINT32 page);
  INT32 Save(UINT32 page);

  void PushTable(UINT32 page);
  UINT32 PopTable();
  UINT32 GetAddressToReplace();

  void Lock(UINT32 address, UINT32 size);
  void LockPage(UINT32 page);
  void Unlock(UINT32 address, UINT32 size);
  void UnlockPage(UINT32 page);

  UINT32 VAToPA(UINT32 address);
  UINT32* GetPagePtr(UINT32 address) { return CSmartMemory::GetPagePtr(address); }
  UINT32 GetPage(UINT32 address) { return *GetPagePtr(address); }

  bool Contains(UINT32 address) const {
    return m_bCreate && address - m_VirtualAddr < m_VirtualSize;
  }

  bool m_bCreate = false;
  UINT32 m_VirtualAddr = 0;
  UINT32 m_RamBase = 0;
  UINT32 m_RamSize = 0;
  UINT32 m_NandBase = 0;
  UINT32 m_NandSize = 0;
  UINT32 m_VirtualSize = 0;
  std::deque<UINT32> m_qRes;   // free frames, as the level-2 entries that map them
  std::deque<UINT32> m_qUsed;  // pages loaded, oldest first
  std::list<UINT32> m_lLockAddr;
  NU_SEMAPHORE m_FlowControl{};
  MPageStore* m_pStore = nullptr;

 private:
  bool IsLocked(UINT32 page) const;
  bool IsQueued(UINT32 page) const;
  void Obtain();
  void Release();
};

class CVirtualMemoryManager {
 public:
  CVirtualMemoryManager() = default;
  CVirtualMemoryManager(const CVirtualMemoryManager&) = delete;
  CVirtualMemoryManager& operator=(const CVirtualMemoryManager&) = delete;

  void Add(CVirtualMemory* window);
  BOOL OnFault(UINT32 address);
  BOOL IsPageFault(UINT32 address);
  CVirtualMemory* First() { return m_lVm.empty() ? nullptr : m_lVm.front(); }

  std::list<CVirtualMemory*> m_lVm;
};

extern CVirtualMemoryManager TheVirtualMemoryManager;

// Start-up: the system's window, its pages kept in the given store (the start-up names the
// embedded flash's, tests a store of their own), registered with the manager and the kernel's
// abort return.
void SetVirtualMemory(MPageStore* store);

// The memory-fault handler the kernel's abort return calls in the faulting task. When it
// returns, the faulting access is made again.
VOID CheckPageFault(UNSIGNED address);
