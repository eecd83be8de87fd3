// The start-up spine: from the kernel's application entry through the initial task "T_INIT".
//
// Application_Initialize (declared with the kernel's interface) runs once before the
// scheduler, with interrupts masked; it ends by creating "T_INIT", whose entry Init_Task runs
// the four start steps and ends.

#pragma once

#include "base/system_memory.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

void ClearMem();
void NEW_ERR();

// The tables through which the layers below call up into the applications: the GUI event
// dispatcher's and the Bluetooth manager's. StartSystem installs them first.
void InstallHooks();

void StartSystem();
void StartGrafixWnd();
void StartEngine();
void StartUI();
