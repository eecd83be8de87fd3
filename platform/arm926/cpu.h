// The ARM926EJ-S core as the firmware and the kernel see it on this host.
//
// The model keeps what code cannot compute for itself: the program status word (mode, I and F
// masks), the saved status of each exception mode, the banked stack pointers the board port
// loads, the CP15 register file, the two interrupt inputs and the exception vectors in internal
// RAM. Code runs natively; the model only changes state and calls into the vector table.
//
// Exceptions are entered the way the core does it: the mode and masks change, the saved status
// of the new mode takes the old status word, and the routine whose address is the literal word
// at IRAM offset 0x20 + 4 * k runs (the firmware copies its 64-byte table of eight "LDR pc,
// [pc, #0x18]" instructions and eight literals to address 0). When it returns the old status
// word is restored, as the return instruction would.
//
// Interrupts are level-sensitive: at each preemption point the scheduler asks whether an input
// is asserted while its mask bit is clear and, if so, takes it in the running context. IRQ and
// FIQ entries nest, and exception_depth() says whether the running context is in
// interrupt context. Only the machine's running context touches this state.

#pragma once

#include <cstdint>

#include "platform/arm926/lines.h"

namespace arm926 {

// ---- Program status word ----

enum Mode : uint32_t {
  kUser = 0x10,
  kFiq = 0x11,
  kIrq = 0x12,
  kSupervisor = 0x13,
  kAbort = 0x17,
  kUndefined = 0x1B,
  kSystem = 0x1F,
};
inline constexpr uint32_t kModeMask = 0x1F;
inline constexpr uint32_t kPsrF = 0x40;
inline constexpr uint32_t kPsrI = 0x80;
inline constexpr uint32_t kInterruptMasks = kPsrI | kPsrF;

uint32_t cpsr();
void set_cpsr(uint32_t value);  // notifies listeners when the privilege or the masks change
Mode mode();
void set_mode(Mode m);          // keeps the masks
bool privileged();              // any mode but user

// The I and F bits; set_interrupt_masks returns the previous bits.
uint32_t interrupt_masks();
uint32_t set_interrupt_masks(uint32_t bits);

// The saved status word of an exception mode (the value it held on entry).
uint32_t spsr(Mode m);

// Banked r13 of each mode as the board port loads it; the register save reports them.
void set_banked_sp(Mode m, uint32_t sp);
uint32_t banked_sp(Mode m);

// IRQ and FIQ entries active in the running context.
unsigned exception_depth();
inline bool in_interrupt() { return exception_depth() != 0; }

// ---- Exception vectors ----

enum Exception : unsigned {
  kReset = 0,
  kUndefinedInstruction = 1,
  kSoftwareInterrupt = 2,
  kPrefetchAbort = 3,
  kDataAbort = 4,
  kReserved = 5,
  kIrqException = 6,
  kFiqException = 7,
};
using VectorHandler = void (*)();
inline constexpr uint32_t kVectorTableBytes = 64;
inline constexpr uint32_t kVectorLiteralOffset = 0x20;
inline constexpr uint32_t kLoadPcFromLiteral = 0xE59FF018;  // LDR pc, [pc, #0x18]

// Fills a 64-byte table: eight instructions that load the pc from the literal 0x20 bytes
// further, then the eight handler addresses (a null handler leaves literal 0). The board port
// builds its table with it and copies it to IRAM_PTR(0); tests install one directly.
void build_vector_table(uint32_t table[16], const VectorHandler (&handlers)[8]);
void install_vector_table(const VectorHandler (&handlers)[8]);  // at address 0 (IRAM)

// The routine the table names for exception k, or null.
VectorHandler vector_handler(Exception k);

// Enters exception k in the running context and returns when its routine does. A missing
// routine is fatal (the core would jump to address 0 and loop).
void enter_exception(Exception k);

// ---- Interrupt inputs ----

// cpu_lines() (lines.h) is what the interrupt controller model drives.
bool irq_asserted();
bool fiq_asserted();
bool interrupt_pending();        // an input is asserted and its mask bit is clear
bool take_pending_interrupt();   // enters the FIQ or else the IRQ vector when pending

// The scheduler's attention: called whenever an input or a mask bit changes, so that the next
// preemption point looks at the inputs again.
using AttentionHook = void (*)();
void set_attention_hook(AttentionHook hook);

// Wait for interrupt (the low-power stop): returns once an input is asserted, masked or not,
// having let simulated time pass meanwhile. The scheduler provides the waiting; without one it
// returns at once.
void wait_for_interrupt();

// A stop that a condition outside the core ends: the clock controller's low-power state lasts
// until one of its wake-up sources requests, whatever the core's inputs say (the firmware
// disables every interrupt before it sleeps). Returns once woken(context) answers true, time
// passing meanwhile; the model that stops the core calls it from the access that stops it.
using WakeCondition = bool (*)(void* context);
void wait_until(WakeCondition woken, void* context);

using WaitHook = void (*)(WakeCondition woken, void* context);
void set_wait_hook(WaitHook hook);

// ---- Aborts ----

// A data access at fault_address failed with the fault status (domain << 4 | status, as the
// fault status register holds it): sets FSR and FAR and enters the data-abort vector on the
// running context, in abort mode with IRQ masked. The memory model calls it from the faulting
// context and retries the access when it returns.
void raise_data_abort(uint32_t fault_address, uint32_t status);
void raise_prefetch_abort(uint32_t fault_address, uint32_t status);

// ---- CP15 ----

enum class Cp15Reg : unsigned {
  kMainId,
  kControl,
  kTranslationTableBase,
  kDomainAccess,
  kDataFaultStatus,
  kInstructionFaultStatus,
  kFaultAddress,
  kCount,
};
uint32_t cp15_read(Cp15Reg r);
void cp15_write(Cp15Reg r, uint32_t value);  // kMainId is read-only

inline constexpr uint32_t kControlMmu = 1u << 0;
inline constexpr uint32_t kControlDCache = 1u << 2;
inline constexpr uint32_t kControlICache = 1u << 12;

enum class CacheOp : unsigned {
  kInvalidateICache,
  kInvalidateDCache,
  kInvalidateCaches,
  kCleanDCache,
  kCleanInvalidateDCache,
  kInvalidateDCacheLine,   // address given
  kCleanDCacheLine,        // address given
  kDrainWriteBuffer,
  kInvalidateTlbs,
  kInvalidateITlb,
  kInvalidateDTlb,
  kInvalidateTlbEntry,     // address given
};
void cp15_maintain(CacheOp op, uint32_t address = 0);

// Models that follow the core (the MMU model) subscribe to register writes, cache and TLB
// maintenance, and changes between user and privileged mode.
struct CpuEvent {
  enum Kind : unsigned { kRegisterWrite, kMaintenance, kPrivilegeChange } kind;
  unsigned what;    // Cp15Reg, CacheOp, or 1 for privileged / 0 for user
  uint32_t value;   // the value written or the address
};
using CpuListener = void (*)(const CpuEvent& event, void* context);
int cpu_subscribe(CpuListener listener, void* context);  // returns a handle
void cpu_unsubscribe(int handle);

// ---- Register save ----

// The 37 words the panic keeps, in the order of its record: r0-r15 of the current mode, the
// status word, the FIQ bank r8-r14 and its saved status, then r13, r14 and the saved status of
// IRQ, supervisor, undefined and abort mode. Values the host cannot know (r0-r12, banked link
// registers) read 0; r13 is the running context's stack pointer and r14/r15 the caller's return
// address, both below 4 GB.
struct SavedRegisters {
  uint32_t r[16];
  uint32_t cpsr;
  uint32_t fiq_r8_r14[7];
  uint32_t spsr_fiq;
  uint32_t irq_r13, irq_r14, spsr_irq;
  uint32_t svc_r13, svc_r14, spsr_svc;
  uint32_t und_r13, und_r14, spsr_und;
  uint32_t abt_r13, abt_r14, spsr_abt;
};
static_assert(sizeof(SavedRegisters) == 37 * 4);
void save_registers(SavedRegisters* out);

// ---- Life cycle ----

// Power-on state: supervisor mode with I and F set, inputs low, CP15 at reset values, no
// vectors consulted until code installs them. Listeners and the attention hook are kept.
void cpu_reset();

}  // namespace arm926
