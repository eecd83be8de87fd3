// The board semaphores: ten named kernel semaphores, one per shared resource (a bus, the
// modem-side command path, the DSP image functions, the settings mirror, the codec, the
// touch-key lights, the screen), taken and given back by index around each critical sequence.
// Only the camera driver nests two: SM_CAM_I2C, then SM_I2C inside it.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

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

typedef struct _SemphoreInfo {
  const char* semname;
  UINT32 count;
  UINT32 flags;  // suspension order
  NU_SEMAPHORE smid;
} SEMAINFO;

extern SEMAINFO SemaphoreInfo[SM_MAX_NUM];
extern BOOL bSemaInited;

int Semaphore_Init();       // once; 0 or the status of the first creation refused
int Semaphore_P(int index); // waits without limit; 0 when obtained, else the kernel status
int Semaphore_V(int index); // 0 or the kernel status
