// The paged memory window.
//
// A page is absent (its level-2 entry zero), mapped and waiting in m_qUsed for its turn to go,
// or mapped and locked. A frame is either free in m_qRes or mapped at exactly one page. Pages
// go first in, first out among those that are not locked.
//
// A page-in runs in the task that touched the page, non-preemptible while it maps and loads,
// with interrupts masked only around each change of the tables and its TLB invalidation. It
// claims the store's medium before "VML" (see page_store.h), so that a task that holds the
// medium and faults itself never waits for "VML" behind a task that waits for the medium.
//
// Pages move between the store and their frame at the frame's own address: the page itself may
// be read-only to the faulting code, and nothing else may touch a frame while "VML" is held.

#include "base/virtual_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DBGUTL/debug.h"
#include "base/SysUtil/ARM4Parser.h"
#include "base/init_order.h"
#include "base/memory_map.h"
#include "base/memory_pool.h"
#include "base/panic.h"
#include "platform/arm926/mmu.h"

namespace {

constexpr UINT32 kPage = 4096;
constexpr UINT32 kMegabyte = 0x100000;
constexpr UINT32 kApBits = 0xFF0;
constexpr UINT32 kCoarse = 1;

// The only fault a window resolves: a translation fault of a page (its entry is zero).
constexpr UINT32 kTranslationPage = 7;
// While no panic can be had, a fault nobody resolves is tried again after this long.
constexpr UNSIGNED kRetryTicks = 1000;
constexpr UNSIGNED kReloadTicks = 10;


UINT32 L1Entry(UINT32 address) { return *U32_TO_PTR(UINT32*, KTT_Level_1 + (address >> 20) * 4); }

// One change of the tables and the invalidation that makes it seen, with no interrupt between
// them: an interrupt routine must never see the entry half-made.
template <typename Change>
void ChangeTables(Change change) {
  const INT level = NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
  change();
  CSmartMemory::FlushTLB();
  NU_Control_Interrupts(level);
}

// The disassembly of the code around the faulting instruction, as the report prints it.
void PrintDisassembly() {
  static const char kRule[] = "============================================\r\n";
  sprint("[MMU] Disassembly \r\n");
  sprint("%s", kRule);
  sprint("ADDR     :      ML         ASM\r\n");
  sprint("%s", kRule);
  // The abort's return address: the faulting instruction. Code the system cannot read (none
  // is known) prints no lines.
  const UINT32 pc = arm926::mmu_abort_return_address();
  if (pc == 0) return;
  CARM4Parser parser;
  for (UINT32 i = 0; i < 8; ++i) {
    const UINT32 at = pc - 16 + i * 4;
    UINT32 word;
    std::memcpy(&word, U32_TO_PTR(const void*, at), sizeof word);
    sprint("%.8X : %.8X   %s%s\r\n", at, word, parser.Parse(word, at + 8).c_str(),
           at == pc ? " <== Exception" : "");
  }
}

void ReportFault(UINT32 address) {
  if (DBG_ON(KERROR)) {
    char task[20] = "";
    if (NU_TASK* t = NU_Current_Task_Pointer()) std::snprintf(task, sizeof task, "%s", t->tc_name);
    sprint("[MMU] Exception :: Address:0X%X\r\n", address);
    sprint("[MMU] Exception :: Sources: %s\r\n", CPanic::GetAbortName());
    sprint("[MMU] Exception :: Task: %s\r\n", task);
  }
  if (DBG_ON(KSERIAL)) PrintDisassembly();
}

}  // namespace

CVirtualMemoryManager TheVirtualMemoryManager INIT_ORDER(INIT_PRIO_VIRTUAL_MEMORY);

// ---- CVirtualMemory: life cycle ----

CVirtualMemory::~CVirtualMemory() {
  if (m_bCreate) Destroy();
  m_qRes.clear();
  m_qUsed.clear();
  m_lLockAddr.clear();
}

void CVirtualMemory::Create(UINT32 virtualAddr, UINT32 ramBase, UINT32 ramSize, UINT32 nandBase,
                            UINT32 size, MPageStore* store) {
  m_VirtualAddr = virtualAddr;
  m_RamBase = ramBase;
  m_RamSize = ramSize;
  m_NandBase = nandBase;
  m_NandSize = size;
  m_VirtualSize = size;
  m_pStore = store;
  ASSERT(virtualAddr % kMegabyte == 0);
  ASSERT(ramBase % kMegabyte == 0);
  ASSERT(ramSize % kMegabyte == 0);
  ASSERT(size % kMegabyte == 0);

  TheSmartMemory.Protect(virtualAddr, size, kRegionCached);
  TheSmartMemory.Protect(ramBase, ramSize, kRegionCached);
  // Every page of the window starts absent, so that its first touch faults.
  for (UINT64 s = virtualAddr; s < UINT64{virtualAddr} + size; s += kMegabyte) {
    const UINT32 l1 = L1Entry(static_cast<UINT32>(s));
    if ((l1 & 3) == kCoarse) std::memset(U32_TO_PTR(void*, l1 & ~0x3FFu), 0, 256 * 4);
  }
  // The frames are the pages of the frame RAM, as their own entries map them.
  m_qRes.clear();
  m_qUsed.clear();
  m_lLockAddr.clear();
  for (UINT64 f = ramBase; f < UINT64{ramBase} + ramSize; f += kPage) {
    if ((L1Entry(static_cast<UINT32>(f)) & 3) != kCoarse) continue;
    const UINT32 entry = GetPage(static_cast<UINT32>(f));
    if (entry != 0) m_qRes.push_back(entry);
  }
  CSmartMemory::FlushTLB();

  std::memset(&m_FlowControl, 0, sizeof m_FlowControl);
  const STATUS status =
      NU_Create_Semaphore(&m_FlowControl, const_cast<CHAR*>("VML"), 1, NU_FIFO);
  ASSERT(status == NU_SUCCESS);
  m_bCreate = true;
}

void CVirtualMemory::Destroy() { m_bCreate = false; }

void CVirtualMemory::Obtain() {
  const STATUS status = NU_Obtain_Semaphore(&m_FlowControl, NU_SUSPEND);
  ASSERT(status == NU_SUCCESS);
}

void CVirtualMemory::Release() {
  const STATUS status = NU_Release_Semaphore(&m_FlowControl);
  ASSERT(status == NU_SUCCESS);
}

// ---- Page-in ----

BOOL CVirtualMemory::OnFault(UINT32 address) {
  const bool medium = m_pStore->BeginPaging();
  Obtain();
  const AccessType access = VirtualMemoryPool.GetAccessType(address);
  const bool user = !NU_IS_SUPERVISOR_MODE();
  if (user) NU_SUPERVISOR_MODE();
  const OPTION preemption = NU_Change_Preemption(NU_NO_PREEMPT);

  const UINT32 page = address & ~(kPage - 1);
  UINT32* entry = GetPagePtr(page);
  BOOL mapped = FALSE;
  if (!m_qRes.empty()) {
    ChangeTables([&] { *entry = (m_qRes.front() & ~kApBits) | access; });
    m_qRes.pop_front();
    mapped = TRUE;
  } else if (const UINT32 victim = GetAddressToReplace(); victim != 0) {
    const INT32 saved = Save(victim);
    if (saved == 0) {
      UINT32* old = GetPagePtr(victim);
      ChangeTables([&] {
        *entry = (*old & ~kApBits) | access;
        *old = 0;
      });
      mapped = TRUE;
    } else {
      // The page's only good copy is its frame: it stays, first in line again, and the fault
      // goes unresolved rather than lose what was written to it.
      m_qUsed.push_front(victim);
      DBG_LINE(KERROR, "[VM] Page out fail : 0x%X (%d)", victim, saved);
    }
  }

  if (mapped) {
    const INT32 loaded = Load(page);
    if (loaded == 0) {
      PushTable(page);
    } else {
      // What the frame holds is not the page: it must never be seen through the window.
      const UINT32 frame = *entry;
      ChangeTables([&] { *entry = 0; });
      m_qRes.push_front(frame);
      mapped = FALSE;
      DBG_LINE(KERROR, "[VM] Page in fail : 0x%X (%d)", page, loaded);
    }
  }

  NU_Change_Preemption(preemption);
  if (user) NU_USER_MODE();
  Release();
  m_pStore->EndPaging(medium);
  return mapped;
}

INT32 CVirtualMemory::Load(UINT32 page) {
  if (DBG_ON(KVIRTUAL_MEMORY)) sprint("[VM] Page in : 0x%X", page);
  const UINT32 flash = m_NandBase + (page - m_VirtualAddr);
  INT32 loaded = m_pStore->ReadPage(flash, U32_TO_PTR(void*, VAToPA(page)), kPage);
  if (loaded != 0) {
    // The flash shares its bus with the memory card: a read that meets the card's transfer
    // (or its removal) half-way fails once and succeeds when the card task has finished.
    NU_Sleep(kReloadTicks);
    loaded = m_pStore->ReadPage(flash, U32_TO_PTR(void*, VAToPA(page)), kPage);
  }
  return loaded;
}

// Only a writable block's pages can differ from the store; the rest are never written back.
INT32 CVirtualMemory::Save(UINT32 page) {
  if (VirtualMemoryPool.GetAccessType(page) != A_READ_WRITE) {
    if (DBG_ON(KVIRTUAL_MEMORY)) sprint("[VM] access!=A_READ_WRITE");
    return 0;
  }
  if (DBG_ON(KVIRTUAL_MEMORY)) sprint("[VM] Page out : 0x%X", page);
  return m_pStore->WritePage(m_NandBase + (page - m_VirtualAddr),
                             U32_TO_PTR(const void*, VAToPA(page)), kPage);
}

// ---- Replacement order ----

bool CVirtualMemory::IsLocked(UINT32 page) const {
  return std::find(m_lLockAddr.begin(), m_lLockAddr.end(), page) != m_lLockAddr.end();
}

bool CVirtualMemory::IsQueued(UINT32 page) const {
  return std::find(m_qUsed.begin(), m_qUsed.end(), page) != m_qUsed.end();
}

void CVirtualMemory::PushTable(UINT32 page) {
  if (!IsLocked(page)) m_qUsed.push_back(page);
}

UINT32 CVirtualMemory::PopTable() {
  ASSERT(!m_qUsed.empty());
  if (m_qUsed.empty()) return 0;
  const UINT32 page = m_qUsed.front();
  m_qUsed.pop_front();
  return page;
}

// Locked pages met on the way leave the queue; they come back when they are unlocked.
UINT32 CVirtualMemory::GetAddressToReplace() {
  for (;;) {
    const UINT32 page = PopTable();
    if (page == 0 || !IsLocked(page)) return page;
  }
}

// ---- Locking ----

void CVirtualMemory::Lock(UINT32 address, UINT32 size) {
  ASSERT(address % kPage == 0);
  ASSERT(size % kPage == 0);
  Obtain();
  for (UINT64 p = address & ~(kPage - 1); p < UINT64{address} + size; p += kPage) {
    LockPage(static_cast<UINT32>(p));
  }
  Release();
}

// Called with "VML" held. The page is marked before it is touched: from then on nothing can
// throw it out, so it is in RAM once this returns. The touch may fault, and the page-in needs
// "VML".
void CVirtualMemory::LockPage(UINT32 page) {
  if (!IsLocked(page)) m_lLockAddr.push_back(page);
  Release();
  (void)*U32_TO_PTR(const volatile UINT32*, page);
  Obtain();
}

void CVirtualMemory::Unlock(UINT32 address, UINT32 size) {
  ASSERT(address % kPage == 0);
  ASSERT(size % kPage == 0);
  for (UINT64 p = address & ~(kPage - 1); p < UINT64{address} + size; p += kPage) {
    UnlockPage(static_cast<UINT32>(p));
  }
}

// A locked page that was passed over while it was locked is no longer queued but still holds
// its frame: it joins the queue again, or that frame would be lost to the window for good.
void CVirtualMemory::UnlockPage(UINT32 page) {
  Obtain();
  const auto it = std::find(m_lLockAddr.begin(), m_lLockAddr.end(), page);
  if (it != m_lLockAddr.end()) m_lLockAddr.erase(it);
  if (!IsLocked(page) && GetPage(page) != 0 && !IsQueued(page)) m_qUsed.push_back(page);
  Release();
}

UINT32 CVirtualMemory::VAToPA(UINT32 address) { return GetPage(address) & 0xFFFFF000u; }

// ---- The manager ----

void CVirtualMemoryManager::Add(CVirtualMemory* window) { m_lVm.push_back(window); }

BOOL CVirtualMemoryManager::OnFault(UINT32 address) {
  for (CVirtualMemory* window : m_lVm) {
    if (!window->Contains(address)) continue;
    if (ThePanic.m_MmuFaultNum != kTranslationPage) return FALSE;
    return window->OnFault(address);
  }
  return FALSE;
}

BOOL CVirtualMemoryManager::IsPageFault(UINT32 address) {
  for (CVirtualMemory* window : m_lVm) {
    if (window->Contains(address)) return TRUE;
  }
  return FALSE;
}

// ---- Start-up and the fault handler ----

void SetVirtualMemory(MPageStore* store) {
  auto* window = new CVirtualMemory();
  window->Create(kPagedWindow, kPagedFrames, kPagedFramesSize, kPagedWindowFlash, kPagedWindowSize,
                 store);
  TheVirtualMemoryManager.Add(window);
  NU_Set_Fault_Return_Hook(&CheckPageFault);
}

VOID CheckPageFault(UNSIGNED address) {
  if (TheVirtualMemoryManager.OnFault(address)) return;
  if (!IsPanicMode()) {
    // No panic to be had: the task waits, and its access is tried again.
    NU_Sleep(kRetryTicks);
    return;
  }
  ReportFault(address);
  ThePanic.SaveReg(R_MMU_FAULT);
  ThePanic.SetAssertInfo(__FILE__, __LINE__);
  ThePanic.Run(R_MMU_FAULT, S_UNKNOWN, 0, 0);
}
