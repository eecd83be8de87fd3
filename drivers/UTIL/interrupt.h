// The interrupt controller's enable bits as drivers use them: unmask, mask and hook one
// interrupt source. The source index is also the kernel's vector number for it.

#pragma once

#include "base/types.h"
#include "base/dm340_regs.h"

enum DM320_Interrupt_Index : UINT8 {
  eDM320_Interrupt_Timer0 = 0,
  eDM320_Interrupt_Timer1 = 1,
  eDM320_Interrupt_Timer2 = 2,
  eDM320_Interrupt_Timer3 = 3,
  eDM320_Interrupt_CCDC_VD0 = 4,
  eDM320_Interrupt_CCDC_VD1 = 5,
  eDM320_Interrupt_CCDC_WEN = 6,
  eDM320_Interrupt_VENC = 7,
  eDM320_Interrupt_SERIAL0 = 8,
  eDM320_Interrupt_SERIAL1 = 9,
  eDM320_Interrupt_EXTHOST = 10,
  eDM320_Interrupt_IMGBUF = 11,
  eDM320_Interrupt_UART0 = 12,
  eDM320_Interrupt_UART1 = 13,
  eDM320_Interrupt_USB0 = 14,
  eDM320_Interrupt_USB1 = 15,
  eDM320_Interrupt_MTC0 = 16,
  eDM320_Interrupt_MTC1 = 17,
  eDM320_Interrupt_SDMMCMS = 18,
  eDM320_Interrupt_SDIOMS = 19,
  eDM320_Interrupt_GIO0 = 20,
  eDM320_Interrupt_GIO1 = 21,
  eDM320_Interrupt_GIO2 = 22,
  eDM320_Interrupt_GIO3 = 23,
  eDM320_Interrupt_GIO4 = 24,
  eDM320_Interrupt_GIO5 = 25,
  eDM320_Interrupt_GIO6 = 26,
  eDM320_Interrupt_GIO7 = 27,
  eDM320_Interrupt_GIO8 = 28,
  eDM320_Interrupt_GIO9 = 29,
  eDM320_Interrupt_GIO10 = 30,
  eDM320_Interrupt_GIO11 = 31,
  eDM320_Interrupt_GIO12 = 32,
  eDM320_Interrupt_GIO13 = 33,
  eDM320_Interrupt_GIO14 = 34,
  eDM320_Interrupt_GIO15 = 35,
  eDM320_Interrupt_PREVIEW0 = 36,
  eDM320_Interrupt_PREVIEW1 = 37,
  eDM320_Interrupt_WDT = 38,
  eDM320_Interrupt_I2C = 39,
  eDM320_Interrupt_CLKC = 40,
  eDM320_Interrupt_E2ICE = 41,
  eDM320_Interrupt_ARMCOMRX = 42,
  eDM320_Interrupt_ARMCOMTX = 43,
  eDM320_Interrupt_RESERVED = 44,
};

inline constexpr int DM320_INTERRUPT_MIN = 0;
inline constexpr int DM320_INTERRUPT_MAX = 44;
inline constexpr int DM320_INTERRUPT_COUNT = 45;

inline constexpr ULONG DM320_INTERRUPT_FIQ0_REG = INTC_FIQ0;  // FIQ status
inline constexpr ULONG DM320_INTERRUPT_FIQ1_REG = INTC_FIQ1;
inline constexpr ULONG DM320_INTERRUPT_FIQ2_REG = INTC_FIQ2;
inline constexpr ULONG DM320_INTERRUPT_IRQ0_REG = INTC_IRQ0;  // status
inline constexpr ULONG DM320_INTERRUPT_IRQ1_REG = INTC_IRQ1;
inline constexpr ULONG DM320_INTERRUPT_IRQ2_REG = INTC_IRQ2;
inline constexpr ULONG DM320_INTERRUPT_EINT0_REG = INTC_EINT0;  // enable
inline constexpr ULONG DM320_INTERRUPT_EINT1_REG = INTC_EINT1;
inline constexpr ULONG DM320_INTERRUPT_EINT2_REG = INTC_EINT2;

// Sixteen sources per region; source i is bit (i - mBaseFactor) of the region's registers.
struct DM320_Interrupt_Region {
  USHORT mBaseFactor;
  ULONG mEINT_Register_Adx;
  ULONG mIRQ_Register_Adx;
};

typedef void (*DM320_LISR)(INT vector);

const DM320_Interrupt_Region& DM320_Interrupt_GetRegion(DM320_Interrupt_Index aIndex);
void DM320_Interrupt_Enable(DM320_Interrupt_Index aIndex);
void DM320_Interrupt_Disable(DM320_Interrupt_Index aIndex);
// Hooks the handler to the source's vector with interrupts masked and answers the handler it
// replaces (null when none). The source stays as it was: callers enable it afterwards.
DM320_LISR DM320_Interrupt_RegisterLISR(DM320_Interrupt_Index aIndex, DM320_LISR aHandler);
