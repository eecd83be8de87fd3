// Helpers shared by the stand-ins in this folder: every stand-in announces itself with one
// line, "[PENDING] name", so a boot log shows in which order the missing services were asked
// for; a stand-in task entry announces itself and then waits forever.

#pragma once

#include "platform/nucleus/nucleus.h"

// Prints "[PENDING] what" whatever the debug mask says: these lines are how a boot log shows
// what is still missing.
void PendingLog(const char* what);

// The body of a task entry whose subsystem does not exist yet: announces itself, then stays
// suspended for good (a resume only makes it suspend again).
void PendingTaskForever(const char* name);

// Forgets lines still waiting to be printed (a test starting a new board).
void PendingLog_Reset();

// A command queue whose reader does not exist yet: what is sent to it stays in it (until it is
// full), for tests to take. Its storage comes from "SYS_MEM"; a refusal is printed.
void CreateRecordingQueue(NU_QUEUE* queue, const char* name, UNSIGNED words, UNSIGNED message_words);

// Declares a stand-in task entry with the kernel's entry signature.
#define PENDING_TASK_ENTRY(name) \
  VOID name(UNSIGNED, VOID*) { PendingTaskForever(#name); }
