// A bit-banged two-wire bus on two GPIO lines, seen from the devices on it.
//
// The firmware drives clock and data itself (an output low, or an input to let the pull-up take
// the line high); this model watches the line changes, finds start and stop conditions,
// samples bits on the rising clock edge, and makes the addressed device answer: it pulls data
// low for an acknowledge and shifts out read data, changing data only while the clock is low,
// as a real slave does. Several devices share one bus, told apart by their 7-bit addresses.
// No clock stretching: the devices are always ready.
//
// The transfers are kept in a decoded trace ("W 4F: 02 1A", "R 4F: 07", with "NACK" where a
// byte was refused) for tests: the last kTraceKept of them, so that a day of use costs what a
// minute does (a device on the bus is polled many times a second). The bus records them in a
// compact form as it goes and spells the lines out only when they are read or too many wait.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dm340/gpio.h"

namespace board {

class TwoWireDevice {
 public:
  virtual ~TwoWireDevice() = default;
  virtual uint8_t address() const = 0;  // 7-bit
  // A start (or repeated start) addressed to this device; false refuses it (no acknowledge).
  virtual bool begin(bool read) { (void)read; return true; }
  // A byte written by the master; false answers it with no acknowledge.
  virtual bool write(uint8_t byte) = 0;
  // The next byte the master reads.
  virtual uint8_t read() = 0;
  // The stop condition that ends the device's transfer.
  virtual void end() {}
};

// Most register chips take a write's first byte as the number of the register to start at.
// While `*first` is set, `byte` is that number: the flag drops, the number goes to `*pointer`
// when the chip has such a register (of `count`), and the answer is whether it was taken. Any
// later byte gets no answer here: it is the register's data.
inline std::optional<bool> take_register_number(uint8_t byte, uint8_t count, bool* first,
                                                uint8_t* pointer) {
  if (!*first) return std::nullopt;
  *first = false;
  if (byte >= count) return false;
  *pointer = byte;
  return true;
}

class TwoWireBus {
 public:
  // `driver` is this bus's slot among the devices that may pull a GPIO line (see Gpio).
  TwoWireBus(dm340::Gpio& gpio, unsigned scl, unsigned sda, unsigned driver);
  TwoWireBus(const TwoWireBus&) = delete;
  TwoWireBus& operator=(const TwoWireBus&) = delete;

  void add(TwoWireDevice* device);

  // The last kTraceKept transfers at least, oldest first (at most twice as many).
  static constexpr size_t kTraceKept = 4096;
  const std::vector<std::string>& trace() const;
  void clear_trace();

  // Fault injection: the next `count` bytes or addresses get no acknowledge.
  void refuse_next(unsigned count) { refuse_ = count; }

 private:
  enum class State { kIdle, kAddress, kWrite, kRead, kIgnore };

  void on_scl(bool level);
  void on_sda(bool level);
  void hold_sda(bool low);
  void byte_received();
  void close_line();
  void note(uint16_t token) {
    pending_.push_back(token);
    if (pending_.size() > kPendingLimit) compact();
  }
  // Spells out what waits and drops the tokens and the lines beyond what the trace keeps.
  void compact();
  static constexpr size_t kPendingLimit = 1u << 16;
  size_t ended() const;
  TwoWireDevice* find(uint8_t address) const;

  dm340::Gpio& gpio_;
  unsigned scl_, sda_, driver_;
  std::vector<TwoWireDevice*> devices_;

  bool scl_level_ = true;
  bool sda_level_ = true;
  State state_ = State::kIdle;
  TwoWireDevice* current_ = nullptr;
  unsigned bits_ = 0;          // bits of the byte in flight, 0..8; 8 = the acknowledge clock
  uint8_t shift_ = 0;
  bool ack_phase_ = false;     // the 9th clock of a byte the master sent
  bool master_acked_ = true;   // after a read byte
  unsigned refuse_ = 0;

  // The transfers not yet spelled out: per transfer, a start token, a token per byte and an
  // end token (see two_wire.cpp). `line_open_` while the transfer being decoded has a start.
  std::vector<uint16_t> pending_;
  bool line_open_ = false;
  mutable std::vector<std::string> trace_;  // the lines spelled out so far
  mutable size_t spelled_ = 0;              // tokens of pending_ already in trace_
};

}  // namespace board
