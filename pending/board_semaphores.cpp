// STAND-IN, replaced by the board-driver work on the board semaphores (drivers/UTIL). Delete
// this file when it merges.

#include "pending/board_semaphores.h"

#include "platform/nucleus/nucleus.h"

namespace {
const char* const kNames[SM_MAX_NUM] = {"I2C",      "CAM_I2C",   "SM_CP_COMMAND", "SM_DSP",
                                        "SM_SETTINGS", "SM_AUDIO", "SM_TOUCHKEY", "SM_GRAFIX",
                                        "SM_GUI_EV", "SM_SCREEN"};
NU_SEMAPHORE g_semaphores[SM_MAX_NUM];
bool g_created = false;
bool Valid(int index) { return index >= 0 && index < SM_MAX_NUM; }
}  // namespace

int Semaphore_Init() {
  if (g_created) return 0;
  for (int i = 0; i < SM_MAX_NUM; ++i) {
    g_semaphores[i] = NU_SEMAPHORE{};
    const STATUS status =
        NU_Create_Semaphore(&g_semaphores[i], const_cast<CHAR*>(kNames[i]), 1, NU_FIFO);
    if (status != NU_SUCCESS) return status;
  }
  g_created = true;
  return 0;
}

int Semaphore_P(int index) {
  if (!Valid(index)) return NU_INVALID_SEMAPHORE;
  return NU_Obtain_Semaphore(&g_semaphores[index], NU_SUSPEND);
}

int Semaphore_V(int index) {
  if (!Valid(index)) return NU_INVALID_SEMAPHORE;
  return NU_Release_Semaphore(&g_semaphores[index]);
}

namespace pending {
void ForgetBoardSemaphores() { g_created = false; }
}  // namespace pending
