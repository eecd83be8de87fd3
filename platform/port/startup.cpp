// Linked into every executable (phone_link_options): lays out the low 4 GB before anything
// else runs.
//
// 1. Address randomisation off. With it on, the kernel starts the program break anywhere up to
//    about 1 GB above the image, where it can meet the low thread stacks (MAP_32BIT lies at
//    1-2 GB); once the break cannot grow, glibc falls back to a high mmap and the heap leaves
//    the 32-bit space. Without it the break starts right after the image at 0x10000000 and has
//    the room up to 1 GB to itself, and every run of the same inputs sees the same addresses,
//    which fast-mode determinism wants anyway. The process re-executes itself once with the
//    personality flag set (as `setarch -R` would); if the host refuses, it carries on.
// 2. The C heap stays on the program break: glibc's main arena grows the break, the other
//    arenas and large blocks use mmap, which lies high. So all threads are sent to the main
//    arena and mmap'd blocks are switched off.
// 3. The paged memory window's virtual range is reserved, so that no stack or other mapping
//    takes it before the MMU model maps it.
//
// The constructor runs ahead of every C++ static constructor (priority 101 is the first one
// available to programs); glibc passes it the program's arguments.

#include <malloc.h>
#include <sys/mman.h>
#include <sys/personality.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uintptr_t kPagedWindowBase = 0x50000000;
constexpr size_t kPagedWindowSize = 0x02C00000;

void run_without_address_randomisation(char** argv) {
  const int current = personality(0xFFFFFFFF);
  if (current == -1 || (current & ADDR_NO_RANDOMIZE)) return;
  if (std::getenv("PHONE_KEEP_ASLR")) return;  // for debugging the port itself
  if (personality(static_cast<unsigned long>(current) | ADDR_NO_RANDOMIZE) == -1) return;
  execv("/proc/self/exe", argv);
  // The exec failed: keep running as we are, with randomisation, rather than not at all.
  personality(static_cast<unsigned long>(current));
}

__attribute__((constructor(101))) void lay_out_low_memory(int, char** argv, char**) {
  run_without_address_randomisation(argv);
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_ARENA_MAX, 1);
  void* want = reinterpret_cast<void*>(kPagedWindowBase);
  void* got = mmap(want, kPagedWindowSize, PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  if (got != want) std::fprintf(stderr, "port: cannot reserve the paged window at 0x50000000\n");
}

}  // namespace
