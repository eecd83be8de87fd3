// Shared set-up of the platform-base and driver tests that run on the kernel: a fresh machine
// per test whose task first starts the services every firmware component relies on (the
// object collector, an armed panic service whose halt ends the panicking test code instead of
// the machine), then runs the test body. Helpers read the lines the firmware wrote into the
// panic message history and the non-fatal reports it made.

#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/nucleus/testing/kernel_test.h"

namespace testsupport {

// Thrown in place of the machine's halt; Panics() catches it.
struct PanicHalted {};

// Runs body in the calling task and answers whether it ended in a panic. After a panic the
// task is given back what the panic took (preemption, interrupts, user mode), so the test can
// go on checking what the panic left.
bool Panics(const std::function<void()>& body);

struct Report {
  std::string file;
  int line;
  int code;
};

class FirmwareTest : public nucleus::testing::KernelTest {
 public:
  static std::vector<Report>& reports();

 protected:
  void TearDown() override;

  // Boots a machine whose test task starts the services, runs StartInTask, then body.
  void Run(std::function<void()> body, sim::Nanos limit = 60 * sim::kSecond);

  // What a test group needs set up inside the machine before each body.
  virtual void StartInTask() {}

  // The collector and an armed panic service in the running machine (Run does this first).
  static void StartServices();
  // One more panic in the same machine: the service armed again, with an empty history.
  static void Rearm();

  // Every line in the message history since the services started, oldest first.
  std::vector<std::string> HistoryLines() const;
  bool HistoryHas(const std::string& text) const;
};

}  // namespace testsupport
