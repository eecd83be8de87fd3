// The test programs' main: runs every test body on a low-address thread, as firmware tasks run,
// with SDRAM mapped at its physical addresses.

#include <cstdio>
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/port/sdram.h"
#include "platform/port/lowmem.h"

int main(int argc, char** argv) {
  int here = 0;
  port::note_main_stack(&here);
  testing::InitGoogleMock(&argc, argv);
  // Death tests re-run the binary instead of forking a process that has several threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  dm340::sdram_map();
  int rc = 1;
  port::LowThread runner(8u << 20, [&] { rc = RUN_ALL_TESTS(); }, "tests");
  runner.join();
  // The firmware's static objects are never destroyed on the phone, and here the machine they
  // would reach for is gone (a destructor's print would wait forever for a UART that a test's
  // panic left polled): the program ends without them.
  std::fflush(nullptr);
  std::_Exit(rc);
}
