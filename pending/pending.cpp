// Helpers shared by the stand-ins: the "[PENDING]" line and the task that waits forever.

#include "pending/pending.h"

#include <string>
#include <vector>

#include "base/DBGUTL/dbg_port.h"
#include "base/DBGUTL/debug.h"
#include "base/startup.h"

namespace {

// Lines asked for before they could be printed: before the debug port is open, and outside a
// task (before the scheduler the port's output lock cannot be waited for). They go out, in
// order, ahead of the next line a task prints.
std::vector<std::string>& Backlog() {
  static std::vector<std::string> lines;
  return lines;
}

bool CanPrintNow() {
  return bUartInitialized && NU_Current_Task_Pointer() != nullptr;
}

}  // namespace

void PendingLog(const char* what) {
  std::string line = std::string("[PENDING] ") + what;
  if (!CanPrintNow()) {
    Backlog().push_back(std::move(line));
    return;
  }
  for (const std::string& earlier : Backlog()) sprintln("%s", earlier.c_str());
  Backlog().clear();
  sprintln("%s", line.c_str());
}

void PendingLog_Reset() { Backlog().clear(); }

void PendingTaskForever(const char* name) {
  PendingLog(name);
  NU_TASK* self = NU_Current_Task_Pointer();
  for (;;) NU_Suspend_Task(self);
}

void CreateRecordingQueue(NU_QUEUE* queue, const char* name, UNSIGNED words, UNSIGNED message_words) {
  VOID* storage = nullptr;
  STATUS s = NU_Allocate_Memory(&gSYS_MemoryPool, &storage, words * sizeof(UNSIGNED), NU_NO_SUSPEND);
  if (s == NU_SUCCESS) {
    s = NU_Create_Queue(queue, const_cast<CHAR*>(name), storage, words, NU_VARIABLE_SIZE, message_words,
                        NU_FIFO);
    if (s != NU_SUCCESS) NU_Deallocate_Memory(storage);
  }
  if (s != NU_SUCCESS) PendingLog((std::string(name) + ": not created").c_str());
}

