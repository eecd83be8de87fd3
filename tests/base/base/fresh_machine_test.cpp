// A machine of the plain kernel harness (as the file system's and the database's fixtures run
// them) started after one that opened the panic history and paged the window in: nothing of
// the first is left bound to the second's kernel. With the panic armed, a debug line before
// any service starts and a first touch of the window after the services start again both go
// through without an assertion on a semaphore of the machine before.

#include <gtest/gtest.h>

#include <cstring>

#include "DBGUTL/debug.h"
#include "base/memory_pool.h"
#include "base/panic.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/testing/kernel_test.h"
#include "support/firmware_fixture.h"
#include "support/paged_memory.h"

namespace {

struct Services : testsupport::FirmwareTest {
  using FirmwareTest::StartServices;
};

// Writes the first byte of a new block of the page pool, which faults the page in.
void TouchTheWindow() { static_cast<volatile UINT8*>(VirtualAlloc(4096))[0] = 1; }

class FreshMachineTest : public nucleus::testing::KernelTest {
 protected:
  void TearDown() override {
    KernelTest::TearDown();
    ThePanic.m_PanicMode = true;
    if (halt_ != nullptr) SetPanicHaltRoutine(halt_);
  }
  PanicHaltRoutine halt_ = nullptr;
};

TEST_F(FreshMachineTest, NothingOfTheMachineBeforeWaitsOnItsKernel) {
  RunInTask([] {
    Services::StartServices();
    testsupport::PagedMemoryUp();
    TouchTheWindow();
    sprintln("the first machine's line");
  });
  KernelTest::TearDown();

  bool done = false;
  RunInTask([&, this] {
    // A panic stops this machine where it happens.
    std::memset(ThePanic.m_PanicBlock.Code, 0, sizeof ThePanic.m_PanicBlock.Code);
    halt_ = SetPanicHaltRoutine([] { nucleus::machine::request_stop(); });
    // Armed as the file system's tests arm it, with no services of its own.
    ThePanic.m_PanicMode = false;
    sprintln("a line with no history open");
    // The services started again, as the library's fixtures do inside the database's machine.
    Services::StartServices();
    SetPanicHaltRoutine([] { nucleus::machine::request_stop(); });
    testsupport::PagedMemoryUp();
    TouchTheWindow();
    ThePanic.m_PanicMode = true;
    done = true;
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(ThePanic.m_PanicBlock.Code[0], 0);
}

}  // namespace
