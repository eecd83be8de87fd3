// The SDRAM controller and its PHY. The SDRAM itself is host memory that never forgets, so the
// model does not guard the memory: it follows the controller's state so that a test (or the
// board) can see whether the SDRAM was left in self-refresh while the chip slept, and whether
// it serves the bus again afterwards.
//
// Register map (16-bit, from 0x000309A0):
//   0x06 SDMODE    bits 5..0 a command, one bit each: 0x02 precharge all banks, 0x08 enter
//                  self-refresh (only after a precharge, with auto-refresh off), 0x10 leave
//                  self-refresh; the other command bits are kept and do nothing here;
//                  bit 6 (0x40) the controller serves the bus, bit 14 (0x4000) the SDRAM's
//                  clock enable
//   0x0A SDREFCTL  bit 8 (0x100) auto-refresh on
//   0x2A SDBUSCTL  1 = the bus is parked for the power-down
//   0x2C SDRCPWDN  1 = the controller is powered down
//   0x2E PHYINIT   bit 0 restarts the PHY's delay-locked loop: a pulse (1, then 0) starts the
//                  lock, which comes kLockTime after the 0; bit 1 (read-only) the loop is
//                  locked; bit 8 the PHY drives the SDRAM's pins
//   0x34 PHYCTRL1  bit 4 (0x10) PHY power-down (the loop loses lock); bit 5 a read-FIFO reset
// Every other address of the block is a plain register that reads back what was written.
// Reset values are those the boot loader leaves: the SDRAM in use, auto-refresh on, the loop
// locked.

#pragma once

#include <array>
#include <cstdint>

#include "platform/dm340/bus.h"
#include "platform/port/simtime.h"

namespace dm340 {

class Sdrc : public BusDevice {
 public:
  static constexpr uint32_t kBase = 0x000309A0;
  static constexpr uint32_t kSize = 0x40;
  static constexpr sim::Nanos kLockTime = 20 * sim::kMicro;

  explicit Sdrc(sim::EventQueue& events);

  void attach();
  void detach();

  const char* name() const override { return "sdrc"; }
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;

  bool in_self_refresh() const { return self_refresh_; }
  bool powered_down() const;
  // The SDRAM serves the bus: out of self-refresh, powered, clocked, refreshed, the loop
  // locked and the pins driven.
  bool serving() const;
  // Self-refresh commands the SDRAM could not take (no precharge first, auto-refresh still on).
  unsigned refused_commands() const { return refused_commands_; }

 private:
  void command(uint16_t bits);
  bool dll_locked() const;

  sim::EventQueue& events_;
  std::array<uint16_t, kSize / 2> regs_{};
  bool precharged_ = false;
  bool self_refresh_ = false;
  bool dll_running_ = true;     // false from a PHY power-down until the next restart pulse
  sim::Nanos locked_at_ = 0;    // when the loop locks after a restart
  unsigned refused_commands_ = 0;
};

}  // namespace dm340
