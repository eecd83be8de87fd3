#include "platform/dm340/hpi.h"

namespace dm340 {
namespace {
constexpr uint32_t kAxlrstGranule = Hpi::kAxlrst & ~(kBusGranule - 1);
}  // namespace

Hpi::~Hpi() = default;

void Hpi::attach() {
  bus_attach(kWindowBase, kWindowSize, this);
  bus_attach(kCtrl, kBusGranule, this);
  bus_attach(kAxlrstGranule, kBusGranule, this);
}

void Hpi::detach() { bus_detach(this); }

uint16_t Hpi::read16(uint32_t addr) {
  if (addr >= kWindowBase && addr < kWindowBase + kWindowSize) {
    return peer_ ? peer_->host_read(static_cast<uint16_t>((addr - kWindowBase) / 2)) : 0;
  }
  if (addr == kCtrl) return ctrl_;
  if (addr == kAxlrst) return axlrst_;
  return 0;
}

void Hpi::write16(uint32_t addr, uint16_t value) {
  if (addr >= kWindowBase && addr < kWindowBase + kWindowSize) {
    if (peer_) peer_->host_write(static_cast<uint16_t>((addr - kWindowBase) / 2), value);
    return;
  }
  if (addr == kAxlrst) {
    axlrst_ = value;
    return;
  }
  if (addr != kCtrl) return;
  const uint16_t old = ctrl_;
  ctrl_ = value;
  if (!peer_) return;
  if ((old ^ value) & kDrst) peer_->reset_line((value & kDrst) != 0);
  // The DSP sees its interrupt on the falling edge, and only while it is out of reset.
  if ((old & kInt0n) && !(value & kInt0n) && (value & kDrst)) peer_->interrupt();
}

}  // namespace dm340
