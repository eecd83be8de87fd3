// The capacitive touch-key controller behind the keypad (an MCS2000-class part) and the touch
// module it sits on: nine sensing pads in a 3 x 3 grid (the centre one is the mechanical OK key
// and has no pad), up to four light guides lit by the controller's LED outputs, and a few pins
// strapped so that the firmware can tell the module's revision.
//
// Wiring: its own bit-banged two-wire bus on GPIO 30 (clock) and 31 (data), reset on GPIO 23
// (active low, pulled up on the board), power on GPIO 32 (active high, pulled down on the
// board). The controller answers at 0b01000xy, x and y strapped on the module.
//
// Registers (8-bit). A write transfer's first byte selects a register, later bytes write it and
// the ones after it; a read transfer reads from the selected register on.
//   0x00        SEL   write: bits 7..4 a pin, bits 3..0 a command; command 2 samples the pin
//                     (ready 15 us later). Read: the last sample, 0 while one is under way.
//   0x01        MODE  kept (the firmware writes 0xF8, 0xF4 and 0xF0)
//   0x02, 0x03  SPEN  pin enables, pins 0..7 and 8..15; an LED output drives only when enabled
//   0x06        TRAP  a plain register: the firmware writes a value and reads it back to see
//                     that the controller has not reset itself
//   0x08..0x0F  LED   the LED level of pin p in the low nibble of 8 + p / 2 for even p, the
//                     high nibble for odd p
//   0x10..0x1F  CFG   configuration, kept
//   0x20..0x2F  PRE   precharge of pin 0..15 (reset 0xFF)
//   0x30..0x3F  DIS   discharge of pin 0..15 (reset 0)
// Every register but PRE resets to 0. Registers from 0x40 up do not exist: writes are not
// acknowledged and reads give 0xFF.
//
// Sensing: a sample charges the pin to its precharge level and bleeds it off through a current
// set by its discharge setting; what is left is the reading. A pad of capacitance C (in
// discharge-setting units), with a finger adding to it, reads
//   raw = clamp(6 x (C + finger - discharge) + (precharge - discharge) / 10, 0, 255)
// so raising the discharge lowers the reading, a saturated pad reads 255 and a covered pad
// reads higher than a free one. The module's pads are built so that the firmware's starting
// discharge settings land a few steps below the middle of each pad's range. A pin with no
// pad reads as a tiny capacitance; the LED pins and the revision straps a little more.
//
// Power-off or reset puts every register back; the controller answers the bus again 50 us
// after both power and reset are up.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/board/two_wire.h"
#include "platform/dm340/gpio.h"
#include "platform/port/simtime.h"

namespace board {

class TouchKeyController : public TwoWireDevice {
 public:
  static constexpr unsigned kScl = 30, kSda = 31, kReset = 23, kPower = 32;
  static constexpr uint8_t kBaseAddress = 0x20;
  static constexpr unsigned kPins = 16, kPads = 9, kGuides = 4;
  static constexpr sim::Nanos kBootTime = 50 * sim::kMicro;
  static constexpr sim::Nanos kSampleTime = 15 * sim::kMicro;
  static constexpr double kFingerCapacitance = 6.0;  // a whole finger squarely on a pad

  // The module revisions the board has been built with.
  enum class Module { kR80, kR90, kRA0, kRA2 };

  struct RegisterWrite {
    sim::Nanos at;
    uint8_t reg;
    uint8_t value;
  };

  TouchKeyController(sim::EventQueue& events, dm340::Gpio& gpio, Module module = Module::kRA2,
                     unsigned address_straps = 0);
  TouchKeyController(const TouchKeyController&) = delete;
  TouchKeyController& operator=(const TouchKeyController&) = delete;
  ~TouchKeyController() override;

  // ---- The person's side ----
  // Pads are numbered by column from the top-left: 0 1 2 down the left column, 3 4 5 down the
  // middle, 6 7 8 down the right. Positions are in pad pitches: column and row 0..2.
  void touch(unsigned pad, double strength = 1.0);
  void place_finger(double column, double row, double strength = 1.0);
  void lift();
  bool finger_down() const { return finger_.has_value(); }
  int finger_pad() const;  // the pad nearest the finger, -1 when it is up
  // Moves the finger in a straight line from one pad to another over `duration`, touching down
  // at the start and staying on the last pad (lift() ends the touch). Steps every millisecond.
  void sweep(unsigned from, unsigned to, sim::Nanos duration, double strength = 1.0);

  // ---- Faults and drift for tests ----
  // A pin that always reads `raw` (a broken pad, a strap at a chosen value); nullopt heals it.
  void force_pin(unsigned pin, std::optional<uint8_t> raw);
  // Slow change of a pad's capacitance (temperature, moisture), in discharge-setting units.
  void set_drift(unsigned pad, double capacitance);
  // The controller resets itself (a supply dip, a discharge into the pad): registers back to
  // their reset values, so the firmware's trap no longer reads back.
  void glitch();
  // The next `count` bytes or addresses on the bus get no acknowledge.
  void refuse_next(unsigned count) { bus_.refuse_next(count); }

  // ---- What tests and the screen look at ----
  bool powered() const;
  bool running() const;  // powered, out of reset and booted
  uint8_t reg(uint8_t index) const { return regs_[index & 0x3F]; }
  uint8_t pin_led_level(unsigned pin) const;  // 0..15, 0 when the pin is not enabled
  uint8_t guide_level(unsigned guide) const;  // 0..15 of the guide's first pin; 0 when absent
  unsigned guides() const;                    // light guides the module has
  int pad_pin(unsigned pad) const;            // the controller pin of a pad, -1 for the centre
  uint8_t sample(unsigned pin) const;         // what a sample of the pin would read now
  uint8_t address() const override;

  // The register writes, the last kWritesKept at least (at most twice as many), oldest first.
  static constexpr size_t kWritesKept = 4096;
  const std::vector<RegisterWrite>& writes() const { return writes_; }
  void clear_writes() { writes_.clear(); }
  const std::vector<std::string>& trace() const { return bus_.trace(); }
  void clear_trace() { bus_.clear_trace(); }
  unsigned resets() const { return resets_; }  // power-ups, reset pulses and glitches seen

  // ---- The bus side ----
  bool begin(bool read) override;
  bool write(uint8_t byte) override;
  uint8_t read() override;
  void end() override;

 private:
  struct Finger {
    double column, row, strength;
  };

  void lines_changed();
  void reset_registers();
  void write_register(uint8_t reg, uint8_t value);
  double finger_capacitance(unsigned pad) const;
  void cancel_sweep();
  void sweep_step(unsigned from, unsigned to, sim::Nanos start, sim::Nanos duration,
                  double strength);

  sim::EventQueue& events_;
  dm340::Gpio& gpio_;
  Module module_;
  unsigned straps_;
  TwoWireBus bus_;

  std::array<uint8_t, 0x40> regs_{};
  bool was_running_ = false;
  sim::Nanos up_since_ = 0;  // when power and reset last both came up
  unsigned resets_ = 0;

  uint8_t pointer_ = 0;
  bool first_byte_ = true;
  uint8_t result_ = 0;
  sim::Nanos result_ready_ = 0;

  std::optional<Finger> finger_;
  sim::EventId sweep_event_ = 0;
  std::array<std::optional<uint8_t>, kPins> forced_{};
  std::array<double, kPads> drift_{};
  std::vector<RegisterWrite> writes_;
};

}  // namespace board
