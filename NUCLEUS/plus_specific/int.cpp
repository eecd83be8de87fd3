// The interrupt layer of the board port: the exception vector table, the interrupt
// controller's set-up, the IRQ dispatcher with priority nesting, the FIQ path, the shells that
// bracket a source's LISR with the kernel, and the kernel's port routines for installing them.
//
// Nesting is by priority alone: while a source is served, exactly the enabled sources listed
// before it in INT_Interrupt_Priority stay enabled, and its shell puts the enable masks back
// as they were when it ends. FIQ is never masked by the dispatcher.

#include <cstring>

#include "NUCLEUS/plus_specific/board_port.h"
#include "base/panic.h"
#include "platform/arm926/cpu.h"
#include "platform/arm926/iram.h"
#include "platform/dm340/bus.h"

namespace {

constexpr UINT32 kLoadPcFromLiteral = 0xE59FF018;  // LDR pc, [pc, #0x18]
constexpr UINT32 kVectorTableBytes = 64;
constexpr UINT32 kAllDomainsManager = 0xFFFFFFFF;
constexpr UINT32 kPriorityRegisters = INT_SOURCES / 2;

// Interrupt code must not be subject to the access rights of the task it interrupted.
class DomainsOpen {
 public:
  DomainsOpen() : saved_(arm926::cp15_read(arm926::Cp15Reg::kDomainAccess)) {
    arm926::cp15_write(arm926::Cp15Reg::kDomainAccess, kAllDomainsManager);
  }
  ~DomainsOpen() { arm926::cp15_write(arm926::Cp15Reg::kDomainAccess, saved_); }

 private:
  UINT32 saved_;
};

UINT32 Literal(VOID (*entry)(VOID)) { return PTR_TO_U32(reinterpret_cast<const void*>(entry)); }

// Sources 0-31 and 32-63 as two words, as the dispatcher keeps them.
void ReadMasks(UINT32 masks[2]) {
  masks[0] = REG16(INTC_EINT0) | static_cast<UINT32>(REG16(INTC_EINT1)) << 16;
  masks[1] = REG16(INTC_EINT2) | static_cast<UINT32>(REG16(INTC_EINT3)) << 16;
}

void WriteMasks(const UINT32 masks[2]) {
  REG16(INTC_EINT0) = static_cast<UINT16>(masks[0]);
  REG16(INTC_EINT1) = static_cast<UINT16>(masks[0] >> 16);
  REG16(INTC_EINT2) = static_cast<UINT16>(masks[1]);
  REG16(INTC_EINT3) = static_cast<UINT16>(masks[1] >> 16);
}

void ClearBit(UINT32 masks[2], UINT32 source) { masks[source / 32] &= ~(1u << (source % 32)); }

// A 1 written to the source's pending bit clears it; each pending register holds 16 sources.
void ClearPending(UINT32 source) {
  static const UINT32 kPending[] = {INTC_IRQ0, INTC_IRQ1, INTC_IRQ2, INTC_IRQ3};
  REG16(kPending[source / 16]) = static_cast<UINT16>(1u << (source % 16));
}

// The kernel tells the port when a vector gets a LISR; every source but the tick then goes
// through the common shell.
VOID VectorHook(INT vector, BOOLEAN routed) {
  if (routed && vector != 0) INT_Setup_Vector(vector, INT_IRQ_Shell);
}

[[noreturn]] void Halt() {
  for (;;) (void)REG16(INTC_IRQ0).read();
}

// The fast interrupt's routine, set by the driver that routes a source to the FIQ.
INT_FIQ_ROUTINE g_fiq_routine = nullptr;

}  // namespace

// Source 0 is the timer; every other source is served by the common shell.
INT_SHELL INT_IRQ_Vectors[INT_SOURCES] = {
    INT_Timer_Interrupt, INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell,
    INT_IRQ_Shell,       INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell,
    INT_IRQ_Shell,       INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell,
    INT_IRQ_Shell,       INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell,
    INT_IRQ_Shell,       INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell,
    INT_IRQ_Shell,       INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell,
    INT_IRQ_Shell,       INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell,
    INT_IRQ_Shell,       INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell,
    INT_IRQ_Shell,       INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell,
    INT_IRQ_Shell,       INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell, INT_IRQ_Shell,
    INT_IRQ_Shell,       INT_IRQ_Shell,
};

// Highest priority first: the identity order, so the tick outranks every other source.
const UINT32 INT_Interrupt_Priority[INT_SOURCES] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
    18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
    36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,
};

UINT32 INT_Spurious_Count = 0;

// Nothing pending, nothing routed to FIQ, the vectors at address 0, the priority order loaded.
VOID INT_Interrupts_Initialize(VOID) {
  static const UINT32 kPending[] = {INTC_IRQ0, INTC_IRQ1, INTC_IRQ2, INTC_IRQ3,
                                    INTC_FIQ0, INTC_FIQ1, INTC_FIQ2, INTC_FIQ3};
  for (UINT32 reg : kPending) REG16(reg) = 0xFFFF;
  for (UINT32 i = 0; i < 4; ++i) REG16(INTC_FISEL0 + 2 * i) = 0;

  // Eight loads of the pc from the literal 0x20 bytes further on, then the eight literals.
  UINT32 table[kVectorTableBytes / 4];
  for (UINT32 i = 0; i < 8; ++i) table[i] = kLoadPcFromLiteral;
  table[8] = Literal(INT_Initialize);
  table[9] = Literal(INT_Undef_Inst);
  table[10] = Literal(TCT_Software_Interrupt);
  table[11] = Literal(TCT_Prefetch_Abort);
  table[12] = Literal(TCT_Data_Abort);
  table[13] = Literal(INT_Reserved);
  table[14] = Literal(INT_IRQ);
  table[15] = Literal(INT_FIQ);
  std::memcpy(IRAM_PTR(0), table, kVectorTableBytes);

  for (UINT32 k = 0; k < kPriorityRegisters; ++k) {
    REG16(INTC_INTPRI00 + 2 * k) =
        static_cast<UINT16>(INT_Interrupt_Priority[2 * k] | INT_Interrupt_Priority[2 * k + 1] << 8);
  }
  NU_Set_Vector_Hook(VectorHook);
}

// ---- Kernel port routines ----

UINT32 INT_Vectors_Loaded(VOID) { return INT_Loaded_Flag; }

INT_SHELL INT_Setup_Vector(INT vector, INT_SHELL shell) {
  if (vector < 0 || vector >= INT_SOURCES) return nullptr;
  INT_SHELL old = INT_IRQ_Vectors[vector];
  INT_IRQ_Vectors[vector] = shell;
  return old;
}

// Asked only while the vectors are not loaded, which after INT_System_Initialize never is.
INT_SHELL INT_Retrieve_Shell(INT vector) {
  if (vector < 0 || vector >= INT_SOURCES) return nullptr;
  return INT_IRQ_Vectors[vector];
}

// ---- IRQ ----

VOID INT_IRQ(VOID) {
  // Taken while the interrupted code had IRQs masked: nothing to do for it.
  if (arm926::spsr(arm926::kIrq) & arm926::kPsrI) return;
  DomainsOpen domains;

  UINT32 kept[2];
  ReadMasks(kept);
  const UINT32 place = REG16(INTC_IRQENTRY0) / 4;
  if (place == 0 || place > INT_SOURCES) {
    ++INT_Spurious_Count;
    WriteMasks(kept);
    return;
  }

  // Walk the priority list down to the source being served; the sources passed on the way
  // are the ones that may still interrupt it.
  UINT32 lower[2] = {kept[0], kept[1]};
  for (UINT32 i = 0; i + 1 < place; ++i) ClearBit(lower, INT_Interrupt_Priority[i]);
  const UINT32 source = INT_Interrupt_Priority[place - 1];
  const UINT32 higher[2] = {kept[0] & ~lower[0], kept[1] & ~lower[1]};
  WriteMasks(higher);
  ClearPending(source);
  INT_IRQ_Vectors[source](static_cast<INT>(source), kept);
}

// Every source's shell: the LISR runs with interrupts open, so that the higher-priority
// sources still enabled can nest, and the masks go back before the kernel's restore.
VOID INT_IRQ_Shell(INT vector, const UINT32* kept_masks) {
  arm926::set_interrupt_masks(arm926::kInterruptMasks);
  TCT_Interrupt_Context_Save(vector);
  arm926::set_interrupt_masks(0);
  TCC_Dispatch_LISR(vector);
  arm926::set_interrupt_masks(arm926::kInterruptMasks);
  WriteMasks(kept_masks);
  TCT_Interrupt_Context_Restore();
}

// ---- FIQ and the other exceptions ----

INT_FIQ_ROUTINE INT_Setup_FIQ(INT_FIQ_ROUTINE routine) {
  INT_FIQ_ROUTINE old = g_fiq_routine;
  g_fiq_routine = routine;
  return old;
}

VOID INT_FIQ(VOID) {
  if (g_fiq_routine != nullptr) {
    g_fiq_routine();
    return;
  }
  // Nothing serves it: clear every source's FIQ request, lest it come straight back.
  static const UINT32 kFiqPending[] = {INTC_FIQ0, INTC_FIQ1, INTC_FIQ2, INTC_FIQ3};
  for (UINT32 reg : kFiqPending) REG16(reg) = 0xFFFF;
  ++INT_Spurious_Count;
}

VOID INT_Undef_Inst(VOID) { UndefinedException(); }
VOID INT_Prefetch_Abort(VOID) { PrefetchException(); }
VOID INT_Data_Abort(VOID) { DataAbortException(); }

// Neither should ever be reached through the board port's own entries.
VOID INT_Software(VOID) { Halt(); }
VOID INT_Reserved(VOID) { Halt(); }
