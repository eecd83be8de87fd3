// The board port: the layer between the ARM926 core, the DM340's interrupt controller and
// timer, and the kernel. Exception vectors, the reset path up to the kernel, the processor-mode
// stacks, the interrupt controller's priority order, the IRQ dispatcher, the FIQ path, the
// 1 ms tick, and the kernel's port routines. The mode stacks it sets up and the register-save
// area the panic reads are the platform base's (base/register_save.h).
//
// Reset path:
//   reset vector -> INT_Initialize -> the firmware's main routine (Startup/main.cpp:
//                   Enable_cache, After_main)
//   After_main -> INT_System_Initialize, INT_Interrupts_Initialize, INT_Timer_Initialize,
//                 INC_Initialize (the kernel; it calls Application_Initialize and never returns)
//
// The port names no routine of the firmware above it. On the phone, INT_Initialize enters the
// runtime library's start-up, which copies and zeroes the data sections, runs the static
// constructors and calls the C `main` the link names. On this host the process's own start-up
// has already done the first two when the CPU model is reset, and the process's `main` is the
// simulator's, so the boot hands the port the firmware's main routine (INT_Set_Main) before it
// takes the reset vector, as a linker script names an entry. The fast interrupt's routine is
// likewise set by the driver that routes a source to it (INT_Setup_FIQ).

#pragma once

#include "base/types.h"
#include "base/dm340_regs.h"
#include "base/register_save.h"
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

extern "C" {

// ---- Reset path ----
// The firmware's main routine, which INT_Initialize enters once the start-up stack is set;
// without one the reset routine stays where it is.
typedef VOID (*INT_MAIN)(VOID);
VOID INT_Set_Main(INT_MAIN main);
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
// The fast interrupt's service routine, which INT_FIQ calls. The board gives the FIQ to one
// source, the short-sound player's serial port, and the player sets its routine before it
// routes the source to the FIQ. Returns the routine set before. A fast interrupt with no routine
// is cleared and counted with the spurious ones.
typedef VOID (*INT_FIQ_ROUTINE)(VOID);
INT_FIQ_ROUTINE INT_Setup_FIQ(INT_FIQ_ROUTINE routine);
VOID INT_Undef_Inst(VOID);
VOID INT_Prefetch_Abort(VOID);
VOID INT_Data_Abort(VOID);
VOID INT_Software(VOID);
VOID INT_Reserved(VOID);

// ---- Shells ----
VOID INT_IRQ_Shell(INT vector, const UINT32* kept_masks);
VOID INT_Timer_Interrupt(INT vector, const UINT32* kept_masks);

}  // extern "C"
