// The start-up spine: from the kernel's application entry through the initial task "T_INIT".
//
// Application_Initialize (declared with the kernel's interface) runs once before the
// scheduler, with interrupts masked; it ends by creating "T_INIT", whose entry Init_Task runs
// the four start steps and ends.

#pragma once

#include "base/system_memory.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The firmware's main routine (Startup/main.cpp): the C `main` on the phone; on this host the
// boot hands it to the board port's reset routine.
void fw_main();

void ClearMem();
void NEW_ERR();

// The tables through which the layers below call up into the applications: the GUI event
// dispatcher's and the Bluetooth manager's. StartSystem installs them first, with the base's.
void InstallHooks();

// The platform base's calls up into every task, the drivers, the file system, the database and
// the modem link: the task table, the panic's power report, reset request and flash, the memory
// report's database heap, the settings' code page and the modem-side screen's policy.
// Application_Initialize installs them before it arms the panic, before the kernel starts any
// task.
void InstallBaseHooks();

// The system's task table, handed to the platform's task slots (Startup/task_table.cpp); the
// first of the base's hooks.
void InstallTaskTable();

void StartSystem();
void StartGrafixWnd();
void StartEngine();
void StartUI();
