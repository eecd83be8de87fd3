// The camera module's image sensor (with its companion processor) at address 45 on the
// two-wire bus of GPIO 5 and 6. It answers only while powered (GPIO 20 high), out of reset
// (GPIO 21 released high) and clocked (GPIO 36 switched to the chip's clock output); losing
// any of the three puts every register back to its reset value.
//
// Bus: registers are one byte addressed by one byte, in pages of 256. A write transfer's first
// byte selects a register, each following byte writes it and moves on to the next; a read
// transfer returns the selected register and the ones after it. Writing register 0xFC (on any
// page) selects the page of the following accesses.
//
// Registers this model gives a meaning (page:register, values as the driver's tables write them):
//   00:00       identity: the start-up tables write 0xAA, which the driver reads back to see
//               that the sensor is alive (reset value 0)
//   00:B1 00:B3 module and sensor versions (read-only)
//   00:F8       analog gain the automatic exposure chose for the scene (read-only): 48 plus
//               1600 / light %, 255 in the dark; the driver reads it to pick its low-light tables
//   07:3A       fault flags (read-only): 1 after a discharge knocked the sensor out, until the
//               next power cycle
//   07:66       1 starts the stream (every start-up table ends its set-up with it)
//   01:01       readout: 1 the full 1600 x 1200, 0 the 800 x 600 preview readout
//   00:29 00:2A brightness target, 16 bits, 0x400 neutral; each 0x100 is 32 levels of Y
//   00:25       effect: 0x08 grey, 0x01 sepia, 0x04 negative, 0x10 green, 0x02 aqua, else none
//   00:75       orientation, low two bits: 3 upside down, 2 mirrored, 1 both, 0 none
//   02:02       bit 7 night mode: the exposure may take twice the gain
//   00:6C       sensitivity: 0x98 ISO 100 (2x gain at most), 0xA8 ISO 200 (4x), 0xB8 ISO 400
//               (8x), anything else automatic (4x)
//   22:7A       white balance: 0 automatic (the colours as the scene has them), else fixed
//               with the red and blue gains 22:7C, 22:7D (0x80 is 1, 0x40 one half), which
//               multiply the scene's red and blue before the conversion
// Everything else reads back what was written.
//
// Frames: while streaming, ~15 a second, each the readout's width x height in 4:2:2 bytes
// Cb Y0 Cr Y1, full range (Y 0..255, chroma centred on 128, BT.601 weights), taken from the
// scene (a test pattern, or pictures of a source) and passed through the exposure, brightness,
// white balance, effect and orientation the registers set.

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/board/two_wire.h"
#include "platform/dm340/gpio.h"
#include "platform/port/simtime.h"

namespace board {

// What the lens sees: one RGB24 picture of the asked size for frame number `n`.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual void picture(unsigned width, unsigned height, uint64_t n, std::vector<uint8_t>* rgb) = 0;
};

// Colour bars over a grey ramp, with a small white square that moves a step each frame.
class TestPattern : public SceneSource {
 public:
  void picture(unsigned width, unsigned height, uint64_t n, std::vector<uint8_t>* rgb) override;
};

class ImageSensor : public TwoWireDevice {
 public:
  static constexpr uint8_t kAddress = 45;
  static constexpr unsigned kPower = 20, kReset = 21, kMasterClock = 36;
  static constexpr sim::Nanos kFramePeriod = sim::kSecond / 15;
  static constexpr uint8_t kPageSelect = 0xFC;
  static constexpr uint8_t kModuleVersion = 0x03, kSensorVersion = 0x02;

  using FrameSink = std::function<void(const std::vector<uint8_t>& cbycry, unsigned width,
                                       unsigned height)>;

  ImageSensor(sim::EventQueue& events, dm340::Gpio& gpio);
  ImageSensor(const ImageSensor&) = delete;
  ImageSensor& operator=(const ImageSensor&) = delete;

  // The scene. Light in % of a bright day (0 is dark); the source nullptr is the test pattern.
  void set_light(unsigned percent);
  void set_source(SceneSource* source) { source_ = source; }
  // A discharge: while on, the sensor is knocked out (no answer, registers at reset, fault
  // flag latched); after it ends the sensor answers again but needs its start-up table.
  void set_discharge(bool on);
  // Where the frames go (the chip's camera input).
  void set_sink(FrameSink sink) { sink_ = std::move(sink); }

  bool answering() const;
  bool streaming() const;
  unsigned width() const;
  unsigned height() const;
  uint8_t reg(uint8_t page, uint8_t address) const;
  uint8_t gain() const;
  uint64_t frames() const { return frames_; }

  // The picture the sensor would send now, as a frame carries it.
  void render(std::vector<uint8_t>* cbycry);

  // TwoWireDevice
  uint8_t address() const override { return kAddress; }
  bool begin(bool read) override;
  bool write(uint8_t byte) override;
  uint8_t read() override;

 private:
  void reset_registers();
  void lines_changed();
  void update_stream();
  void frame_due();
  uint8_t& at(uint8_t page, uint8_t address) { return regs_[page * 256u + address]; }
  const std::vector<uint8_t>& frame_now();

  // What turns the scene into a frame; the frame's rows are kept while it stays the same.
  struct Cooking {
    unsigned width = 0, height = 0;
    double exposure = 0, offset = 0, red_gain = 1, blue_gain = 1;
    uint8_t effect = 0;
    unsigned orientation = 0;
    bool operator==(const Cooking&) const = default;
  };

  sim::EventQueue& events_;
  dm340::Gpio& gpio_;
  std::vector<uint8_t> regs_;
  uint8_t page_ = 0;
  uint8_t pointer_ = 0;
  bool first_byte_ = false;
  bool was_answering_ = false;
  bool discharge_ = false;
  bool fault_ = false;
  unsigned light_ = 100;
  SceneSource* source_ = nullptr;
  TestPattern pattern_;
  FrameSink sink_;
  sim::EventId frame_event_ = 0;
  uint64_t frames_ = 0;
  std::vector<uint8_t> rgb_;
  std::vector<uint8_t> cooked_rgb_, cooked_;  // the scene the frame was last made from; the frame
  Cooking cooking_;
};

}  // namespace board
