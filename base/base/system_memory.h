// The system memory pool "SYS_MEM": queue buffers, HISR stacks, driver rings. The start-up
// makes it before the debug port takes its rings from it; every layer allocates from it.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

extern NU_MEMORY_POOL gSYS_MemoryPool;

void SystemMemory_Init();
