// What the panic reads of the processor: the mode stacks and the register-save area, with the
// small processor-state routines around it. The board port's reset path points each mode's
// stack pointer at its stack (NUCLEUS/plus_specific/reset.cpp); the panic saves the registers
// here and copies the stacks a saved stack pointer lies in. Both are plain memory of the
// platform base, so the port above it and the panic inside it reach them alike.

#pragma once

#include "base/types.h"

// ---- Mode stacks (descending; the kernel's timer HISR has its own) ----

#define INT_SYSTEM_STACK_SIZE 8192
#define INT_IRQ_STACK_SIZE 4096
#define INT_FIQ_STACK_SIZE 4096
#define INT_HISR_STACK_SIZE 4096
#define INT_ABORT_STACK_SIZE 4096
#define INT_UNDEF_STACK_SIZE 4096
#define INT_STARTUP_STACK_OFFSET 4096  // the reset path starts 4 KB into the system stack

extern UINT8 INT_System_Stack[INT_SYSTEM_STACK_SIZE];
extern UINT8 INT_IRQ_Stack[INT_IRQ_STACK_SIZE];
extern UINT8 INT_FIQ_Stack[INT_FIQ_STACK_SIZE];
extern UINT8 INT_HISR_Stack[INT_HISR_STACK_SIZE];
extern UINT8 INT_Abort_Stack[INT_ABORT_STACK_SIZE];
extern UINT8 INT_Undef_Stack[INT_UNDEF_STACK_SIZE];

// ---- Register-save area ----

// What SaveAllReg leaves for the panic: the status word, r0-r15, the banked registers and
// saved status of each exception mode, and a scratch word.
struct INT_REGISTER_SAVE {
  UINT32 RegCPSR;
  UINT32 Reg0, Reg1, Reg2, Reg3, Reg4, Reg5, Reg6, Reg7;
  UINT32 Reg8, Reg9, Reg10, Reg11, Reg12, Reg13, Reg14, Reg15;
  UINT32 Reg13_Abt, Reg14_Abt, RegSPSR_Abt;
  UINT32 Reg13_Und, Reg14_Und, RegSPSR_Und;
  UINT32 Reg13_Irq, Reg14_Irq, RegSPSR_Irq;
  UINT32 Reg13_Svc, Reg14_Svc, RegSPSR_Svc;
  UINT32 Reg8_Fiq, Reg9_Fiq, Reg10_Fiq, Reg11_Fiq, Reg12_Fiq, Reg13_Fiq, Reg14_Fiq;
  UINT32 RegSPSR_Fiq;
  UINT32 Scratch;
};
extern INT_REGISTER_SAVE INT_Register_Save;

extern "C" {
void SaveCommonReg();
void SaveAllReg();
void SystemMode();
UINT32 GetCPSR();
}  // extern "C"
