// Linked into every executable (phone_link_options): keeps the C heap below 4 GB.
//
// glibc's main arena grows the program break, which lies right above the low-linked image;
// the other arenas and large blocks use mmap, which lies high. So before any allocation of
// ours, and before any thread exists, all threads are sent to the main arena and mmap'd
// blocks are switched off. The constructor runs ahead of every C++ static constructor
// (priority 101 is the first one available to programs).

#include <malloc.h>

namespace {
__attribute__((constructor(101))) void confine_heap_to_program_break() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_ARENA_MAX, 1);
}
}  // namespace
