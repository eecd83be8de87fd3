// The board port: the layer between the ARM926 core, the DM340's interrupt controller and
// timer, and the kernel. Exception vectors, the reset path up to the kernel, the processor-mode
// stacks, the interrupt controller's priority order, the IRQ dispatcher, the FIQ path, the
// 1 ms tick, the register-save area the panic reads, and the kernel's port routines.
//
// Reset path:
//   reset vector -> INT_Initialize -> fw_main -> Enable_cache, After_main
//   After_main -> INT_System_Initialize, INT_Interrupts_Initialize, INT_Timer_Initialize,
//                 INC_Initialize (the kernel; it calls Application_Initialize and never returns)
//
// On the phone, INT_Initialize enters the runtime library's start-up, which copies and zeroes
// the data sections, runs the static constructors and calls the C `main`. On this host the
// process's own start-up has already done the first two when the CPU model is reset, and the
// process's `main` is the simulator's, so the reset routine calls the firmware's main routine
// by its own name, fw_main.

#pragma once

#include "base/types.h"
#include "base/dm340_regs.h"
#include "platform/nucleus/nucleus.h"

// ---- Interrupt sources and their shells ----

#define INT_SOURCES 52

// A source's interrupt shell: the source number and the enable masks the dispatcher kept
// (sources 0-31 and 32-63), which the shell writes back when it is done.
typedef VOID (*INT_SHELL)(INT vector, const UINT32* kept_masks);

extern INT_SHELL INT_IRQ_Vectors[INT_SOURCES];
extern const UINT32 INT_Interrupt_Priority[INT_SOURCES];
extern UINT32 INT_Loaded_Flag;
extern UINT32 INT_Spurious_Count;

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

// ---- Reset path ----
VOID INT_Initialize(VOID);
VOID After_main(VOID);
VOID INT_System_Initialize(VOID);
VOID INT_Interrupts_Initialize(VOID);
VOID INT_Timer_Initialize(VOID);
VOID Enable_cache(VOID);
VOID INT_Target_Initialize(VOID);

// ---- Kernel port routines ----
UINT32 INT_Vectors_Loaded(VOID);
INT_SHELL INT_Setup_Vector(INT vector, INT_SHELL shell);
INT_SHELL INT_Retrieve_Shell(INT vector);

// ---- Exception entries (the vector table's literals) ----
VOID INT_IRQ(VOID);
VOID INT_FIQ(VOID);
// The fast interrupt's service routine, which INT_FIQ calls: the board gives the FIQ to one
// source, the short-sound player's serial port, and the player defines the routine.
void FIQ_ISR();
VOID INT_Undef_Inst(VOID);
VOID INT_Prefetch_Abort(VOID);
VOID INT_Data_Abort(VOID);
VOID INT_Software(VOID);
VOID INT_Reserved(VOID);

// ---- Shells ----
VOID INT_IRQ_Shell(INT vector, const UINT32* kept_masks);
VOID INT_Timer_Interrupt(INT vector, const UINT32* kept_masks);

// ---- Register save ----
VOID SaveCommonReg(VOID);
VOID SaveAllReg(VOID);
VOID SystemMode(VOID);
UINT32 GetCPSR(VOID);

}  // extern "C"

// The firmware's main routine (the C `main` on the phone).
void fw_main();
