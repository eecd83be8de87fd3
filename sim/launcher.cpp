// phonesim's front door: starts the phone program, phonesim-core beside this file, with the
// host's address randomisation already off.
//
// The phone program wants randomisation off (platform/port/startup.cpp says why) and, started
// with it on, executes itself a second time to turn it off. That second start loads and
// relocates its hundred shared libraries twice over, which is mostly page faults and protection
// changes; on a virtual machine those are costly, and far more so while the other processors
// are busy. This program needs the C library only, so turning the flag off here costs next to
// nothing. When the host refuses the flag, the phone program is started as it is and decides
// for itself, as it does when started directly.

#include <sys/personality.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/exit_codes.h"

int main(int, char** argv) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  ssize_t dir = n > 0 && n < static_cast<ssize_t>(sizeof path) ? n : 0;  // past the last '/'
  while (dir > 0 && path[dir - 1] != '/') --dir;
  static const char kCore[] = "phonesim-core";
  if (dir == 0 || static_cast<size_t>(dir) + sizeof kCore > sizeof path) {
    std::fprintf(stderr, "phonesim: cannot tell where this program lies\n");
    return phonesim::kExitUsage;
  }
  std::memcpy(path + dir, kCore, sizeof kCore);

  const int current = personality(0xFFFFFFFF);
  if (current != -1 && !(current & ADDR_NO_RANDOMIZE) && std::getenv("PHONE_KEEP_ASLR") == nullptr)
    personality(static_cast<unsigned long>(current) | ADDR_NO_RANDOMIZE);
  execv(path, argv);
  std::fprintf(stderr, "phonesim: cannot start %s: %s\n", path, std::strerror(errno));
  return phonesim::kExitUsage;
}
