// The firmware's main routine: caches on, then the board port's after-main sequence, which
// starts the kernel and does not return.
//
// On the phone this is the C `main` that the runtime library's start-up calls after static
// construction. Here the process's `main` belongs to the simulator, so the host's boot hands
// this one to the board port's reset routine (INT_Set_Main in
// NUCLEUS/plus_specific/board_port.h) before it takes the reset vector.

#include "NUCLEUS/plus_specific/board_port.h"
#include "Startup/startup.h"

void fw_main() {
  Enable_cache();
  After_main();
}
