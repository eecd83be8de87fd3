// The two-wire bus model against a bit-banging master that drives the GPIO registers the way
// the firmware's drivers do: a line is pulled low as an output at 0, released as an input.

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/board/two_wire.h"
#include "platform/dm340/bus.h"
#include "../dm340/chip_fixture.h"
#include "two_wire_master.h"

namespace {

constexpr unsigned kSda = 5, kScl = 6;  // the codec's bus

// A device with a register file: the first byte written selects a register, later bytes fill
// it and the following ones; reads continue from the selected register.
class RegisterDevice : public board::TwoWireDevice {
 public:
  explicit RegisterDevice(uint8_t address) : address_(address) {}
  uint8_t address() const override { return address_; }
  bool begin(bool) override { first_ = true; return true; }
  bool write(uint8_t byte) override {
    if (first_) index_ = byte;
    else regs[index_++ % regs.size()] = byte;
    first_ = false;
    return true;
  }
  uint8_t read() override { return regs[index_++ % regs.size()]; }
  std::array<uint8_t, 16> regs{};

 private:
  uint8_t address_;
  uint8_t index_ = 0;
  bool first_ = true;
};

class TwoWireTest : public dm340_test::ChipTest {
 protected:
  void line(unsigned n, bool high) { master_.line(n, high); }
  bool sense(unsigned n) { return master_.sense(n); }
  void start() { master_.start(); }
  void stop() { master_.stop(); }
  bool send(uint8_t byte) { return master_.send(byte); }
  uint8_t receive(bool ack) { return master_.receive(ack); }

  board_test::TwoWireMaster master_{kScl, kSda};
  board::TwoWireBus bus{chip.gpio, kScl, kSda, 0};
  RegisterDevice codec{0x4F};
  RegisterDevice camera{0x3C};
};

TEST_F(TwoWireTest, WritesReachTheAddressedDeviceAndAreTraced) {
  bus.add(&codec);
  bus.add(&camera);
  start();
  EXPECT_TRUE(send(0x4F << 1));
  EXPECT_TRUE(send(0x02));
  EXPECT_TRUE(send(0x1A));
  EXPECT_TRUE(send(0x2B));
  stop();
  EXPECT_EQ(codec.regs[2], 0x1A);
  EXPECT_EQ(codec.regs[3], 0x2B);
  EXPECT_EQ(camera.regs[2], 0);
  EXPECT_EQ(bus.trace(), (std::vector<std::string>{"W 4F: 02 1A 2B"}));
}

TEST_F(TwoWireTest, ReadsShiftOutTheDeviceBytesAfterARepeatedStart) {
  bus.add(&codec);
  codec.regs[7] = 0xA5;
  codec.regs[8] = 0x3C;
  start();
  EXPECT_TRUE(send(0x4F << 1));
  EXPECT_TRUE(send(0x07));
  start();  // repeated start, then read
  EXPECT_TRUE(send((0x4F << 1) | 1));
  EXPECT_EQ(receive(true), 0xA5);
  EXPECT_EQ(receive(false), 0x3C);
  stop();
  EXPECT_EQ(bus.trace(), (std::vector<std::string>{"W 4F: 07", "R 4F: A5 3C (last)"}));
  EXPECT_TRUE(sense(kSda)) << "the device must let go of the data line after the transfer";
}

TEST_F(TwoWireTest, UnknownAddressesAndRefusedBytesAreNotAcknowledged) {
  bus.add(&codec);
  start();
  EXPECT_FALSE(send(0x10 << 1));
  stop();
  bus.refuse_next(1);
  start();
  EXPECT_FALSE(send(0x4F << 1));
  stop();
  start();
  EXPECT_TRUE(send(0x4F << 1));
  EXPECT_TRUE(send(0x01));
  stop();
  EXPECT_EQ(bus.trace(), (std::vector<std::string>{"W 10: NACK", "W 4F: NACK", "W 4F: 01"}));
}

// The trace holds ended transfers only, read at any point: a transfer under way shows once its
// stop has come, and clearing the trace in the middle of one keeps it. A NACK after a written
// byte names the byte.
TEST_F(TwoWireTest, TheTraceShowsEndedTransfersWheneverItIsRead) {
  bus.add(&codec);
  EXPECT_TRUE(master_.write(0x4F, {0x01, 0x11}));
  start();
  EXPECT_TRUE(send(0x4F << 1));
  EXPECT_TRUE(send(0x02));
  EXPECT_EQ(bus.trace(), (std::vector<std::string>{"W 4F: 01 11"}));
  bus.clear_trace();
  EXPECT_TRUE(bus.trace().empty());
  bus.refuse_next(1);
  EXPECT_FALSE(send(0x22));
  stop();
  EXPECT_EQ(bus.trace(), (std::vector<std::string>{"W 4F: 02 22 NACK"}));
  EXPECT_TRUE(master_.write(0x4F, {0x03}));
  EXPECT_EQ(bus.trace(), (std::vector<std::string>{"W 4F: 02 22 NACK", "W 4F: 03"}));
}

}  // namespace
