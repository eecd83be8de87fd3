// The interrupt controller: 64 request lines in, the processor's nIRQ and nFIQ out.
//
// Other models drive a request line per source. A source's pending bit shows in IRQn, or in
// FIQn when its FISELn bit routes it to the fast interrupt. EINTn enables sources onto nIRQ;
// IRQENTRY0 names the highest-priority pending and enabled IRQ source by its place in the
// priority list that INTPRI00..25 hold.
//
// Register map (16-bit, from 0x00030500):
//   0x00..0x06  FIQ0..FIQ3    pending, FIQ-routed sources; a 1 written clears
//   0x08..0x0E  IRQ0..IRQ3    pending, IRQ-routed sources; a 1 written clears
//   0x18        IRQENTRY0     4 x (1-based place in the priority list), 0 when none
//   0x20..0x26  FISEL0..3     1 routes the source to FIQ
//   0x28..0x2E  EINT0..3      1 enables the source onto nIRQ
//   0x40..0x72  INTPRI00..25  two source numbers each, the earlier place in the low byte
// Every other address in the block reads 0 and ignores writes (IRQENTRY1 among them: the entry
// table base is 0, so the firmware's "divide by 4" gives the place directly).

#pragma once

#include <array>
#include <cstdint>

#include "platform/arm926/lines.h"
#include "platform/dm340/bus.h"

namespace dm340 {

// Source numbers (the kernel's vector numbers for them).
namespace irq {
inline constexpr unsigned kTimer0 = 0;  // timer n is kTimer0 + n, n = 0..3
inline constexpr unsigned kVenc = 7;    // the video encoder's frame
inline constexpr unsigned kUart0 = 12;
inline constexpr unsigned kUart1 = 13;
inline constexpr unsigned kSdif = 18;   // the SD host
inline constexpr unsigned kGio0 = 20;   // GPIO line n is kGio0 + n, n = 0..15
inline constexpr unsigned kCount = 64;
}  // namespace irq

class Intc : public BusDevice {
 public:
  static constexpr uint32_t kBase = 0x00030500;
  static constexpr uint32_t kSize = 0x80;
  static constexpr unsigned kPriorities = 52;  // 26 INTPRI registers of two places

  explicit Intc(arm926::InterruptLines& lines);

  void attach();
  void detach();

  // Request lines. An edge source latches its pending bit on the rising edge of its line and
  // keeps it until the firmware writes a 1 to it; pulse() is a rising and a falling edge. A
  // level source is pending exactly while its line is raised: writing 1 cannot clear a request
  // the device still holds, and the bit goes when the device lowers the line. Only the UARTs
  // are level sources: they hold their request while an enabled condition lasts, and their
  // driver serves one condition per entry.
  void raise(unsigned source);
  void lower(unsigned source);
  void pulse(unsigned source);
  static bool level_sensitive(unsigned source);

  const char* name() const override { return "intc"; }
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;

  bool pending(unsigned source) const;
  bool enabled(unsigned source) const;
  bool fiq_selected(unsigned source) const;
  uint16_t irq_entry() const;
  bool irq_asserted() const { return irq_out_; }
  bool fiq_asserted() const { return fiq_out_; }

 private:
  uint64_t pending_mask() const;
  void update_outputs();

  arm926::InterruptLines& lines_;
  uint64_t requests_ = 0;     // the lines as the devices drive them
  uint64_t latched_ = 0;      // edge sources seen rising and not yet cleared
  uint64_t enable_ = 0;       // EINT0..3
  uint64_t fiq_select_ = 0;   // FISEL0..3
  std::array<uint8_t, kPriorities> priority_{};
  bool irq_out_ = false;
  bool fiq_out_ = false;
};

}  // namespace dm340
