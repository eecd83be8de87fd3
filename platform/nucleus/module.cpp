// The module extension: memory regions and the translation tables they build, the module's
// exception handler and the abort entries that call it, supervisor and user mode; and the
// kernel's fatal-error stop.
//
// Regions map flat (virtual = physical) through coarse level-2 tables of 4 KB small pages, so
// that code which edits single page entries (the paged window, the pools) finds them. The
// tables live in SDRAM at KTT_LEVEL_1; the MMU model reads them at each TLB or cache
// maintenance, which the kernel announces after every change.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/arm926/cpu.h"
#include "platform/port/sdram.h"
#include "platform/nucleus/kernel.h"
#include "platform/port/addr.h"

INT ERD_Error_Code = 0;

// The application may define its own; the kernel's does nothing.
__attribute__((weak)) VOID SM_HOOK_UserMode(NU_TASK*) {}

namespace nucleus::detail {

namespace {

constexpr uint32_t kPage = 4096;
constexpr uint32_t kSection = 1u << 20;
constexpr uint32_t kL2TableBytes = 1024;
constexpr uint32_t kL1Coarse = 0x11;        // type 1, bit 4 set as the ARMv5 format asks
constexpr uint32_t kL2SmallPage = 0x2;
constexpr uint32_t kApReadWrite = 0xFF0;    // AP = 3 in all four sub-pages
constexpr uint32_t kApUserReadOnly = 0xAA0;  // AP = 2: privileged read/write, user read
constexpr uint32_t kC = 1u << 3;
constexpr uint32_t kB = 1u << 2;

uint32_t* table_word(uint32_t addr) { return U32_TO_PTR(uint32_t*, addr); }

NU_MODULE* system_module() {
  NU_MODULE& m = kernel().module;
  if (m.md_id != MD_MODULE_ID) {
    std::memset(&m, 0, sizeof m);
    std::memcpy(m.md_name, "SYSTEM", 6);
    m.md_id = MD_MODULE_ID;
  }
  return &m;
}

bool tables_ready() {
  Kernel& k = kernel();
  if (k.next_l2_table) return true;
  if (!dm340::sdram_mapped() || !dm340::sdram_contains(KTT_LEVEL_1, KTT_AREA_SIZE)) return false;
  std::memset(table_word(KTT_LEVEL_1), 0, KTT_LEVEL_2 - KTT_LEVEL_1);
  k.next_l2_table = KTT_LEVEL_2;
  arm926::cp15_write(arm926::Cp15Reg::kTranslationTableBase, KTT_LEVEL_1);
  arm926::cp15_write(arm926::Cp15Reg::kDomainAccess, 0x55555555);  // every domain: client
  arm926::cp15_write(arm926::Cp15Reg::kControl,
                     arm926::cp15_read(arm926::Cp15Reg::kControl) | arm926::kControlMmu);
  return true;
}

uint32_t page_bits(UNSIGNED options) {
  uint32_t bits = kL2SmallPage;
  if (options & NU_MEM_WRITE)
    bits |= kApReadWrite;
  else if (options & (NU_MEM_READ | NU_MEM_EXEC))
    bits |= kApUserReadOnly;
  if (!(options & NU_MEM_NO_DCACHE)) bits |= (options & NU_MEM_WRITETHROUGH) ? kC : kC | kB;
  return bits;
}

// The level-2 entry of a page, making the section coarse first when it is not.
uint32_t* page_entry(uint32_t addr, bool create) {
  Kernel& k = kernel();
  uint32_t* l1 = table_word(KTT_LEVEL_1) + (addr >> 20);
  if ((*l1 & 3) != 1) {
    if (!create) return nullptr;
    if (k.next_l2_table + kL2TableBytes > KTT_LEVEL_1 + KTT_AREA_SIZE) return nullptr;
    const uint32_t table = k.next_l2_table;
    k.next_l2_table += kL2TableBytes;
    std::memset(table_word(table), 0, kL2TableBytes);
    *l1 = table | kL1Coarse;
  }
  return table_word(*l1 & ~0x3FFu) + ((addr >> 12) & 0xFF);
}

bool fill_pages(const NU_MEMORY_REGION* r, bool mapped) {
  const uint32_t bits = page_bits(r->mr_options);
  const uint64_t end = uint64_t{r->mr_start_address} + r->mr_size;
  for (uint64_t a = r->mr_start_address; a < end; a += kPage) {
    uint32_t* e = page_entry(static_cast<uint32_t>(a), mapped);
    if (!e) return false;
    *e = mapped ? (static_cast<uint32_t>(a) | bits) : 0;
  }
  arm926::cp15_maintain(arm926::CacheOp::kInvalidateTlbs);
  return true;
}

NU_MEMORY_REGION* region_of(NU_MEMORY_REGION* r) {
  return is_live(r) && r->mr_id == MR_REGION_ID ? r : nullptr;
}

// An abort named to the module's handler, then resolved (or not) by the fault-return hook in
// the faulting context's own mode, after which the access is retried.
void deliver_abort(uint32_t address, UNSIGNED exception) {
  Kernel& k = kernel();
  NU_MODULE* m = system_module();
  const uint32_t abort_status = arm926::cpsr();
  const uint32_t faulting_status = arm926::spsr(arm926::kAbort);
  if (m->md_exception_handler) m->md_exception_handler(m, exception);
  if (!k.fault_hook)
    fatal("unresolved abort at 0x%08X (fault status %u) and no fault-return hook", address,
          exception);
  arm926::set_cpsr(faulting_status);
  k.fault_hook(address);
  arm926::set_cpsr(abort_status);
}

}  // namespace

void copy_name(CHAR (&dst)[NU_MAX_NAME], const CHAR* src) {
  unsigned i = 0;
  for (; src && i < NU_MAX_NAME && src[i]; ++i) dst[i] = src[i];
  for (; i < NU_MAX_NAME; ++i) dst[i] = 0;
}

void reset_module() {
  Kernel& k = kernel();
  k.module = NU_MODULE{};
  k.next_l2_table = 0;
  k.fault_hook = nullptr;
}

void forget_all_objects() {
  Kernel& k = kernel();
  for (NU_TASK* cb : k.tasks) forget_task(cb);
  for (NU_HISR* cb : k.hisrs) forget_hisr(cb);
  for (NU_QUEUE* cb : k.queues) forget_queue(cb);
  for (NU_SEMAPHORE* cb : k.semaphores) forget_semaphore(cb);
  for (NU_EVENT_GROUP* cb : k.event_groups) forget_event_group(cb);
  for (NU_TIMER* cb : k.timers) forget_timer(cb);
  for (NU_MEMORY_POOL* cb : k.memory_pools) forget_memory_pool(cb);
  for (NU_PARTITION_POOL* cb : k.partition_pools) forget_partition_pool(cb);
  k.tasks.clear();
  k.hisrs.clear();
  k.queues.clear();
  k.semaphores.clear();
  k.event_groups.clear();
  k.timers.clear();
  k.memory_pools.clear();
  k.partition_pools.clear();
  k.regions.clear();
  k.live.clear();
}

}  // namespace nucleus::detail

using namespace nucleus::detail;

// ---- Regions ----

NU_MODULE* NU_Current_Module(VOID) { return system_module(); }

STATUS NU_Create_Memory_Region(NU_MEMORY_REGION* region, CHAR* name, VOID* start_address,
                               UNSIGNED size, UNSIGNED options) {
  const KernelCall call;
  if (!region || is_live(region)) return NU_INVALID_REGION;
  const uintptr_t start = reinterpret_cast<uintptr_t>(start_address);
  if (size == 0 || start % kPage || size % kPage || start + size > 0x100000000ull)
    return NU_INVALID_REGION;
  CHAR copied[NU_MAX_NAME];
  copy_name(copied, name);
  Kernel& k = kernel();
  std::memset(region, 0, sizeof *region);
  std::memcpy(region->mr_name, copied, sizeof copied);
  region->mr_start_address = static_cast<UNSIGNED>(start);
  region->mr_size = size;
  region->mr_options = options;
  region->mr_id = MR_REGION_ID;
  k.live.insert(region);
  k.regions.push_back(region);
  return NU_SUCCESS;
}

STATUS NU_Delete_Memory_Region(NU_MEMORY_REGION* region) {
  const KernelCall call;
  if (!region_of(region)) return NU_INVALID_REGION;
  if (region->mr_module) return NU_INVALID_DELETE;
  forget(kernel().regions, region);
  region->mr_id = 0;
  return NU_SUCCESS;
}

STATUS NU_Attach_Memory_Region(NU_MODULE* module, NU_MEMORY_REGION* region) {
  const KernelCall call;
  if (module != system_module()) return NU_INVALID_OPERATION;
  if (!region_of(region)) return NU_INVALID_REGION;
  if (region->mr_module) return NU_INVALID_OPERATION;
  if (!tables_ready() || !fill_pages(region, true)) return NU_NO_MEMORY;
  region->mr_module = PTR_TO_U32(module);
  ++module->md_regions;
  return NU_SUCCESS;
}

STATUS NU_Detach_Memory_Region(NU_MODULE* module, NU_MEMORY_REGION* region) {
  const KernelCall call;
  if (module != system_module()) return NU_INVALID_OPERATION;
  if (!region_of(region)) return NU_INVALID_REGION;
  if (region->mr_module != PTR_TO_U32(module)) return NU_INVALID_OPERATION;
  fill_pages(region, false);
  region->mr_module = 0;
  --module->md_regions;
  return NU_SUCCESS;
}

STATUS NU_Memory_Region_Information(NU_MEMORY_REGION* region, CHAR* name,
                                    VOID** start_address, UNSIGNED* size, UNSIGNED* options) {
  const KernelCall call;
  if (!region_of(region)) return NU_INVALID_REGION;
  if (name) std::memcpy(name, region->mr_name, NU_MAX_NAME);
  if (start_address) *start_address = U32_TO_PTR(VOID*, region->mr_start_address);
  if (size) *size = region->mr_size;
  if (options) *options = region->mr_options;
  return NU_SUCCESS;
}

// ---- Exceptions ----

STATUS NU_Register_Exception_Handler(NU_MODULE* module, NU_EXCEPTION_HANDLER handler,
                                     NU_EXCEPTION_HANDLER* old_handler) {
  const KernelCall call;
  if (module != system_module()) return NU_INVALID_OPERATION;
  if (old_handler) *old_handler = module->md_exception_handler;
  module->md_exception_handler = handler;
  return NU_SUCCESS;
}

NU_FAULT_RETURN_HOOK NU_Set_Fault_Return_Hook(NU_FAULT_RETURN_HOOK hook) {
  Kernel& k = kernel();
  NU_FAULT_RETURN_HOOK old = k.fault_hook;
  k.fault_hook = hook;
  return old;
}

VOID TCT_Data_Abort(VOID) {
  const uint32_t status = arm926::cp15_read(arm926::Cp15Reg::kDataFaultStatus) & 0xF;
  deliver_abort(arm926::cp15_read(arm926::Cp15Reg::kFaultAddress), status);
}

VOID TCT_Prefetch_Abort(VOID) {
  const uint32_t status = arm926::cp15_read(arm926::Cp15Reg::kInstructionFaultStatus) & 0xF;
  deliver_abort(arm926::cp15_read(arm926::Cp15Reg::kFaultAddress), status + 16);
}

VOID TCT_Software_Interrupt(VOID) {
  // Kernel services are plain calls here; no code executes a software interrupt.
  fatal("software interrupt taken; nothing on this host issues one");
}

// ---- Supervisor and user mode ----

VOID SUC_Supervisor_Mode(VOID) {
  enter_kernel();
  Task* t = calling_task();
  if (!t) return;
  ++writable(t->cb)->tc_su_mode;
  arm926::set_mode(arm926::kSupervisor);
}

VOID SUC_User_Mode(VOID) {
  enter_kernel();
  Task* t = calling_task();
  if (!t || t->cb->tc_su_mode == 0) return;
  if (--writable(t->cb)->tc_su_mode == 0) {
    SM_HOOK_UserMode(t->cb);
    arm926::set_mode(arm926::kUser);
  }
}

BOOLEAN SUC_Is_Supervisor_Mode(VOID) { return arm926::privileged() ? NU_TRUE : NU_FALSE; }

// ---- Fatal errors ----

NU_SYSTEM_ERROR_HOOK NU_Set_System_Error_Hook(NU_SYSTEM_ERROR_HOOK hook) {
  Kernel& k = kernel();
  NU_SYSTEM_ERROR_HOOK old = k.error_hook;
  k.error_hook = hook;
  return old;
}

VOID ERC_System_Error(INT error_code) {
  if (calling_task()) SUC_Supervisor_Mode();
  ERD_Error_Code = error_code;
  if (NU_SYSTEM_ERROR_HOOK hook = kernel().error_hook) {
    hook(error_code);
    return;
  }
  std::fprintf(stderr, "nucleus: system error %d and no system-error hook\n", error_code);
  std::abort();
}
