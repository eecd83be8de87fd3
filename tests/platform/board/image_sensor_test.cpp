// The image sensor model: its power, reset and clock gating on the board's lines, paged
// registers over the two-wire bus, the gain it reports for the scene, the frames it streams
// and how the registers the driver's tables write change the picture.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/board/image_sensor.h"
#include "platform/board/two_wire.h"
#include "platform/dm340/bus.h"
#include "../dm340/chip_fixture.h"
#include "two_wire_master.h"

namespace {

using board::ImageSensor;
using Trace = std::vector<std::string>;

constexpr unsigned kSda = 5, kScl = 6;
constexpr uint32_t kFsel3 = dm340::Gpio::kBase + 0x2A;  // the function field of GIO 33..40

class SensorTest : public dm340_test::ChipTest {
 public:
  void SetUp() override {
    ChipTest::SetUp();
    bus.add(&sensor);
    master.line(kSda, true);
    master.line(kScl, true);
    sensor.set_sink([this](const std::vector<uint8_t>& f, unsigned w, unsigned h) {
      last = f;
      width = w;
      height = h;
      ++frames;
    });
  }

  void output(unsigned line, bool high) {
    const uint32_t bank = 2 * (line / 16);
    const uint16_t bit = static_cast<uint16_t>(1u << (line % 16));
    REG16(dm340::Gpio::kBase + (high ? 0x0C : 0x12) + bank) = bit;
    REG16(dm340::Gpio::kBase + bank) &= static_cast<uint16_t>(~bit);
  }
  void clock(bool on) { REG16(kFsel3) = on ? (1 << 6) : 0; }
  void power_up() {
    output(ImageSensor::kPower, true);
    clock(true);
    output(ImageSensor::kReset, true);
  }
  bool set(uint8_t page, uint8_t reg, uint8_t value) {
    return master.write(ImageSensor::kAddress, {0xFC, page}) &&
           master.write(ImageSensor::kAddress, {reg, value});
  }
  int get(uint8_t page, uint8_t reg) {
    uint8_t v = 0;
    if (!master.write(ImageSensor::kAddress, {0xFC, page})) return -1;
    return master.read(ImageSensor::kAddress, reg, &v, 1) ? v : -1;
  }
  void start_stream() { ASSERT_TRUE(set(0x07, 0x66, 0x01)); }
  // Y of the pixel pair at (x, y) of the last frame, and its chroma.
  int luma(unsigned x, unsigned y) const { return last[(y * width + (x & ~1u)) * 2 + 1]; }
  int cb(unsigned x, unsigned y) const { return last[(y * width + (x & ~1u)) * 2]; }
  int cr(unsigned x, unsigned y) const { return last[(y * width + (x & ~1u)) * 2 + 2]; }

  board::TwoWireBus bus{chip.gpio, kScl, kSda, 0};
  ImageSensor sensor{events, chip.gpio};
  board_test::TwoWireMaster master{kScl, kSda};
  std::vector<uint8_t> last;
  unsigned width = 0, height = 0, frames = 0;
};

TEST_F(SensorTest, AnswersOnlyPoweredOutOfResetAndClocked) {
  struct Case { const char* name; bool power, reset, clock, answers; };
  const Case kCases[] = {
      {"all off", false, false, false, false},
      {"power only", true, false, false, false},
      {"no clock", true, true, false, false},
      {"held in reset", true, false, true, false},
      {"no power", false, true, true, false},
      {"all on", true, true, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    output(ImageSensor::kPower, c.power);
    output(ImageSensor::kReset, c.reset);
    clock(c.clock);
    EXPECT_EQ(master.write(ImageSensor::kAddress, {0x29, 0x05}), c.answers);
    EXPECT_EQ(sensor.answering(), c.answers);
  }
  bus.clear_trace();
  ASSERT_TRUE(set(0, 0x00, 0xAA));
  EXPECT_EQ(get(0, 0x00), 0xAA);
  // Stopping the clock starts the chip again from its reset values.
  clock(false);
  EXPECT_FALSE(master.write(ImageSensor::kAddress, {0xFC, 0x00}));
  clock(true);
  EXPECT_EQ(get(0, 0x00), 0x00);
  EXPECT_EQ(Trace(bus.trace()), (Trace{"W 2D: FC 00", "W 2D: 00 AA", "W 2D: FC 00", "W 2D: 00",
                                       "R 2D: AA (last)", "W 2D: NACK", "W 2D: FC 00",
                                       "W 2D: 00", "R 2D: 00 (last)"}));
}

TEST_F(SensorTest, PagesVersionsAndTheGainOfTheScene) {
  power_up();
  ASSERT_TRUE(set(0x07, 0x3A, 0x55));  // fault flags are read-only
  ASSERT_TRUE(set(0x00, 0x3A, 0x66));
  EXPECT_EQ(get(0x07, 0x3A), 0x00);
  EXPECT_EQ(get(0x00, 0x3A), 0x66);
  EXPECT_EQ(get(0x00, 0xB1), ImageSensor::kModuleVersion);
  EXPECT_EQ(get(0x00, 0xB3), ImageSensor::kSensorVersion);
  // A write transfer runs on through the registers after the first.
  ASSERT_TRUE(master.write(ImageSensor::kAddress, {0xFC, 0x05}));
  ASSERT_TRUE(master.write(ImageSensor::kAddress, {0x10, 1, 2, 3}));
  uint8_t got[3] = {};
  ASSERT_TRUE(master.read(ImageSensor::kAddress, 0x10, got, 3));
  EXPECT_EQ(got[2], 3);
  EXPECT_EQ(sensor.reg(5, 0x11), 2);

  // The driver picks its tables by this register: below 80 bright, 80..102 dim, 103 up dark.
  struct Case { unsigned light; int gain; };
  const Case kCases[] = {{100, 64}, {50, 80}, {16, 148}, {25, 112}, {0, 255}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.light);
    sensor.set_light(c.light);
    EXPECT_EQ(get(0x00, 0xF8), c.gain);
  }
  ASSERT_TRUE(set(0x00, 0xF8, 0x00));
  EXPECT_EQ(get(0x00, 0xF8), 255);
}

TEST_F(SensorTest, StreamsFifteenFramesASecondAtTheReadoutSize) {
  power_up();
  events.advance(sim::kSecond);
  EXPECT_EQ(frames, 0u) << "no stream before the start-up table";
  start_stream();
  events.advance(sim::kSecond + sim::kMilli);
  EXPECT_EQ(frames, 15u);
  EXPECT_EQ(width, 800u);
  EXPECT_EQ(height, 600u);
  ASSERT_EQ(last.size(), 800u * 600 * 2);
  // Full range 4:2:2 Cb Y0 Cr Y1: white and black bars reach 255 and 0 with neutral chroma.
  EXPECT_EQ(luma(10, 10), 255);
  EXPECT_EQ(cb(10, 10), 128);
  EXPECT_EQ(cr(10, 10), 128);
  EXPECT_EQ(luma(790, 10), 0);
  EXPECT_EQ(cb(790, 10), 128);
  EXPECT_EQ(cr(550, 10), 255) << "the red bar";

  ASSERT_TRUE(set(0x01, 0x01, 0x01));
  events.advance(ImageSensor::kFramePeriod);
  EXPECT_EQ(width, 1600u);
  EXPECT_EQ(height, 1200u);
  EXPECT_EQ(last.size(), 1600u * 1200 * 2);

  // Power gone: the stream stops and stays stopped until a new start-up table.
  output(ImageSensor::kPower, false);
  const unsigned before = frames;
  output(ImageSensor::kPower, true);
  events.advance(sim::kSecond);
  EXPECT_EQ(frames, before);
}

TEST_F(SensorTest, ThePictureFollowsTheSettingRegisters) {
  power_up();
  start_stream();
  struct Write { uint8_t page, reg, value; };
  struct Case {
    const char* name;
    std::vector<Write> writes;
    unsigned light;
    int white_y, white_cb, white_cr, left_y;  // the white bar and the picture's left edge
  };
  const Case kCases[] = {
      {"neutral", {}, 100, 255, 128, 128, 255},
      {"brightness step 0", {{0, 0x29, 0x01}, {0, 0x2A, 0x70}}, 100, 173, 128, 128, 173},
      {"brightness step 8", {{0, 0x29, 0x06}, {0, 0x2A, 0x80}}, 100, 255, 128, 128, 255},
      {"grey", {{0, 0x25, 0x08}}, 100, 255, 128, 128, 255},
      {"sepia", {{0, 0x25, 0x01}}, 100, 255, 108, 148, 255},
      {"negative", {{0, 0x25, 0x04}}, 100, 0, 128, 128, 0},
      {"mirrored", {{0, 0x75, 0x06}}, 100, 255, 128, 128, 0},
      {"dark scene, automatic", {}, 10, 102, 128, 128, 102},
      {"dark scene, night", {{2, 0x02, 0x8E}}, 10, 204, 128, 128, 204},
      {"dark scene, ISO 400", {{0, 0x6C, 0xB8}}, 10, 204, 128, 128, 204},
      {"dark scene, ISO 100", {{0, 0x6C, 0x98}}, 10, 51, 128, 128, 51},
      // Gains of 0.6 and 1.7 (0x4D, 0xDA): the white bar's red drops, its blue stays at its top.
      {"incandescent", {{0x22, 0x7A, 0x02}, {0x22, 0x7C, 0x4D}, {0x22, 0x7D, 0xDA}}, 100, 225,
       145, 77, 225},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Write defaults[] = {{0, 0x29, 0x04}, {0, 0x2A, 0x00}, {0, 0x25, 0x00},
                              {0, 0x75, 0x04}, {2, 0x02, 0x0E}, {0, 0x6C, 0xA7},
                              {0x22, 0x7A, 0x00}};
    for (const auto& w : defaults) ASSERT_TRUE(set(w.page, w.reg, w.value));
    for (const auto& w : c.writes) ASSERT_TRUE(set(w.page, w.reg, w.value));
    sensor.set_light(c.light);
    events.advance(ImageSensor::kFramePeriod);
    const unsigned white_x = 800 / 16;
    const unsigned white_y = 600 / 3;  // in the bars, clear of the moving square
    const unsigned bx = c.name == std::string("mirrored") ? 799 - white_x : white_x;
    EXPECT_EQ(luma(bx, white_y), c.white_y);
    EXPECT_EQ(cb(bx, white_y), c.white_cb);
    EXPECT_EQ(cr(bx, white_y), c.white_cr);
    EXPECT_EQ(luma(0, white_y), c.left_y);
  }
}

TEST_F(SensorTest, ADischargeKnocksTheSensorOutUntilAPowerCycle) {
  power_up();
  ASSERT_TRUE(set(0, 0x00, 0xAA));
  start_stream();
  events.advance(sim::kSecond);
  const unsigned before = frames;
  sensor.set_discharge(true);
  EXPECT_FALSE(master.write(ImageSensor::kAddress, {0xFC, 0x00}));
  events.advance(sim::kSecond);
  EXPECT_EQ(frames, before);
  sensor.set_discharge(false);
  // It answers again, but from its reset state and with the fault latched.
  EXPECT_EQ(get(0, 0x00), 0x00);
  EXPECT_EQ(get(7, 0x3A), 0x01);
  output(ImageSensor::kPower, false);
  output(ImageSensor::kPower, true);
  EXPECT_EQ(get(7, 0x3A), 0x00);
  start_stream();
  events.advance(sim::kSecond + sim::kMilli);
  EXPECT_EQ(frames, before + 15);
}

}  // namespace
