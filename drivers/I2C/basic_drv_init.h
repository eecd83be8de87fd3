// The first driver initialisation, which start-up runs before the first task exists: the
// board's lines, the two-wire bus, the audio codec and the board semaphores. (The DSP locks,
// the media engine's, are made by the start-up right after.)

#pragma once

// The result of the board semaphores' set-up, the last step.
int basic_drv_init();
