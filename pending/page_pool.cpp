// Stand-in: the page pool is not built yet, so a panic record has no block list.
// Replaced by the page pools and virtual allocation (base/base).

#include "pending/page_pool.h"

void PrintVirtualMemoryForPanicMode() {}
