// Kernel start as the board port enters it: the timer HISR, the application's initialisation,
// then the scheduler. Kept apart so that programs without an Application_Initialize (tests that
// boot the machine with a function of their own) do not need one.

#include "platform/nucleus/kernel.h"

VOID* TCD_System_Stack = nullptr;
VOID* TCT_System_Limit = nullptr;

VOID INC_Initialize(VOID* first_available_memory) {
  using namespace nucleus::detail;
  Kernel& k = kernel();
  const Context* self = running_context();
  if (self == nullptr || self != k.idle || k.scheduler_started)
    fatal("INC_Initialize must be entered once, from the machine's boot function");
  if (!k.timer_hisr) create_timer_hisr();
  Application_Initialize(first_available_memory);
  start_scheduler();
}
