// The external memory interface model: kept registers and the EMIO output latch.

#include "platform/dm340/emif.h"

namespace dm340 {

namespace {
constexpr uint32_t kEmioDir = 0x86;
constexpr uint32_t kEmioSet = 0x88;
constexpr uint32_t kEmioClr = 0x8A;
}  // namespace

Emif::Emif() { regs_[kEmioDir / 2] = 0xFFFF; }

void Emif::attach() { bus_attach(kBase, kSize, this); }
void Emif::detach() { bus_detach(this); }

bool Emif::emio_output(unsigned pin) const {
  return pin < 16 && !((regs_[kEmioDir / 2] >> pin) & 1);
}

uint16_t Emif::read16(uint32_t addr) {
  const uint32_t off = addr - kBase;
  if (off == kEmioSet) return latch_;
  if (off == kEmioClr) return 0;
  return regs_[off / 2];
}

void Emif::write16(uint32_t addr, uint16_t value) {
  const uint32_t off = addr - kBase;
  if (off == kEmioSet) {
    latch_ |= value;
  } else if (off == kEmioClr) {
    latch_ = static_cast<uint16_t>(latch_ & ~value);
  } else {
    regs_[off / 2] = value;
  }
}

}  // namespace dm340
