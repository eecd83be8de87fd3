// The camera set of the two-wire bus against the bus model, with a camera module beside the
// codec: multi-byte register addresses and data blocks, reads of any length, the stop after
// every transfer, the byte gaps on the microsecond timer, and a count it must refuse.

#include "drivers/I2C/i2c.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/GIO/board_lines.h"
#include "tests/drivers/audio/audio_board.h"

namespace {

using Trace = std::vector<std::string>;

// A companion processor with a 16-bit register address: the first two bytes written select
// it, later bytes are kept; reads return a fixed byte sequence.
class CameraModule : public board::TwoWireDevice {
 public:
  uint8_t address() const override { return 0x3C; }
  bool write(uint8_t byte) override {
    written.push_back(byte);
    return true;
  }
  uint8_t read() override { return reads[next++ % reads.size()]; }
  std::vector<uint8_t> written;
  std::vector<uint8_t> reads = {0x5A, 0xC3, 0x0F};
  size_t next = 0;
};

class I2cCameraTest : public audio_test::AudioBoardTest {
 protected:
  void SetUp() override {
    AudioBoardTest::SetUp();
    bus.add(&camera);
    chip.gpio.on_change(DM340_GIO_AP_SDA, [this](bool high) {
      if (high && chip.gpio.level(DM340_GIO_AP_SCL)) ++stops;
    });
  }
  void StartInTask() override {
    AudioBoardTest::StartInTask();
    DM320_GIO_BitSet(DM340_GIO_AK_RESET);
  }

  CameraModule camera;
  int stops = 0;  // data rising while the clock is high
};

TEST_F(I2cCameraTest, WritesSendTheRegisterBytesThenTheData) {
  Run([&] {
    const UCHAR regs[] = {0x12, 0x34};
    const UCHAR data[] = {0xFF, 0x01, 0x80};
    bus.clear_trace();
    const sim::Nanos start = sim::events().now();
    EXPECT_TRUE(DM320_I2C_Camera_WriteData(0x3C, regs, 2, data, 3));
    // Five bytes after the address, each followed by 30 us.
    EXPECT_GE(sim::events().now() - start, 6 * 30 * sim::kMicro);
    EXPECT_TRUE(DM320_I2C_Camera_WriteData(0x3C, regs, 2, nullptr, 0));
    EXPECT_EQ(Trace(bus.trace()), (Trace{"W 3C: 12 34 FF 01 80", "W 3C: 12 34"}));
    EXPECT_EQ(stops, 2) << "each transfer ends in a stop, whatever its last bit";
    // The codec on the same lines is not disturbed.
    EXPECT_TRUE(DM320_I2C_AK2440_Write(I2C_AK2443_ID, 0x05, 0x11));
    EXPECT_EQ(codec.reg(5), 0x11);
    EXPECT_TRUE(Line(DM340_GIO_AP_SDA));
    EXPECT_TRUE(Line(DM340_GIO_AP_SCL));
  });
}

TEST_F(I2cCameraTest, ReadsAcknowledgeAllButTheLastByte) {
  Run([&] {
    UCHAR regs[] = {0x00, 0x07};
    UCHAR buf[4] = {};
    UCHAR count = 3;
    bus.clear_trace();
    EXPECT_TRUE(DM320_I2C_Camera_ReadData(0x3C, regs, 2, buf, &count));
    EXPECT_EQ(buf[0], 0x5A);
    EXPECT_EQ(buf[1], 0xC3);
    EXPECT_EQ(buf[2], 0x0F);
    EXPECT_EQ(buf[3], 0) << "nothing past the count";
    count = 1;
    camera.next = 0;
    EXPECT_TRUE(DM320_I2C_Camera_ReadData(0x3C, regs, 2, buf, &count));
    EXPECT_EQ(Trace(bus.trace()), (Trace{"W 3C: 00 07", "R 3C: 5A C3 0F (last)", "W 3C: 00 07",
                                         "R 3C: 5A (last)"}));
    EXPECT_EQ(stops, 2);
    EXPECT_TRUE(Line(DM340_GIO_AP_SDA));
  });
}

TEST_F(I2cCameraTest, AMissingModuleAndAZeroCountAreRefused) {
  Run([&] {
    const UCHAR regs[] = {0x12, 0x34};
    UCHAR buf[2] = {};
    bus.clear_trace();
    EXPECT_FALSE(DM320_I2C_Camera_WriteData(0x3D, regs, 2, regs, 2));
    UCHAR count = 2;
    EXPECT_FALSE(DM320_I2C_Camera_ReadData(0x3D, const_cast<UCHAR*>(regs), 2, buf, &count));
    EXPECT_EQ(Trace(bus.trace()), (Trace{"W 3D: NACK", "W 3D: NACK"}));
    EXPECT_EQ(stops, 2);

    // A count of 0 would read 255 bytes into a two-byte buffer.
    bus.clear_trace();
    count = 0;
    EXPECT_FALSE(DM320_I2C_Camera_ReadData(0x3C, const_cast<UCHAR*>(regs), 2, buf, &count));
    EXPECT_TRUE(bus.trace().empty());
    EXPECT_EQ(stops, 2);
  });
}

}  // namespace
