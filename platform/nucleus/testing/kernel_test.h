// The test harness for code that runs on the kernel: a GoogleTest fixture that boots a fresh
// machine in `fast` time with a 1 ms tick, runs the test body as a task, and tears everything
// down afterwards.
//
//   class CacheTest : public nucleus::testing::KernelTest {};
//   TEST_F(CacheTest, SecondReaderWaits) {
//     RunInTask([&] {
//       Spawn("READER", 20, [&] { ... });
//       NU_Sleep(5);
//       EXPECT_EQ(...);
//     });
//   }
//
// Interrupts come from a small stand-in of the harness's own rather than from the chip's
// interrupt controller and timer models, so that a kernel test depends on the kernel alone and
// raises exactly the source it means: numbered sources that tests raise, one IRQ line, and a vector table
// whose IRQ routine serves the pending sources lowest first through the kernel's LISR
// dispatch. Source 0 is the tick: an event every millisecond raises it and its routine calls
// TMT_Timer_Interrupt, as the board's timer interrupt does.

#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/simtime.h"

namespace nucleus::testing {

inline constexpr INT kTickSource = 0;
inline constexpr INT kTestSources = 32;

// Marks a source pending and asserts the IRQ line. From an event, a task or the controller.
void raise_interrupt(INT source);

class KernelTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // Boots a fresh machine (paused) whose initialisation is `init`, run as the application's
  // initialisation: before the scheduler, privileged, interrupts masked.
  void Boot(std::function<void()> init, machine::Config config = {});

  // Boots a machine whose one task "TEST" runs `body` at `priority`, and runs it until the body
  // returns. A body still running after `limit` of simulated time fails the test.
  void RunInTask(std::function<void()> body, OPTION priority = 10,
                 sim::Nanos limit = 60 * sim::kSecond);

  // A task whose control block and stack the fixture owns until teardown. Callable from the
  // initialisation, from tasks and from the controller while the machine is paused.
  NU_TASK* Spawn(const char* name, OPTION priority, std::function<void()> body,
                 OPTION preempt = NU_PREEMPT, UNSIGNED time_slice = 0,
                 OPTION auto_start = NU_START);

  // The same tick clock the kernel counts, for readable expectations.
  static UNSIGNED Ticks() { return NU_Retrieve_Clock(); }

 private:
  struct Slot {
    NU_TASK task{};
    std::vector<uint8_t> stack;
    std::function<void()> body;
  };
  static VOID Trampoline(UNSIGNED argc, VOID* argv);
  std::deque<std::unique_ptr<Slot>> slots_;
};

}  // namespace nucleus::testing
