// STAND-IN for the kernel package's debugging agent, which this system never starts. Replaced
// only if the agent is ever brought in; the agent serial adapter calls these three services.

#pragma once

#include "base/types.h"

void* AGT_Allocate_Memory(UINT32 size, BOOL persistent);
void AGT_Deallocate_Memory(void* memory);
// Received characters are waiting on the agent's port.
void AGT_Received_Data_Notify();
// How often the agent was told (for tests).
UINT32 AGT_Received_Notifications();
