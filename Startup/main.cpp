// The firmware's main routine: caches on, then the board port's after-main sequence, which
// starts the kernel and does not return.
//
// On the phone this is the C `main` that the runtime library's start-up calls after static
// construction. Here the process's `main` belongs to the simulator, so the board port's reset
// routine calls this one by its own name (NUCLEUS/plus_specific/board_port.h).

#include "NUCLEUS/plus_specific/board_port.h"

void fw_main() {
  Enable_cache();
  After_main();
}
