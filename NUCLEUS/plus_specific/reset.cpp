// The reset path of the board port, from the reset vector to the kernel: processor mode and
// stacks, caches, then the interrupt controller, the tick and the kernel's start.

#include "NUCLEUS/plus_specific/board_port.h"
#include "platform/arm926/cpu.h"
#include "platform/dm340/bus.h"

namespace {

// The kernel's first free memory: the pools are placed by the firmware's fixed memory map.
constexpr UINT32 kFirstAvailableMemory = 0x00C00000;
constexpr UINT32 kTimerHisrPriority = 2;

// Instruction and data caches, and the two clocking bits of the control register.
constexpr UINT32 kCacheBits = (1u << 12) | (1u << 2) | (1u << 31) | (1u << 30);
constexpr UINT32 kICacheBit = 1u << 12;

UINT32 Top(const UINT8* stack, UINT32 size) { return PTR_TO_U32(stack + size); }

// The firmware's main routine, as the boot names it (see board_port.h).
INT_MAIN g_main = nullptr;

}  // namespace

UINT32 INT_Loaded_Flag = 0;

VOID INT_Set_Main(INT_MAIN main) { g_main = main; }

// Reset: system mode with both interrupts masked, on the start-up stack, into the firmware's
// main routine. With none named there is nothing to start: stay here, reading a register so
// that simulated time goes on.
VOID INT_Initialize(VOID) {
  arm926::set_cpsr(arm926::kSystem | arm926::kInterruptMasks);
  arm926::set_banked_sp(arm926::kSystem, PTR_TO_U32(INT_System_Stack + INT_STARTUP_STACK_OFFSET));
  if (g_main == nullptr) {
    for (;;) (void)REG16(INTC_IRQ0).read();
  }
  g_main();
}

VOID Enable_cache(VOID) {
  arm926::cp15_write(arm926::Cp15Reg::kControl,
                     arm926::cp15_read(arm926::Cp15Reg::kControl) | kCacheBits);
}

// Not on the start path: the instruction cache alone.
VOID INT_Target_Initialize(VOID) {
  arm926::cp15_write(arm926::Cp15Reg::kControl,
                     arm926::cp15_read(arm926::Cp15Reg::kControl) | kICacheBit);
}

// Entered from main; the kernel never gives control back.
VOID After_main(VOID) {
  INT_System_Initialize();
  INT_Interrupts_Initialize();
  INT_Timer_Initialize();
  INC_Initialize(U32_TO_PTR(VOID*, kFirstAvailableMemory));
}

// Stacks for every mode and the kernel's system stack and timer HISR; interrupts stay masked.
VOID INT_System_Initialize(VOID) {
  INT_Loaded_Flag = 1;
  const UINT32 sp = arm926::banked_sp(arm926::kSystem);
  TCD_System_Stack = U32_TO_PTR(VOID*, sp);
  TCT_System_Limit = U32_TO_PTR(VOID*, (sp - 4096) & ~3u);
  arm926::set_banked_sp(arm926::kIrq, Top(INT_IRQ_Stack, INT_IRQ_STACK_SIZE));
  arm926::set_banked_sp(arm926::kFiq, Top(INT_FIQ_Stack, INT_FIQ_STACK_SIZE));
  arm926::set_banked_sp(arm926::kAbort, Top(INT_Abort_Stack, INT_ABORT_STACK_SIZE));
  arm926::set_banked_sp(arm926::kUndefined, Top(INT_Undef_Stack, INT_UNDEF_STACK_SIZE));
  arm926::set_banked_sp(arm926::kSystem, Top(INT_System_Stack, INT_SYSTEM_STACK_SIZE));
  TMD_HISR_Stack_Ptr = INT_HISR_Stack;
  TMD_HISR_Stack_Size = INT_HISR_STACK_SIZE;
  TMD_HISR_Priority = kTimerHisrPriority;
}
