// STAND-IN, replaced by the board-driver work on the board semaphores (drivers/UTIL). Delete
// board_semaphores.h and board_semaphores.cpp when it merges and include its header instead;
// the names are the real ones.

#pragma once

enum SM_INDEX {
  SM_I2C = 0,
  SM_CAM_I2C = 1,
  SM_CP_COMMAND = 2,
  SM_DSP = 3,
  SM_SETTINGS = 4,
  SM_AUDIO = 5,
  SM_TOUCHKEY = 6,
  SM_GRAFIX = 7,
  SM_GUI_EV = 8,
  SM_SCREEN = 9,
  SM_MAX_NUM = 10,
};

int Semaphore_Init();        // creates the ten semaphores once; 0 or the kernel status
int Semaphore_P(int index);  // waits without limit; 0 when obtained, else the kernel status
int Semaphore_V(int index);  // 0 or the kernel status

namespace pending {
void ForgetBoardSemaphores();  // a test starting a new machine
}  // namespace pending
