// The USB controller model from both sides: the register handshakes of endpoint 0 and the bulk
// endpoints as the host's transactions see them, the interrupt flags, stalls, addressing,
// the DMA channels and the cable.

#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/dm340/chip_fixture.h"

namespace {

using dm340::UsbController;
using dm340::UsbHandshake;

constexpr uint32_t kBase = UsbController::kBase;
constexpr uint32_t kPower = kBase + 0x01, kIntrTx = kBase + 0x02, kIntrRx = kBase + 0x04,
                   kIntrTxE = kBase + 0x06, kIntrRxE = kBase + 0x08, kIntrUsb = kBase + 0x0A,
                   kIntrUsbE = kBase + 0x0B, kIndex = kBase + 0x0E, kCsr = kBase + 0x12,
                   kRxCsr = kBase + 0x16, kCount = kBase + 0x18, kFaddr = kBase + 0x00;
constexpr uint32_t kFifo0 = kBase + 0x20, kFifo1 = kBase + 0x24, kFifo2 = kBase + 0x28;
constexpr uint32_t kDmaCntl1 = kBase + 0x204;
constexpr uint32_t kIntcIrq0 = 0x00030508, kIntcEint0 = 0x00030528;

class UsbcTest : public dm340_test::ChipTest {
 protected:
  void SetUp() override {
    ChipTest::SetUp();
    REG8(kPower) = 0x60;  // soft connect, high-speed enable
    usb().set_cable(true);
    REG16(kIntrTxE) = 0xFFFF;
    REG16(kIntrRxE) = 0xFFFE;
    REG8(kIntrUsbE) = 0xF7;
    usb().bus_reset(true);
    REG8(kIntrUsb).read();
  }
  UsbController& usb() { return chip.usb; }
  bool irq_pending() {
    const bool p = REG16(kIntcIrq0).read() & (1u << UsbController::kIrq);
    REG16(kIntcIrq0) = 1u << UsbController::kIrq;
    return p;
  }
  static std::vector<uint8_t> setup_bytes(uint8_t type, uint8_t req, uint16_t length) {
    return {type, req, 0, 1, 0, 0, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
  }
};

TEST_F(UsbcTest, ControlReadRunsThroughSetupDataAndStatus) {
  REG16(kIntcEint0) = 1u << UsbController::kIrq;
  irq_pending();
  EXPECT_EQ(usb().setup(0, setup_bytes(0x80, 6, 18)), UsbHandshake::kAck);
  EXPECT_TRUE(irq_pending());
  EXPECT_EQ(REG16(kIntrTx), 0x0001);
  EXPECT_EQ(REG16(kIntrTx), 0x0000);  // read clears
  REG8(kIndex) = 0;
  EXPECT_EQ(REG16(kCsr) & 0x01, 0x01);
  EXPECT_EQ(REG8(kCount), 8);
  std::vector<uint8_t> got(8);
  for (auto& b : got) b = REG8(kFifo0);
  EXPECT_EQ(got, setup_bytes(0x80, 6, 18));

  std::vector<uint8_t> data;
  REG16(kCsr) = 0x40;  // served; the data stage comes
  EXPECT_EQ(usb().in(0, 0, &data), UsbHandshake::kNak);
  REG32(kFifo0) = 0x04030201;
  REG8(kFifo0) = 5;
  REG16(kCsr) = 0x0A;  // TxPktRdy | DataEnd
  EXPECT_EQ(usb().in(0, 0, &data), UsbHandshake::kAck);
  EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(REG16(kIntrTx), 0);  // the last packet raises nothing until the status stage
  EXPECT_EQ(usb().out(0, 0, {}), UsbHandshake::kAck);
  EXPECT_EQ(REG16(kIntrTx), 1);
}

TEST_F(UsbcTest, RequestWithoutDataEndsWithTheHostsZeroLengthIn) {
  usb().setup(0, setup_bytes(0x00, 5, 0));
  REG16(kIntrTx).read();
  std::vector<uint8_t> data{9};
  EXPECT_EQ(usb().in(0, 0, &data), UsbHandshake::kNak);  // not served yet
  REG16(kCsr) = 0x48;
  EXPECT_EQ(usb().in(0, 0, &data), UsbHandshake::kAck);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(REG16(kIntrTx), 1);
  // The new address holds from the firmware's write on; the old one is not answered.
  REG8(kFaddr) = 7;
  EXPECT_EQ(usb().setup(0, setup_bytes(0x80, 0, 2)), UsbHandshake::kNoAnswer);
  EXPECT_EQ(usb().setup(7, setup_bytes(0x80, 0, 2)), UsbHandshake::kAck);
}

TEST_F(UsbcTest, StallsAndSetupEnd) {
  usb().setup(0, setup_bytes(0x80, 6, 18));
  REG16(kCsr) = 0x60;  // served, SendStall
  std::vector<uint8_t> data;
  EXPECT_EQ(usb().in(0, 0, &data), UsbHandshake::kStall);
  EXPECT_EQ(REG16(kCsr) & 0x24, 0x04);  // SentStall, SendStall gone
  REG16(kCsr) = 0;
  EXPECT_EQ(REG16(kCsr) & 0x04, 0);
  // A SETUP over one not served tells the firmware with SetupEnd.
  usb().setup(0, setup_bytes(0x80, 6, 18));
  usb().setup(0, setup_bytes(0x80, 6, 9));
  EXPECT_EQ(REG16(kCsr) & 0x11, 0x11);
  REG16(kCsr) = 0x80;
  EXPECT_EQ(REG16(kCsr) & 0x10, 0);
  // A bulk OUT endpoint stalled by its SendStall bit.
  REG8(kIndex) = 1;
  REG16(kRxCsr) = 0x20;
  const uint8_t byte[1] = {1};
  EXPECT_EQ(usb().out(0, 1, byte), UsbHandshake::kStall);
  EXPECT_EQ(REG16(kRxCsr) & 0x40, 0x40);
}

TEST_F(UsbcTest, BulkOutHoldsOnePacketUntilReleased) {
  const std::vector<uint8_t> packet(100, 0xAB);
  EXPECT_EQ(usb().out(0, 1, packet), UsbHandshake::kAck);
  EXPECT_EQ(REG16(kIntrRx), 0x0002);
  EXPECT_EQ(usb().out(0, 1, packet), UsbHandshake::kNak);
  REG8(kIndex) = 1;
  EXPECT_EQ(REG16(kRxCsr) & 1, 1);
  EXPECT_EQ(REG16(kCount), 100);
  EXPECT_EQ(REG32(kFifo1), 0xABABABABu);
  REG8(kRxCsr) = 0;  // released
  EXPECT_EQ(REG16(kRxCsr) & 1, 0);
  EXPECT_EQ(usb().out(0, 1, packet), UsbHandshake::kAck);
  // Endpoints the other way round get no answer.
  std::vector<uint8_t> data;
  EXPECT_EQ(usb().in(0, 1, &data), UsbHandshake::kNoAnswer);
  EXPECT_EQ(usb().out(0, 2, packet), UsbHandshake::kNoAnswer);
  // An IN endpoint sends what its FIFO holds once TxPktRdy is set.
  REG8(kIndex) = 2;
  REG8(kFifo2) = 0x42;
  EXPECT_EQ(usb().in(0, 2, &data), UsbHandshake::kNak);
  REG8(kCsr) = 0x01;
  EXPECT_EQ(usb().in(0, 2, &data), UsbHandshake::kAck);
  EXPECT_EQ(data, std::vector<uint8_t>{0x42});
  EXPECT_EQ(REG16(kIntrTx) & 0x04, 0x04);
}

TEST_F(UsbcTest, DmaCopiesTheWaitingPacketOrReportsABusError) {
  alignas(4) static uint8_t buffer[64];
  const std::vector<uint8_t> packet{1, 2, 3, 4, 5, 6, 7, 8};
  usb().out(0, 1, packet);
  REG16(kIntrRx).read();
  REG32(kDmaCntl1 + 4) = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer));
  REG32(kDmaCntl1 + 8) = 8;
  REG32(kDmaCntl1) = (1u << 4) | 1u;
  EXPECT_EQ(REG32(kDmaCntl1), 1u << 4);  // done, no error
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), packet);
  EXPECT_EQ(REG32(kDmaCntl1 + 4), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer)) + 8);
  REG8(kIndex) = 1;
  EXPECT_EQ(REG16(kRxCsr) & 1, 0);
  EXPECT_EQ(REG16(kIntrRx), 0x0002);
  // No packet waiting: a bus error, nothing moved.
  REG32(kDmaCntl1) = (1u << 4) | 1u;
  EXPECT_EQ(REG32(kDmaCntl1) & 0x101, 0x100u);
}

TEST_F(UsbcTest, CableOutDisconnectsAndResetFollowsTheHostsSpeed) {
  EXPECT_TRUE(usb().high_speed());
  EXPECT_EQ(REG8(kPower) & 0x10, 0x10);
  REG8(kPower) = 0x40;  // high-speed enable off
  EXPECT_FALSE(usb().bus_reset(true));
  EXPECT_EQ(REG8(kIntrUsb), 0x04);
  REG8(kPower) = 0x60;
  EXPECT_FALSE(usb().bus_reset(false));
  REG8(kIntrUsb).read();
  usb().set_cable(false);
  EXPECT_FALSE(usb().attached());
  EXPECT_EQ(REG8(kIntrUsb), 0x20);
  std::vector<uint8_t> data;
  EXPECT_EQ(usb().in(0, 0, &data), UsbHandshake::kNoAnswer);
}

}  // namespace
