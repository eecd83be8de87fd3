// The codec set of the two-wire bus against the bus model and the codec: register writes and
// reads as the bus decodes them, a device that does not answer, and a bus whose semaphore
// cannot be had.

#include "drivers/I2C/i2c.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/GIO/board_lines.h"
#include "tests/drivers/audio/audio_board.h"

namespace {

using Trace = std::vector<std::string>;

class I2cCodecTest : public audio_test::AudioBoardTest {
 protected:
  void SetUp() override {
    AudioBoardTest::SetUp();
    chip.gpio.on_change(DM340_GIO_AP_SCL, [this](bool high) { clocks += high ? 1 : 0; });
  }
  void StartInTask() override {
    AudioBoardTest::StartInTask();
    DM320_GIO_BitSet(DM340_GIO_AK_RESET);  // the codec out of reset, as its driver leaves it
  }
  int clocks = 0;  // rising edges of the clock line
};

TEST_F(I2cCodecTest, RegisterWritesAndReadsReachTheCodec) {
  Run([&] {
    for (DM320_I2C_Speed speed : {eDM320_I2C_SPEED_400KHZ, eDM320_I2C_SPEED_100KHZ,
                                  static_cast<DM320_I2C_Speed>(7)}) {
      SCOPED_TRACE(speed);
      DM320_I2C_Init(speed);
      bus.clear_trace();
      clocks = 0;
      EXPECT_TRUE(DM320_I2C_AK2440_Write(I2C_AK2443_ID, 0x05, 0xA5));
      EXPECT_EQ(codec.reg(5), 0xA5);
      EXPECT_EQ(clocks, 1 + 3 * 9 + 1) << "start, three bytes with their acknowledges, stop";
      UCHAR value = 0;
      EXPECT_TRUE(DM320_I2C_AK2440_Read(I2C_AK2443_ID, 0x05, &value));
      EXPECT_EQ(value, 0xA5);
      EXPECT_TRUE(DM320_I2C_AK2440_Write_NOSEM(I2C_AK2443_ID, 0x06, 0x3C));
      EXPECT_EQ(Trace(bus.trace()), (Trace{"W 4F: 05 A5", "W 4F: 05", "R 4F: A5 (last)",
                                           "W 4F: 06 3C"}));
      // The bus is left idle, both lines high, the data line driven again.
      EXPECT_TRUE(Line(DM340_GIO_AP_SDA));
      EXPECT_TRUE(Line(DM340_GIO_AP_SCL));
      EXPECT_TRUE(chip.gpio.is_output(DM340_GIO_AP_SDA));
    }
  });
}

TEST_F(I2cCodecTest, ADeviceThatDoesNotAnswerGetsOnlyItsAddressAndTheStop) {
  Run([&] {
    bus.clear_trace();
    clocks = 0;
    EXPECT_FALSE(DM320_I2C_AK2440_Write(0x10, 0x05, 0xA5));
    EXPECT_EQ(clocks, 1 + 9 + 1);
    UCHAR value = 0x77;
    EXPECT_FALSE(DM320_I2C_AK2440_Read(0x10, 0x05, &value));
    EXPECT_EQ(value, 0x77);
    // A refused register byte ends the transfer there too.
    EXPECT_FALSE(DM320_I2C_AK2440_Write(I2C_AK2443_ID, 39, 0x01));
    EXPECT_EQ(Trace(bus.trace()), (Trace{"W 10: NACK", "W 10: NACK", "W 4F: 27 NACK"}));
    EXPECT_TRUE(Line(DM340_GIO_AP_SDA));
    EXPECT_TRUE(Line(DM340_GIO_AP_SCL));
    // The next transfer goes through: nothing was left half-way.
    EXPECT_TRUE(DM320_I2C_AK2440_Write(I2C_AK2443_ID, 0x05, 0x01));
  });
}

TEST_F(I2cCodecTest, WithoutTheBusSemaphoreTheLinesAreNotTouched) {
  with_semaphores = false;  // never created: the semaphore cannot be obtained
  Run([&] {
    bus.clear_trace();
    clocks = 0;
    EXPECT_FALSE(DM320_I2C_AK2440_Write(I2C_AK2443_ID, 0x05, 0xA5));
    UCHAR value = 0;
    EXPECT_FALSE(DM320_I2C_AK2440_Read(I2C_AK2443_ID, 0x05, &value));
    EXPECT_EQ(clocks, 0);
    EXPECT_TRUE(bus.trace().empty());
    EXPECT_EQ(codec.reg(5), 0);
  });
}

}  // namespace
