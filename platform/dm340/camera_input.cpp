#include "platform/dm340/camera_input.h"

#include <algorithm>
#include <cstring>

#include "platform/port/sdram.h"

namespace dm340 {

void CameraInput::attach() { bus_attach(kBase, kSize, this); }
void CameraInput::detach() { bus_detach(this); }

uint16_t CameraInput::read16(uint32_t addr) { return regs_[(addr - kBase) / 2 % regs_.size()]; }

void CameraInput::write16(uint32_t addr, uint16_t value) {
  regs_[(addr - kBase) / 2 % regs_.size()] = value;
  // A controller switched off stops at once; it picks its address up again at the next
  // boundary after it is switched on.
  if ((addr - kBase) == kSyncEn && !(value & kSync)) writing_ = false;
}

uint32_t CameraInput::address_register() const {
  const uint32_t units = uint32_t{reg(kStAdrH)} << 16 | reg(kStAdrL);
  return kSdramBase + units * 32;
}

void CameraInput::latch() {
  writing_ = (reg(kSyncEn) & (kSync | kWrite)) == (kSync | kWrite);
  address_ = address_register();
}

void CameraInput::frame(const std::vector<uint8_t>& cbycry, unsigned width, unsigned height) {
  if (!(reg(kSyncEn) & kSync)) return;
  if (writing_) {
    const unsigned x0 = std::min<unsigned>(reg(kSph) & ~1u, width);
    const unsigned y0 = std::min<unsigned>(reg(kSlv0), height);
    const unsigned w = std::min<unsigned>((reg(kNph) + 1u) / 2 & ~1u, width - x0);
    const unsigned h = std::min<unsigned>(reg(kNlv) + 1u, height - y0);
    const uint32_t pitch = reg(kHSize) ? uint32_t{reg(kHSize)} * 32 : w * 2;
    for (unsigned y = 0; y < h; ++y) {
      // A line that would leave SDRAM is dropped, as the bus would refuse it.
      uint8_t* to = sdram_ptr(address_ + y * pitch, w * 2);
      if (to) std::memcpy(to, &cbycry[(size_t(y0 + y) * width + x0) * 2], w * 2);
    }
    ++written_;
  }
  latch();
  ++vd0_count_;
  if (vd0_) vd0_();
}

}  // namespace dm340
