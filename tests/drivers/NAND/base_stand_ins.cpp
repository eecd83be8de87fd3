// Test stand-ins for the platform base's debug output and panic-mode query, for as long as the
// tree has no firmware debug output of its own (the test program adds this file only then).
// Lines are kept for the tests to read.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "DBGUTL/debug.h"
#include "base/panic.h"
#include "tests/drivers/NAND/printed.h"

UINT32 gDebugMask = DEFAULT_DEBUG_MASK;

namespace storage_test {
std::vector<std::string>& printed() {
  static std::vector<std::string> lines;
  return lines;
}
}  // namespace storage_test

namespace {
void keep(const char* fmt, va_list args, const char* end) {
  char line[256];
  std::vsnprintf(line, sizeof(line), fmt, args);
  storage_test::printed().push_back(std::string(line) + end);
}
}  // namespace

void sprintln(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  keep(fmt, args, "\r\n");
  va_end(args);
}

void sprint(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  keep(fmt, args, "");
  va_end(args);
}

BOOL IsPanicMode() { return TRUE; }
