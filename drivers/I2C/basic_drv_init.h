// The first driver initialisation, which start-up runs before the first task exists: the
// board's lines, the two-wire bus, the audio codec, the board semaphores and the DSP locks.

#pragma once

// The result of the DSP locks' set-up, the last step.
int basic_drv_init();
