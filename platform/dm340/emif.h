// The external memory interface: the bus to the chip's external devices, and its EMIO pins,
// which the firmware uses as plain outputs.
//
// Register map (16-bit, from 0x00030A00):
//   0x34 BUSRLS   bus release: bit 0 releases the bus, bit 1 holds its strobes; kept
//   0x86 EMIODIR  1 = input, 0 = output (all inputs at reset)
//   0x88 EMIOSET  write: a 1 sets the output latch; read: the latch
//   0x8A EMIOCLR  write: a 1 clears the output latch; reads 0
// Every other address of the block is a plain register that reads back what was written.

#pragma once

#include <array>
#include <cstdint>

#include "platform/dm340/bus.h"

namespace dm340 {

class Emif : public BusDevice {
 public:
  static constexpr uint32_t kBase = 0x00030A00;
  static constexpr uint32_t kSize = 0x100;

  Emif();

  void attach();
  void detach();

  const char* name() const override { return "emif"; }
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;

  uint16_t emio_latch() const { return latch_; }
  bool emio_output(unsigned pin) const;  // driven by the chip (not an input)

 private:
  std::array<uint16_t, kSize / 2> regs_{};
  uint16_t latch_ = 0;
};

}  // namespace dm340
