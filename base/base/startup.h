// The start-up spine: from the kernel's application entry through the initial task "T_INIT".
//
// Application_Initialize (declared with the kernel's interface) runs once before the
// scheduler, with interrupts masked; it ends by creating "T_INIT", whose entry Init_Task runs
// the four start steps and ends.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The system memory pool "SYS_MEM": queue buffers, HISR stacks, driver rings.
extern NU_MEMORY_POOL gSYS_MemoryPool;

void ClearMem();
void SystemMemory_Init();
void NEW_ERR();

void StartSystem();
void StartGrafixWnd();
void StartEngine();
void StartUI();
