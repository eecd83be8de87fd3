// STAND-IN for the kernel package's debugging agent, which this system never starts.

#include "pending/debug_agent.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<UINT32> g_notifications{0};
}

void* AGT_Allocate_Memory(UINT32 size, BOOL) { return std::calloc(1, size); }
void AGT_Deallocate_Memory(void* memory) { std::free(memory); }
void AGT_Received_Data_Notify() { ++g_notifications; }
UINT32 AGT_Received_Notifications() { return g_notifications; }
