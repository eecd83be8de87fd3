// Keeps a host library's own complaints off the console while it probes for a device: the
// sound library prints a dozen lines when the machine has no sound card, the windowing
// libraries a line when there is no display. phonesim says what it found in one line of its
// own instead. Only for set-up, before the board runs: every thread's standard error goes
// quiet for the while.

#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace phonesim {

class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace phonesim
