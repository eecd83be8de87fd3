// The ARM926 core model: status word, exception entry through the vectors in internal RAM,
// interrupt inputs, CP15 and the register save.

#include "platform/arm926/cpu.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/arm926/iram.h"
#include "platform/port/addr.h"

namespace arm926 {

namespace {

// The main ID of an ARM926EJ-S, revision 5.
constexpr uint32_t kMainIdValue = 0x41069265;

struct Listener {
  CpuListener fn;
  void* context;
  int handle;
};

struct Core {
  uint32_t cpsr = kSupervisor | kInterruptMasks;
  uint32_t spsr_fiq = 0, spsr_irq = 0, spsr_svc = 0, spsr_abt = 0, spsr_und = 0;
  uint32_t sp_fiq = 0, sp_irq = 0, sp_svc = 0, sp_abt = 0, sp_und = 0, sp_sys = 0;
  unsigned depth = 0;
  bool irq = false;
  bool fiq = false;
  std::array<uint32_t, static_cast<size_t>(Cp15Reg::kCount)> cp15{};
};

Core g_core;
AttentionHook g_attention = nullptr;
WaitHook g_wait = nullptr;
std::vector<Listener> g_listeners;
int g_next_handle = 1;

void notify(const CpuEvent& e) {
  for (const Listener& l : g_listeners) l.fn(e, l.context);
}

void attention() {
  if (g_attention) g_attention();
}

uint32_t* spsr_slot(Mode m) {
  switch (m) {
    case kFiq: return &g_core.spsr_fiq;
    case kIrq: return &g_core.spsr_irq;
    case kSupervisor: return &g_core.spsr_svc;
    case kAbort: return &g_core.spsr_abt;
    case kUndefined: return &g_core.spsr_und;
    default: return nullptr;  // user and system mode have no saved status
  }
}

uint32_t* sp_slot(Mode m) {
  switch (m) {
    case kFiq: return &g_core.sp_fiq;
    case kIrq: return &g_core.sp_irq;
    case kSupervisor: return &g_core.sp_svc;
    case kAbort: return &g_core.sp_abt;
    case kUndefined: return &g_core.sp_und;
    default: return &g_core.sp_sys;  // user and system share r13
  }
}

Mode exception_mode(Exception k) {
  switch (k) {
    case kReset:
    case kSoftwareInterrupt: return kSupervisor;
    case kUndefinedInstruction: return kUndefined;
    case kPrefetchAbort:
    case kDataAbort: return kAbort;
    case kIrqException: return kIrq;
    case kFiqException: return kFiq;
    case kReserved: break;
  }
  return kSupervisor;
}

class CpuLines final : public InterruptLines {
 public:
  void set_irq(bool asserted) override {
    if (g_core.irq == asserted) return;
    g_core.irq = asserted;
    attention();
  }
  void set_fiq(bool asserted) override {
    if (g_core.fiq == asserted) return;
    g_core.fiq = asserted;
    attention();
  }
};
CpuLines g_lines;

}  // namespace

// ---- Program status word ----

uint32_t cpsr() { return g_core.cpsr; }

void set_cpsr(uint32_t value) {
  const uint32_t old = g_core.cpsr;
  g_core.cpsr = value;
  const bool was_privileged = (old & kModeMask) != kUser;
  const bool is_privileged = (value & kModeMask) != kUser;
  if (was_privileged != is_privileged)
    notify({CpuEvent::kPrivilegeChange, is_privileged ? 1u : 0u, value});
  if ((old ^ value) & kInterruptMasks) attention();
}

Mode mode() { return static_cast<Mode>(g_core.cpsr & kModeMask); }
void set_mode(Mode m) { set_cpsr((g_core.cpsr & ~kModeMask) | m); }
bool privileged() { return mode() != kUser; }

uint32_t interrupt_masks() { return g_core.cpsr & kInterruptMasks; }

uint32_t set_interrupt_masks(uint32_t bits) {
  const uint32_t old = g_core.cpsr & kInterruptMasks;
  set_cpsr((g_core.cpsr & ~kInterruptMasks) | (bits & kInterruptMasks));
  return old;
}

uint32_t spsr(Mode m) {
  const uint32_t* s = spsr_slot(m);
  return s ? *s : 0;
}

void set_banked_sp(Mode m, uint32_t sp) { *sp_slot(m) = sp; }
uint32_t banked_sp(Mode m) { return *sp_slot(m); }

unsigned exception_depth() { return g_core.depth; }

// ---- Exception vectors ----

void build_vector_table(uint32_t table[16], const VectorHandler (&handlers)[8]) {
  for (unsigned k = 0; k < 8; ++k) {
    table[k] = kLoadPcFromLiteral;
    table[8 + k] = handlers[k] ? PTR_TO_U32(reinterpret_cast<void*>(handlers[k])) : 0;
  }
}

void install_vector_table(const VectorHandler (&handlers)[8]) {
  uint32_t table[16];
  build_vector_table(table, handlers);
  std::memcpy(IRAM_PTR(0), table, sizeof table);
}

VectorHandler vector_handler(Exception k) {
  uint32_t literal;
  std::memcpy(&literal, IRAM_PTR(kVectorLiteralOffset + 4 * k), sizeof literal);
  return U32_TO_PTR(VectorHandler, literal);
}

void enter_exception(Exception k) {
  const VectorHandler handler = vector_handler(k);
  if (!handler) {
    std::fprintf(stderr, "arm926: exception %u taken with no routine in the vector table\n", k);
    std::abort();
  }
  const uint32_t old = g_core.cpsr;
  const Mode m = exception_mode(k);
  if (uint32_t* s = spsr_slot(m)) *s = old;
  // Every exception masks IRQ; reset and FIQ mask FIQ too. Thumb state is never modelled.
  uint32_t masks = kPsrI;
  if (k == kReset || k == kFiqException) masks |= kPsrF;
  const bool interrupt = k == kIrqException || k == kFiqException;
  if (interrupt) ++g_core.depth;
  set_cpsr((old & ~kModeMask) | m | masks);
  handler();
  set_cpsr(old);
  if (interrupt) --g_core.depth;
}

// ---- Interrupt inputs ----

InterruptLines& cpu_lines() { return g_lines; }
bool irq_asserted() { return g_core.irq; }
bool fiq_asserted() { return g_core.fiq; }

bool interrupt_pending() {
  return (g_core.fiq && !(g_core.cpsr & kPsrF)) || (g_core.irq && !(g_core.cpsr & kPsrI));
}

bool take_pending_interrupt() {
  if (g_core.fiq && !(g_core.cpsr & kPsrF)) {
    enter_exception(kFiqException);
    return true;
  }
  if (g_core.irq && !(g_core.cpsr & kPsrI)) {
    enter_exception(kIrqException);
    return true;
  }
  return false;
}

void set_attention_hook(AttentionHook hook) { g_attention = hook; }

namespace {
bool an_input_is_asserted(void*) { return g_core.irq || g_core.fiq; }
}  // namespace

void wait_for_interrupt() { wait_until(&an_input_is_asserted, nullptr); }

void wait_until(WakeCondition woken, void* context) {
  if (g_wait) g_wait(woken, context);
}

void set_wait_hook(WaitHook hook) { g_wait = hook; }

// ---- Aborts ----

void raise_data_abort(uint32_t fault_address, uint32_t status) {
  g_core.cp15[static_cast<size_t>(Cp15Reg::kDataFaultStatus)] = status;
  g_core.cp15[static_cast<size_t>(Cp15Reg::kFaultAddress)] = fault_address;
  enter_exception(kDataAbort);
}

void raise_prefetch_abort(uint32_t fault_address, uint32_t status) {
  // The ARM926 has no instruction fault address register; the address is the return address
  // of the abort, which the model keeps in FAR for the kernel's handler.
  g_core.cp15[static_cast<size_t>(Cp15Reg::kInstructionFaultStatus)] = status;
  g_core.cp15[static_cast<size_t>(Cp15Reg::kFaultAddress)] = fault_address;
  enter_exception(kPrefetchAbort);
}

// ---- CP15 ----

uint32_t cp15_read(Cp15Reg r) {
  if (r == Cp15Reg::kMainId) return kMainIdValue;
  return g_core.cp15[static_cast<size_t>(r)];
}

void cp15_write(Cp15Reg r, uint32_t value) {
  if (r == Cp15Reg::kMainId || r >= Cp15Reg::kCount) return;
  g_core.cp15[static_cast<size_t>(r)] = value;
  notify({CpuEvent::kRegisterWrite, static_cast<unsigned>(r), value});
}

void cp15_maintain(CacheOp op, uint32_t address) {
  notify({CpuEvent::kMaintenance, static_cast<unsigned>(op), address});
}

int cpu_subscribe(CpuListener listener, void* context) {
  const int handle = g_next_handle++;
  g_listeners.push_back({listener, context, handle});
  return handle;
}

void cpu_unsubscribe(int handle) {
  for (auto it = g_listeners.begin(); it != g_listeners.end(); ++it) {
    if (it->handle == handle) {
      g_listeners.erase(it);
      return;
    }
  }
}

// ---- Register save ----

namespace {
uint32_t low_or_zero(const void* p) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  return v <= 0xFFFFFFFFu ? static_cast<uint32_t>(v) : 0;
}
}  // namespace

__attribute__((noinline)) void save_registers(SavedRegisters* out) {
  std::memset(out, 0, sizeof *out);
  const uint32_t here_sp = low_or_zero(__builtin_frame_address(0));
  const uint32_t caller = low_or_zero(__builtin_return_address(0));
  out->r[13] = here_sp;
  out->r[14] = caller;
  out->r[15] = caller;
  out->cpsr = g_core.cpsr;
  out->fiq_r8_r14[5] = g_core.sp_fiq;
  out->spsr_fiq = g_core.spsr_fiq;
  out->irq_r13 = g_core.sp_irq;
  out->spsr_irq = g_core.spsr_irq;
  out->svc_r13 = g_core.sp_svc;
  out->spsr_svc = g_core.spsr_svc;
  out->und_r13 = g_core.sp_und;
  out->spsr_und = g_core.spsr_und;
  out->abt_r13 = g_core.sp_abt;
  out->spsr_abt = g_core.spsr_abt;
}

// ---- Life cycle ----

void cpu_reset() {
  const uint32_t old = g_core.cpsr;
  g_core = Core{};
  g_core.cp15[static_cast<size_t>(Cp15Reg::kControl)] = 0x00050078;  // the core's reset value
  if ((old & kModeMask) == kUser)
    notify({CpuEvent::kPrivilegeChange, 1u, g_core.cpsr});
  attention();
}

}  // namespace arm926
