// The kernel's 1 ms tick on timer 0.
//
// The timer runs from the 27 MHz clock through a prescaler of 4 + 1 and a divisor of 5400:
// 27,000,000 / 5 / 5400 = 1000 interrupts a second.

#include "NUCLEUS/plus_specific/board_port.h"
#include "platform/arm926/cpu.h"
#include "platform/dm340/bus.h"

namespace {
constexpr UINT16 kTimerClockMod2 = 1u << 1;
constexpr UINT16 kTimerClockSel0 = 1u << 5;
constexpr UINT16 kFreeRun = 2;
constexpr UINT16 kPrescaler = 4;
constexpr UINT16 kDivisor = 5400;
constexpr UINT16 kTimer0Source = 1u << 0;
}  // namespace

// After this only the tick is enabled, until drivers enable their own sources.
VOID INT_Timer_Initialize(VOID) {
  REG16(CLKC_MOD2) |= kTimerClockMod2;
  REG16(CLKC_SEL0) |= kTimerClockSel0;
  REG16(TMMD0) = kFreeRun;
  REG16(TMPRSCL0) = kPrescaler;
  REG16(TMDIV0) = kDivisor;
  REG16(INTC_EINT0) = kTimer0Source;
  REG16(INTC_IRQ0) = kTimer0Source;
  INT_Setup_Vector(0, INT_Timer_Interrupt);
}

// The tick's shell: interrupts masked throughout, the kernel's timer routine, then the enable
// masks back as the dispatcher found them (the tick outranks every source, so while it runs
// all of them are off).
VOID INT_Timer_Interrupt(INT vector, const UINT32* kept_masks) {
  arm926::set_interrupt_masks(arm926::kInterruptMasks);
  TCT_Interrupt_Context_Save(vector);
  TMT_Timer_Interrupt(vector);
  REG16(INTC_EINT0) = static_cast<UINT16>(kept_masks[0]);
  REG16(INTC_EINT1) = static_cast<UINT16>(kept_masks[0] >> 16);
  REG16(INTC_EINT2) = static_cast<UINT16>(kept_masks[1]);
  REG16(INTC_EINT3) = static_cast<UINT16>(kept_masks[1] >> 16);
  TCT_Interrupt_Context_Restore();
}
