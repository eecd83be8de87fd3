// Kernel object dumps: one line per task, semaphore, event group and queue. The "save" forms
// write into the message history only, so that a panic's record carries them; the "print"
// form of the task list writes to the debug UART only, for the serial shell.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The kernel's task status code by name; NU_RUNNING is the dumps' own name for the caller.
const char* getTaskStatusString(UINT32 status);

// One task's line: to the UART (under KSERIAL) or into the message history.
void print_task_info(NU_TASK* task, BOOL to_uart);

void SaveTaskInfo();
void PrintTaskInfo();
void SaveSemaInfo();
void SaveEventInfo();
void SaveQueueInfo();

// Tasks, semaphores, event groups and queues into the message history; the panic calls it.
void DBG_SaveOsInformation();

// The figures of the firmware's own memory: every kernel memory pool (its size, what is free,
// its smallest block, tasks waiting) and the database heap (its size, what is in use, the most
// ever used). Verbose adds the database heap's walk of its block heads. The output routine is
// the shell's `fprint` or the panic's `panic_fprintf`. The figures depend only on what the
// firmware did, never on the host, so two runs of one session print the same.
void DBG_PrintMemoryInfo(void (*out)(void* file, const char* fmt, ...), BOOL verbose);

// The database heap's figures and the walk of its block heads (0 when every head is sound, else
// the first bad one), installed by the start-up; without them the report has no database lines.
struct DbgDatabaseHeap {
  UINT32 (*size)();
  UINT32 (*inUse)();
  UINT32 (*mostUsed)();
  uintptr_t (*firstBadHead)();
};
void DBG_InstallDatabaseHeap(const DbgDatabaseHeap& heap);

// The serial shell's switch for a periodic task reporter, which this system does not have.
void DBG_TaskInfo_ON();
void DBG_TaskInfo_OFF();
