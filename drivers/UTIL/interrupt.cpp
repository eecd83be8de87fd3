// Interrupt sources: enable bits by region and LISR registration. Enabling and disabling are
// read-modify-write sequences without a lock; each source has one owner.

#include "drivers/UTIL/interrupt.h"

#include "platform/dm340/bus.h"
#include "platform/nucleus/nucleus.h"

namespace {
constexpr DM320_Interrupt_Region kRegions[3] = {
    {0, DM320_INTERRUPT_EINT0_REG, DM320_INTERRUPT_IRQ0_REG},
    {16, DM320_INTERRUPT_EINT1_REG, DM320_INTERRUPT_IRQ1_REG},
    {32, DM320_INTERRUPT_EINT2_REG, DM320_INTERRUPT_IRQ2_REG},
};

UINT16 SourceBit(DM320_Interrupt_Index aIndex) {
  return static_cast<UINT16>(1u << (aIndex - DM320_Interrupt_GetRegion(aIndex).mBaseFactor));
}
}  // namespace

const DM320_Interrupt_Region& DM320_Interrupt_GetRegion(DM320_Interrupt_Index aIndex) {
  if (aIndex < 16) return kRegions[0];
  if (aIndex < 32) return kRegions[1];
  return kRegions[2];
}

void DM320_Interrupt_Enable(DM320_Interrupt_Index aIndex) {
  REG16(DM320_Interrupt_GetRegion(aIndex).mEINT_Register_Adx) |= SourceBit(aIndex);
}

void DM320_Interrupt_Disable(DM320_Interrupt_Index aIndex) {
  REG16(DM320_Interrupt_GetRegion(aIndex).mEINT_Register_Adx) &=
      static_cast<UINT16>(~SourceBit(aIndex));
}

DM320_LISR DM320_Interrupt_RegisterLISR(DM320_Interrupt_Index aIndex, DM320_LISR aHandler) {
  // The vector must not fire half-registered.
  const INT level = NU_Local_Control_Interrupts(NU_DISABLE_INTERRUPTS);
  VOID (*previous)(INT) = nullptr;
  NU_Register_LISR(aIndex, aHandler, &previous);
  NU_Local_Control_Interrupts(level);
  return previous;
}
