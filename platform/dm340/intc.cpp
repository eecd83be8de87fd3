// The interrupt controller model. nIRQ and nFIQ are recomputed after every register write and
// every request-line change and driven only when they change.

#include "platform/dm340/intc.h"

namespace dm340 {

namespace {

constexpr uint32_t kFiq0 = 0x00;
constexpr uint32_t kIrq0 = 0x08;
constexpr uint32_t kIrqEntry0 = 0x18;
constexpr uint32_t kFisel0 = 0x20;
constexpr uint32_t kEint0 = 0x28;
constexpr uint32_t kIntPri00 = 0x40;
constexpr unsigned kBanks = 4;  // 16 sources per register

constexpr uint64_t kLevelSources = (1ull << irq::kUart0) | (1ull << irq::kUart1);

uint64_t bit(unsigned source) { return 1ull << source; }

uint16_t bank_of(uint64_t mask, unsigned bank) {
  return static_cast<uint16_t>(mask >> (16 * bank));
}

uint64_t widen(uint16_t value, unsigned bank) {
  return static_cast<uint64_t>(value) << (16 * bank);
}

void set_bank(uint64_t& mask, unsigned bank, uint16_t value) {
  mask = (mask & ~widen(0xFFFF, bank)) | widen(value, bank);
}

}  // namespace

Intc::Intc(arm926::InterruptLines& lines) : lines_(lines) {}

void Intc::attach() { bus_attach(kBase, kSize, this); }
void Intc::detach() { bus_detach(this); }

bool Intc::level_sensitive(unsigned source) {
  return source < irq::kCount && (kLevelSources & bit(source));
}

void Intc::raise(unsigned source) {
  if (source >= irq::kCount || (requests_ & bit(source))) return;
  requests_ |= bit(source);
  if (!level_sensitive(source)) latched_ |= bit(source);
  update_outputs();
}

void Intc::lower(unsigned source) {
  if (source >= irq::kCount || !(requests_ & bit(source))) return;
  requests_ &= ~bit(source);
  update_outputs();
}

void Intc::pulse(unsigned source) {
  raise(source);
  lower(source);
}

uint64_t Intc::pending_mask() const { return latched_ | (requests_ & kLevelSources); }

uint16_t Intc::read16(uint32_t addr) {
  const uint32_t off = addr - kBase;
  const uint64_t pending = pending_mask();
  if (off < kIrq0) return bank_of(pending & fiq_select_, off / 2);
  if (off < kIrq0 + 2 * kBanks) return bank_of(pending & ~fiq_select_, (off - kIrq0) / 2);
  if (off == kIrqEntry0) return irq_entry();
  if (off >= kFisel0 && off < kFisel0 + 2 * kBanks) return bank_of(fiq_select_, (off - kFisel0) / 2);
  if (off >= kEint0 && off < kEint0 + 2 * kBanks) return bank_of(enable_, (off - kEint0) / 2);
  if (off >= kIntPri00 && off < kIntPri00 + kPriorities) {
    const unsigned k = off - kIntPri00;  // even: two places per register
    return static_cast<uint16_t>(priority_[k] | (priority_[k + 1] << 8));
  }
  return 0;
}

void Intc::write16(uint32_t addr, uint16_t value) {
  const uint32_t off = addr - kBase;
  if (off < kIrq0) {
    latched_ &= ~(widen(value, off / 2) & fiq_select_);
  } else if (off < kIrq0 + 2 * kBanks) {
    latched_ &= ~(widen(value, (off - kIrq0) / 2) & ~fiq_select_);
  } else if (off >= kFisel0 && off < kFisel0 + 2 * kBanks) {
    set_bank(fiq_select_, (off - kFisel0) / 2, value);
  } else if (off >= kEint0 && off < kEint0 + 2 * kBanks) {
    set_bank(enable_, (off - kEint0) / 2, value);
  } else if (off >= kIntPri00 && off < kIntPri00 + kPriorities) {
    const unsigned k = off - kIntPri00;
    priority_[k] = static_cast<uint8_t>(value);
    priority_[k + 1] = static_cast<uint8_t>(value >> 8);
  } else {
    return;
  }
  update_outputs();
}

// A source missing from the priority list can still be pending and enabled: nIRQ follows it
// as the hardware would, and IRQENTRY0 then reads 0, which the firmware counts as spurious.
uint16_t Intc::irq_entry() const {
  const uint64_t ready = pending_mask() & ~fiq_select_ & enable_;
  if (!ready) return 0;
  for (unsigned place = 0; place < kPriorities; ++place) {
    const unsigned source = priority_[place];
    if (source < irq::kCount && (ready & bit(source))) return static_cast<uint16_t>(4 * (place + 1));
  }
  return 0;
}

bool Intc::pending(unsigned source) const {
  return source < irq::kCount && (pending_mask() & bit(source));
}

bool Intc::enabled(unsigned source) const {
  return source < irq::kCount && (enable_ & bit(source));
}

bool Intc::fiq_selected(unsigned source) const {
  return source < irq::kCount && (fiq_select_ & bit(source));
}

// EINT gates only the normal interrupt. The IRQ dispatcher narrows EINT to the sources above
// the one it serves and relies on the fast interrupt (the short-sound player's sample feed)
// going on regardless, so a FIQ-routed pending source drives nFIQ whatever EINT says.
void Intc::update_outputs() {
  const uint64_t pending = pending_mask();
  const bool irq = (pending & ~fiq_select_ & enable_) != 0;
  const bool fiq = (pending & fiq_select_) != 0;
  if (irq != irq_out_) {
    irq_out_ = irq;
    lines_.set_irq(irq);
  }
  if (fiq != fiq_out_) {
    fiq_out_ = fiq;
    lines_.set_fiq(fiq);
  }
}

}  // namespace dm340
