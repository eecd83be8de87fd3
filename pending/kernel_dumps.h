// Stand-in for the kernel object dumps of the platform base (DBGUTL). The work that builds the
// dumps replaces this header and kernel_dumps.cpp.

#pragma once

// Task, semaphore, event-group and queue lists into the panic message history.
void DBG_SaveOsInformation();
