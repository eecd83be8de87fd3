// Stand-in for the page pool of the paged memory window (platform base). The work that builds
// the page pools replaces this header and page_pool.cpp.

#pragma once

// The page pool's block list into the panic message history.
void PrintVirtualMemoryForPanicMode();
