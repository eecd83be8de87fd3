// The task table's rows. The platform keeps a slot for every system task and creates the task
// by index, but only the start-up, which knows every task, may name their entry functions: it
// owns the table (Startup/task_table.cpp) and hands it to the platform before the kernel starts.

#pragma once

#include "base/platform.h"
#include "base/types.h"

// One task: its slot, its name (the slot keeps 9 characters), entry, stack size and priority.
struct TaskRow {
  UINT32 id;
  const char* name;
  TASK_ENTRY entry;
  UINT32 stack_size;
  UINT8 priority;
};

// Fills the slots the rows name in ThePlatform; every task runs preemptive with the same time
// slice. A slot no row names stays empty, and CreateTask turns it down. Only what a row names is
// written: a slot whose task already runs keeps its stack, control block and event group.
void Platform_InstallTasks(const TaskRow* rows, UINT32 count);
