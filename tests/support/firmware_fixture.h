// Shared set-up of the platform-base and driver tests: an armed panic service whose halt ends
// the test body instead of the machine, the lines the firmware wrote into the panic message
// history, and the non-fatal reports.

#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

// Thrown in place of the machine's halt; the test that expects a panic catches it.
struct PanicHalted {};

// Runs body and answers whether it ended in a panic.
template <typename Body>
bool Panics(Body&& body) {
  try {
    body();
  } catch (const PanicHalted&) {
    return true;
  }
  return false;
}

struct Report {
  std::string file;
  int line;
  int code;
};

class FirmwareTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Every line in the message history since SetUp, oldest first.
  std::vector<std::string> HistoryLines() const;
  bool HistoryHas(const std::string& text) const;

 public:
  static std::vector<Report>& reports();
};

}  // namespace testsupport
