// The LCD module's controller (a Q7L0352): its command registers on the three-wire serial bus
// the ARM bit-bangs on GPIO 38 (data), 39 (chip select, active low) and 40 (clock), and its
// reset on GPIO 25 (active low). Pixels come separately, from the video encoder's LCD output.
//
// Bus: each chip-select assertion carries one 24-bit frame, most significant bit first,
// sampled on the rising clock edges. The first byte is the start byte: 0111 0 RS RW with the
// controller's id in its top six bits; RS 0 selects a register (the frame's 16 bits are the
// index), RS 1 writes the selected register. A frame with another id is not for this chip and
// is ignored, as is a frame of the wrong length (both are kept in the trace).
//
// The panel shows the encoder's picture only while it is out of reset, its oscillator runs
// (R00 bit 0), its supplies are up (R13 bits 6..4 all set), it is not in standby (R10 bit 0)
// and the display is on (R07 bits 1..0 both set). At power-on the boot loader has it running.
// A reset pulse (low for 10 us or more) clears every register: the panel goes dark.

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dm340/gpio.h"
#include "platform/port/simtime.h"

namespace board {

class LcdController {
 public:
  static constexpr unsigned kSdo = 38, kCs = 39, kScl = 40, kReset = 25;
  static constexpr sim::Nanos kMinReset = 10 * sim::kMicro;

  struct Transaction {
    enum class Kind {
      kWrite,        // a register index followed by its value
      kIndex,        // a register selected, no value followed
      kUnaddressed,  // a frame with another id (value holds its 24 bits)
      kMalformed,    // a frame of the wrong length (value holds the bit count)
      kReset,        // a reset pulse
    };
    Kind kind;
    uint16_t index = 0;
    uint32_t value = 0;
    sim::Nanos at = 0;
    std::string text() const;  // "0013=0040", "index 0022", "frame 000000", "bits 7", "reset"
  };

  enum class State { kReset, kOff, kStandby, kOn };

  LcdController(sim::EventQueue& events, dm340::Gpio& gpio);
  LcdController(const LcdController&) = delete;
  LcdController& operator=(const LcdController&) = delete;

  State state() const;
  bool showing() const { return state() == State::kOn; }
  uint16_t reg(uint16_t index) const { return regs_[index & 0xFF]; }

  static constexpr std::size_t kTraceKept = 4096;  // the last transactions, at least
  const std::vector<Transaction>& trace() const { return trace_; }
  std::vector<std::string> trace_text() const;
  void clear_trace() { trace_.clear(); }

 private:
  void chip_select(bool level);
  void clock(bool level);
  void reset_line(bool level);
  void frame(uint32_t bits24);
  void record(Transaction::Kind kind, uint16_t index, uint32_t value);

  sim::EventQueue& events_;
  dm340::Gpio& gpio_;
  std::array<uint16_t, 256> regs_{};
  uint16_t index_ = 0;
  bool selected_ = false;
  uint32_t shift_ = 0;
  unsigned bits_ = 0;
  bool in_reset_ = false;
  sim::Nanos reset_since_ = 0;
  std::vector<Transaction> trace_;
};

}  // namespace board
