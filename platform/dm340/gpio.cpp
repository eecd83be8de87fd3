// The GPIO model. Levels are recomputed for the lines a write or a device can have changed;
// each change is checked for an interrupt edge and then handed to the board's watchers.

#include "platform/dm340/gpio.h"

namespace dm340 {

namespace {

constexpr uint32_t kDir0 = 0x00;
constexpr uint32_t kInv0 = 0x06;
constexpr uint32_t kBitSet0 = 0x0C;
constexpr uint32_t kBitClr0 = 0x12;
constexpr uint32_t kIrqPort = 0x18;
constexpr uint32_t kIrqEdge = 0x1A;
constexpr uint32_t kFsel0 = 0x24;

constexpr unsigned kBanks = 3;

unsigned bank_of(unsigned line) { return line / 16; }
uint16_t bit_of(unsigned line) { return static_cast<uint16_t>(1u << (line % 16)); }

}  // namespace

Gpio::Gpio(Intc& intc) : intc_(intc) {
  for (unsigned k = 0; k < kBanks; ++k) regs_[(kDir0 / 2) + k] = 0xFFFF;
  level_.fill(true);
}

void Gpio::attach() { bus_attach(kBase, kSize, this); }
void Gpio::detach() { bus_detach(this); }

bool Gpio::is_output(unsigned line) const {
  return line < kLines && !(regs_[kDir0 / 2 + bank_of(line)] & bit_of(line));
}

bool Gpio::latch(unsigned line) const {
  return line < kLines && (latch_[bank_of(line)] & bit_of(line));
}

bool Gpio::level(unsigned line) const { return line < kLines && level_[line]; }

// The firmware's driver wins on an output: a device pulling an output low does not show.
bool Gpio::compute_level(unsigned line) const {
  return is_output(line) ? latch(line) : pulled_low_[line] == 0;
}

unsigned Gpio::function(unsigned line) const {
  unsigned reg, shift;
  if (line <= 9) reg = 0, shift = 0;
  else if (line <= 16) reg = 0, shift = 2 * (line - 9);
  else if (line <= 24) reg = 1, shift = 2 * (line - 17);
  else if (line <= 32) reg = 2, shift = 2 * (line - 25);
  else if (line < kLines) reg = 3, shift = 2 * (line - 33);
  else return 0;
  return (regs_[kFsel0 / 2 + reg] >> shift) & 3;
}

void Gpio::on_change(unsigned line, std::function<void(bool)> fn) {
  if (line < kLines) watchers_[line].push_back(std::move(fn));
}

void Gpio::drive_input(unsigned line, bool level, unsigned driver) {
  if (line >= kLines || driver >= kDrivers) return;
  if (level) pulled_low_[line] &= ~(1u << driver);
  else pulled_low_[line] |= 1u << driver;
  refresh(line, line);
}

uint16_t Gpio::read16(uint32_t addr) {
  const uint32_t off = addr - kBase;
  if (off >= kBitSet0 && off < kBitSet0 + 2 * kBanks) {
    const unsigned k = (off - kBitSet0) / 2;
    uint16_t v = 0;
    for (unsigned line = 16 * k; line < 16 * (k + 1) && line < kLines; ++line)
      if (level_[line]) v |= bit_of(line);
    return static_cast<uint16_t>(v ^ regs_[kInv0 / 2 + k]);
  }
  if (off >= kBitClr0 && off < kBitClr0 + 2 * kBanks) return 0;
  return regs_[off / 2];
}

// A line's level depends on its direction, its latch and the devices pulling it: only the
// lines whose direction or latch bit this write changed are looked at again (a bit-banged bus
// writes one of these registers for every clock edge).
void Gpio::write16(uint32_t addr, uint16_t value) {
  const uint32_t off = addr - kBase;
  unsigned k;
  uint16_t before, after;
  if (off >= kBitSet0 && off < kBitSet0 + 2 * kBanks) {
    k = (off - kBitSet0) / 2;
    before = latch_[k];
    after = latch_[k] |= value;
  } else if (off >= kBitClr0 && off < kBitClr0 + 2 * kBanks) {
    k = (off - kBitClr0) / 2;
    before = latch_[k];
    after = latch_[k] &= static_cast<uint16_t>(~value);
  } else if (off >= kDir0 && off < kDir0 + 2 * kBanks) {
    k = (off - kDir0) / 2;
    before = regs_[off / 2];
    after = regs_[off / 2] = value;
  } else {
    regs_[off / 2] = value;
    return;
  }
  for (uint16_t changed = before ^ after; changed != 0; changed &= changed - 1) {
    const unsigned line = 16 * k + static_cast<unsigned>(__builtin_ctz(changed));
    refresh(line, line);
  }
}

void Gpio::refresh(unsigned first, unsigned last) {
  for (unsigned line = first; line <= last && line < kLines; ++line) {
    const bool now = compute_level(line);
    if (now != level_[line]) line_changed(line, now);
  }
}

void Gpio::line_changed(unsigned line, bool level) {
  level_[line] = level;
  if (line < kIrqLines && (regs_[kIrqPort / 2] & bit_of(line))) {
    const bool inverted = regs_[kInv0 / 2] & bit_of(line);
    const bool both = regs_[kIrqEdge / 2] & bit_of(line);
    if (both || (level == inverted)) intc_.pulse(irq::kGio0 + line);
  }
  for (auto& fn : watchers_[line]) fn(level);
}

}  // namespace dm340
