// Small fakes of the scheduler's clock and the processor's interrupt inputs, and a fixture
// with the chip's models on the bus, for the device-model tests.

#pragma once

#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include <gtest/gtest.h>

#include "platform/arm926/lines.h"
#include "platform/dm340/bus.h"
#include "platform/dm340/chip.h"
#include "platform/port/simtime.h"
#include "tests/support/manual_clock.h"

namespace dm340_test {

// The processor's inputs: the levels last driven and how often each was driven.
class FakeLines : public arm926::InterruptLines {
 public:
  void set_irq(bool asserted) override {
    irq = asserted;
    ++irq_writes;
  }
  void set_fiq(bool asserted) override {
    fiq = asserted;
    ++fiq_writes;
  }
  bool irq = false;
  bool fiq = false;
  int irq_writes = 0;
  int fiq_writes = 0;
};

// Every model of the chip on the bus, driven through REG16 as the firmware drives them.
class ChipTest : public ::testing::Test {
 protected:
  void SetUp() override { chip.attach(); }
  void TearDown() override { chip.detach(); }

  testsupport::ManualClock events;
  FakeLines lines;
  dm340::Chip chip{events, lines};
};

}  // namespace dm340_test
