// The general-purpose I/O block: 41 lines (GIO 0..40), each an output driven from its latch
// or an input that the board drives; lines 0..15 can interrupt.
//
// Register map (16-bit, from 0x00030580; lines 0..15 in the registers ending in 0, 16..31 in
// those ending in 1, 32..40 in those ending in 2):
//   0x00..0x04  DIR0..2     1 = input, 0 = output (all inputs at reset)
//   0x06..0x0A  INV0..2     1 inverts the line as the block reads it (levels and edges)
//   0x0C..0x10  BITSET0..2  write: a 1 sets the output latch; read: the line levels
//   0x12..0x16  BITCLR0..2  write: a 1 clears the output latch; reads 0
//   0x18        IRQPORT     lines 0..15: 1 = the line is an interrupt source
//   0x1A        IRQEDGE     lines 0..15: 1 = both edges interrupt, 0 = the falling edge only
//   0x1C..0x22  CHAT0..2, NCHAT   kept, no effect
//   0x24..0x2C  FSEL0..4    function select, kept: the alternate functions' signals are not
//                           modelled on the pins, so a line keeps its GPIO behaviour
//   0x2E, 0x30  CARD_SET, CARD_ST kept
// Other addresses of the block read 0 and ignore writes.
//
// Line levels: an output is at its latch; an input is pulled up and reads 1 unless a board
// device pulls it low. Several devices may share a line (the two-wire bus of the codec and the
// camera); any of them pulling low makes it 0, as on an open-drain bus, and the firmware
// "releases" a line by making it an input.
//
// Interrupts: a line of 0..15 whose IRQPORT bit is set pulses source 20 + line on a falling
// edge of what the block reads (a falling edge of the pin, or a rising one with INV set), or on
// both edges with IRQEDGE set. Only changes of the pin make edges; writing INV, IRQEDGE or
// IRQPORT does not.

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dm340/bus.h"
#include "platform/dm340/intc.h"

namespace dm340 {

class Gpio : public BusDevice {
 public:
  static constexpr uint32_t kBase = 0x00030580;
  static constexpr uint32_t kSize = 0x40;
  static constexpr unsigned kLines = 41;
  static constexpr unsigned kIrqLines = 16;
  static constexpr unsigned kDrivers = 32;  // board devices that may pull one line

  explicit Gpio(Intc& intc);
  Gpio(const Gpio&) = delete;
  Gpio& operator=(const Gpio&) = delete;

  void attach();
  void detach();

  const char* name() const override { return "gpio"; }
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;

  // Board side. on_change() callbacks run, in the order they were added, whenever the line's
  // level changes for any reason (the firmware's latch or direction, a device pulling it), from
  // inside the access or event that changed it. drive_input() is one device's hold on a line:
  // level false pulls it low, true lets it go; driver tells sharing devices apart.
  void on_change(unsigned line, std::function<void(bool level)> fn);
  void drive_input(unsigned line, bool level, unsigned driver = 0);

  bool level(unsigned line) const;      // the pin, as the board sees it
  bool is_output(unsigned line) const;
  bool latch(unsigned line) const;
  unsigned function(unsigned line) const;

 private:
  bool compute_level(unsigned line) const;
  void refresh(unsigned first, unsigned last);
  void line_changed(unsigned line, bool level);

  Intc& intc_;
  std::array<uint16_t, kSize / 2> regs_{};   // every register but the latches
  std::array<uint16_t, 3> latch_{};
  std::array<uint32_t, kLines> pulled_low_{}; // one bit per device holding the line low
  std::array<bool, kLines> level_{};
  std::array<std::vector<std::function<void(bool)>>, kLines> watchers_;
};

}  // namespace dm340
